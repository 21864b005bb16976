// Sorting a large result in the grid against the engine sorting it: the
// engine runs "Select * From 訂單 Order By 單價" and steps every row; our
// window has the whole of "Select * From 訂單" read and sorts it by a click on
// the title of 單價. Medians over rounds, and the goal.
//
//   orderquery_sortbench [--rows N] [--rounds R]   (Options.h; 1,000,000 rows, 3 rounds)
#include "bench/Generator.h"
#include "bench/Measure.h"
#include "bench/Options.h"

#include "app/Application.h"
#include "ui/grid/DBGrid.h"
#include "ui/controls/Memo.h"
#include "ui/Unit1.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

// The engine's own sort, stepped as the other shapes' engine loop steps.
double engineSortMs(const std::string &path)
{
    return runEngine(path, "Select * From 訂單 Order By 單價").wholeResultMs;
}

void click(QWidget *widget, const QPoint &at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
}

double gridSortMs(TForm1 &form, Application &app)
{
    form.Memo1->setText(QStringLiteral("Select * From 訂單"));
    form.Button1Click();
    QAbstractItemModel *grid = form.DBGrid1->model();
    while (grid->canFetchMore({}))
        grid->fetchMore({});
    app.processEvents();
    int column = -1;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->headerData(c, Qt::Horizontal).toString() == QStringLiteral("單價"))
            column = c;
    QHeaderView *header = form.DBGrid1->horizontalHeader();
    form.DBGrid1->scrollTo(grid->index(0, column));
    app.processEvents();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QElapsedTimer clock;
    clock.start();
    click(header->viewport(), at);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    if (!header->isSortIndicatorShown())
        throw std::runtime_error("the grid did not sort");
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    if (!parseOptions(argc, argv, options))
        return 2;
    const long rows = options.rows ? options.rows : 1000000;
    const int rounds = options.rounds ? options.rounds : 3;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    Application app(qtArgc, argv);
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("bench.db")).toStdString();
    std::printf("generating %ld rows of 訂單 …\n", rows);
    makeOrderFile(path, rows);

    std::vector<double> engine, ours;
    TForm1 form(QString::fromStdString(path));
    form.show();
    app.processEvents();
    for (int r = 0; r < rounds; ++r) {
        engine.push_back(engineSortMs(path));
        ours.push_back(gridSortMs(form, app));
        std::printf("round %d: engine %.0f ms, grid %.0f ms\n", r + 1, engine.back(), ours.back());
    }
    const double e = stat(engine).median, o = stat(ours).median;
    std::printf("sort by 單價, %ld rows: engine Order By %.0f ms, grid %.0f ms, ratio %.2f (goal <= 0.50) %s\n", rows, e,
                o, o / e, o / e <= 0.5 ? "met" : "NOT met");
    return 0;
}
