/*
 * Carries one run's figures between processes as a line of text, reads this process's memory
 * figures from /proc, and watches a widget's paints. format and parse share one field order, so a
 * field added to one goes at the same place in the other. The watcher delivers a paint itself
 * before calling back, so firstRowInked, called from the callback, sees the finished pixels.
 */
#include "bench/Measure.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QWidget>

#include <cstdio>
#include <fstream>
#include <sstream>

std::string format(const Measurement &m)
{
    std::ostringstream out;
    out << "measurement " << m.firstScreenMs << ' ' << m.wholeResultMs << ' ' << m.peakRssKb << ' ' << m.baseRssKb << ' '
        << m.rows << ' ' << m.maxGapMs << ' ' << m.inked;
    return out.str();
}

Measurement parse(const std::string &line)
{
    Measurement m;
    std::istringstream in(line);
    std::string tag;
    in >> tag >> m.firstScreenMs >> m.wholeResultMs >> m.peakRssKb >> m.baseRssKb >> m.rows >> m.maxGapMs >> m.inked;
    return m;
}

long rssKb(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        // The label in the file carries its colon: "VmRSS" matches "VmRSS:", and the number after
        // it is in kB.
        if (key == std::string(field) + ":") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        // Drops the rest of the line, with key as scratch space, so that the next read starts at a
        // label.
        std::getline(status, key);
    }
    return 0;
}

PaintWatcher::PaintWatcher(QWidget *target, std::function<void()> painted)
    : target_(target), painted_(std::move(painted))
{
    target_->installEventFilter(this);
}

bool PaintWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != target_ || event->type() != QEvent::Paint || inside_)
        return false;
    // Paint first, then report: the time counts the painting itself. Sent
    // again, the event passes this filter and reaches the scroll area's.
    inside_ = true;
    QCoreApplication::sendEvent(watched, event);
    inside_ = false;
    painted_();
    // The paint was already delivered above; true keeps Qt from delivering it a second time.
    return true;
}

bool PaintWatcher::firstRowInked(int rowHeight) const
{
    QBackingStore *store = target_->window()->backingStore();
    auto *image = store ? dynamic_cast<QImage *>(store->paintDevice()) : nullptr;
    if (!image)
        return false;
    const qreal ratio = image->devicePixelRatio();
    const QPoint origin = target_->mapTo(target_->window(), QPoint(0, 0));
    const QRect row = QRect(origin, QSize(target_->width(), rowHeight)).intersected(QRect(QPoint(0, 0), image->deviceIndependentSize().toSize()));
    int dark = 0;
    // QRect's bottom is its last row, hence the + 1: top 10 and height 20 at ratio 2 scan rows 20
    // to 59.
    for (int y = int(row.top() * ratio); y < int((row.bottom() + 1) * ratio); ++y)
        for (int x = int(row.left() * ratio); x < int((row.right() + 1) * ratio); ++x) {
            const QRgb p = image->pixel(x, y);
            // The brightest channel decides, so pure blue (0, 0, 255) does not count as dark.
            dark += qMax(qRed(p), qMax(qGreen(p), qBlue(p))) < 80;
        }
    return dark >= 20;
}
