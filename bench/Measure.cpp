#include "bench/Measure.h"

#include <QEvent>

#include <cstdio>
#include <fstream>
#include <sstream>

std::string format(const Measurement &m)
{
    std::ostringstream out;
    out << "measurement " << m.firstScreenMs << ' ' << m.wholeResultMs << ' ' << m.peakRssKb << ' ' << m.baseRssKb << ' '
        << m.rows << ' ' << m.maxGapMs;
    return out.str();
}

Measurement parse(const std::string &line)
{
    Measurement m;
    std::istringstream in(line);
    std::string tag;
    in >> tag >> m.firstScreenMs >> m.wholeResultMs >> m.peakRssKb >> m.baseRssKb >> m.rows >> m.maxGapMs;
    return m;
}

long rssKb(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == std::string(field) + ":") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        std::getline(status, key);
    }
    return 0;
}

PaintWatcher::PaintWatcher(QObject *target, std::function<void()> painted)
    : target_(target), painted_(std::move(painted))
{
    target_->installEventFilter(this);
}

bool PaintWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != target_ || event->type() != QEvent::Paint || inside_)
        return false;
    // Paint first, then report: the time counts the painting itself.
    inside_ = true;
    const bool handled = watched->event(event);
    inside_ = false;
    painted_();
    return handled;
}
