// Our window: the query typed into the editor, the Query button, the first
// screen painted; then Ctrl+End in the grid until the last row is painted
// and every row is read. Or, instead of Ctrl+End, the whole result exported.
#include "bench/Measure.h"

#include "app/Application.h"
#include "data/query/DataSource.h"
#include "ui/grid/DBGrid.h"
#include "ui/controls/Memo.h"
#include "ui/Unit1.h"

#include <QFile>
#include <QKeyEvent>
#include <QTimer>

#include <fstream>

namespace {
// The peak RSS from now on: the system's high-water mark set back to now.
void resetPeakRss()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}
} // namespace

Measurement runOurs(const std::string &path, const std::string &sql, int argc, char **argv, const std::string &exportTo)
{
    Application app(argc, argv);
    Measurement m;
    TForm1 form(QString::fromStdString(path));
    form.show();
    app.processEvents();
    form.Memo1->setText(QString::fromStdString(sql));
    // The typed text is painted before the click, as it is for a user.
    app.processEvents();

    QAbstractItemModel *grid = form.DBGrid1->model();
    enum { Waiting, FirstScreen, ToEnd, Done } stage = Waiting;
    QElapsedTimer clock, sinceEnd;
    bool fullyRead = false;
    // The whole result: every row read, and the last one painted.
    const auto doneOnceWhole = [&] {
        if (stage == ToEnd && fullyRead && m.endMs > 0) {
            m.wholeResultMs = double(clock.nsecsElapsed()) / 1e6;
            stage = Done;
        }
    };
    QObject::connect(form.DataSource1, &data::DataSource::fullyRead, [&] { fullyRead = true; });
    PaintWatcher watcher(form.DBGrid1->viewport(), [&] {
        if (stage == FirstScreen && form.ADOQuery1 && grid->rowCount() > 1) {
            m.firstScreenMs = double(clock.nsecsElapsed()) / 1e6;
            m.inked = watcher.firstRowInked(form.DBGrid1->rowHeight(0));
            stage = ToEnd;
        } else if (stage == ToEnd && m.endMs == 0) {
            const QModelIndex current = form.DBGrid1->currentIndex();
            const bool lastShown = current.isValid() && current.row() == grid->rowCount() - 1 &&
                                   !form.DataSource1->canFetchMore() &&
                                   form.DBGrid1->viewport()->rect().intersects(form.DBGrid1->visualRect(current));
            if (lastShown)
                m.endMs = double(sinceEnd.nsecsElapsed()) / 1e6;
            doneOnceWhole();
        }
    });

    // The event loop's longest pause while the rest is read.
    QElapsedTimer sinceTick;
    QTimer ticker;
    // Every millisecond: a coarser tick would add up to its interval to each pause.
    ticker.setInterval(1);
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (stage == ToEnd && sinceTick.isValid())
            m.maxGapMs = qMax(m.maxGapMs, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.start();
        doneOnceWhole();
    });

    m.baseRssKb = rssKb("VmRSS");
    clock.start();
    stage = FirstScreen;
    form.Button1Click();
    while (stage == FirstScreen)
        app.processEvents(QEventLoop::WaitForMoreEvents);

    if (!exportTo.empty()) {
        resetPeakRss();
        m.baseRssKb = rssKb("VmRSS");
        QElapsedTimer exporting;
        exporting.start();
        const QString failure = form.DBGrid1->exportCsv(QString::fromStdString(exportTo));
        m.wholeResultMs = double(exporting.nsecsElapsed()) / 1e6;
        m.peakRssKb = rssKb("VmHWM");
        m.rows = form.DataSource1->rowCount();
        QFile::remove(QString::fromStdString(exportTo));
        if (!failure.isEmpty())
            m.inked = 0;
        return m;
    }

    ticker.start();
    sinceTick.start();
    form.DBGrid1->setFocus();
    sinceEnd.start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(form.DBGrid1, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(form.DBGrid1, &release);
    while (stage != Done)
        app.processEvents(QEventLoop::WaitForMoreEvents);
    m.rows = form.DataSource1->rowCount(); // the grid holds a range of them
    m.peakRssKb = rssKb("VmHWM");
    m.afterRssKb = rssKb("VmRSS");
    return m;
}
