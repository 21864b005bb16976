// Our window: the query typed into the editor, the Query button, the first
// screen painted; then Ctrl+End in the grid until the last row is painted.
#include "bench/Measure.h"

#include "app/Application.h"
#include "data/query/DataSource.h"
#include "ui/grid/DBGrid.h"
#include "ui/controls/Memo.h"
#include "ui/Unit1.h"

#include <QKeyEvent>
#include <QTimer>

Measurement runOurs(const std::string &path, const std::string &sql, int argc, char **argv)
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
    QElapsedTimer clock;
    PaintWatcher watcher(form.DBGrid1->viewport(), [&] {
        if (stage == FirstScreen && form.ADOQuery1 && grid->rowCount() > 1) {
            m.firstScreenMs = double(clock.nsecsElapsed()) / 1e6;
            m.inked = watcher.firstRowInked(form.DBGrid1->rowHeight(0));
            stage = ToEnd;
        } else if (stage == ToEnd) {
            const QModelIndex current = form.DBGrid1->currentIndex();
            const bool lastShown = current.isValid() && current.row() == grid->rowCount() - 1 &&
                                   !grid->canFetchMore({}) &&
                                   form.DBGrid1->viewport()->rect().intersects(form.DBGrid1->visualRect(current));
            if (lastShown) {
                m.wholeResultMs = double(clock.nsecsElapsed()) / 1e6;
                stage = Done;
            }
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
    });

    m.baseRssKb = rssKb("VmRSS");
    clock.start();
    stage = FirstScreen;
    form.Button1Click();
    while (stage == FirstScreen)
        app.processEvents(QEventLoop::WaitForMoreEvents);

    ticker.start();
    sinceTick.start();
    form.DBGrid1->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(form.DBGrid1, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(form.DBGrid1, &release);
    while (stage != Done)
        app.processEvents(QEventLoop::WaitForMoreEvents);
    m.rows = form.DataSource1->rowCount(); // the grid holds a range of them
    m.peakRssKb = rssKb("VmHWM");
    return m;
}
