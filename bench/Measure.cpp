/*
 * Starts this program again as a child process and turns the one line it prints back into numbers,
 * so that each path is measured in a process of its own. The child writes its figures with format;
 * the parent picks that line out of the captured output by its tag and hands it to parse. The
 * figures come from the process status in /proc and from a filter on a widget's paint events,
 * which also looks at the painted pixels. An empty Measurement, all zeros, stands for a child that
 * gave none.
 */
#include "bench/Measure.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QProcess>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

std::string format(const Measurement &m)
{
    std::ostringstream out;
    out << "measurement " << m.firstScreenMs << ' ' << m.wholeResultMs << ' ' << m.peakRssKb << ' ' << m.baseRssKb << ' '
        << m.rows << ' ' << m.maxGapMs << ' ' << m.inked << ' ' << m.endMs << ' ' << m.afterRssKb << ' ' << m.spilledMb;
    return out.str();
}

// Reads the fields in the order format writes them, so a new field goes into both at the same
// place. The tag is read and dropped. On a short line the fields not reached keep their zeros.
Measurement parse(const std::string &line)
{
    Measurement m;
    std::istringstream in(line);
    std::string tag;
    in >> tag >> m.firstScreenMs >> m.wholeResultMs >> m.peakRssKb >> m.baseRssKb >> m.rows >> m.maxGapMs >> m.inked >>
        m.endMs >> m.afterRssKb >> m.spilledMb;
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
        // Skips the rest of the line, so that the next word read is again a field's name and not a
        // value.
        std::getline(status, key);
    }
    return 0;
}

// Takes its own copy, because it sorts. With an even count the median is the upper of the two
// middle values: 1, 2, 3, 4 gives 3.
Stat stat(std::vector<double> v)
{
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

const char *verdict(bool met) { return met ? "met" : "NOT MET"; }

ChildRun runSelf(const char *self, const QStringList &args, int patienceMs)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QString::fromLocal8Bit(self), args);
    ChildRun run;
    run.finished = child.waitForFinished(patienceMs);
    if (!run.finished) {
        child.kill();
        // Waits for the killed child to be gone before the QProcess is destroyed. Its exit code
        // stays -1 and its output is not read.
        child.waitForFinished(-1);
        return run;
    }
    run.exitCode = child.exitCode();
    run.out = child.readAllStandardOutput();
    run.err = child.readAllStandardError();
    return run;
}

std::string lineStartingWith(const QByteArray &out, const char *tag)
{
    for (const QByteArray &line : out.split('\n'))
        if (line.startsWith(tag))
            return line.toStdString();
    return {};
}

Measurement measureChild(const char *self, const char *path, const QString &file, const QString &sql)
{
    const ChildRun run = runSelf(self, {QStringLiteral("--child"), QString::fromLatin1(path), file, sql});
    const std::string line = lineStartingWith(run.out, "measurement");
    if (!line.empty())
        return parse(line);
    std::fprintf(stderr, "%s failed: %s\n", path, run.err.constData());
    return {};
}

PaintWatcher::PaintWatcher(QWidget *target, std::function<void()> painted)
    : target_(target), painted_(std::move(painted))
{
    target_->installEventFilter(this);
}

bool PaintWatcher::eventFilter(QObject *watched, QEvent *event)
{
    // While inside_ is set the event is the one sent again below; letting it through is what keeps
    // this from recursing.
    if (watched != target_ || event->type() != QEvent::Paint || inside_)
        return false;
    // Paint first, then report: the time counts the painting itself. Sent
    // again, the event passes this filter and reaches the scroll area's.
    inside_ = true;
    QCoreApplication::sendEvent(watched, event);
    inside_ = false;
    painted_();
    // The event has been delivered already, so it is held back from a second painting.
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
    // The clipping keeps the loops below within the image when the row reaches past the window's
    // edge.
    const QRect row = QRect(origin, QSize(target_->width(), rowHeight)).intersected(QRect(QPoint(0, 0), image->deviceIndependentSize().toSize()));
    int dark = 0;
    // QRect's bottom is the last line inside it, hence the + 1. A row at 30 that is 20 high has
    // bottom 49; at ratio 2 the loop runs from pixel 60 to 99.
    for (int y = int(row.top() * ratio); y < int((row.bottom() + 1) * ratio); ++y)
        for (int x = int(row.left() * ratio); x < int((row.right() + 1) * ratio); ++x) {
            const QRgb p = image->pixel(x, y);
            // The brightest channel decides, so a strong colour such as pure blue does not count
            // as dark.
            dark += qMax(qRed(p), qMax(qGreen(p), qBlue(p))) < 80;
        }
    return dark >= 20;
}
