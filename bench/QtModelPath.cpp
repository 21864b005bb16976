// Qt's own SQL model with a table view: setQuery, first paint, fetchMore to the end.
#include "bench/Measure.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>

Measurement runQtModel(const std::string &path, const std::string &sql, int argc, char **argv)
{
    QApplication app(argc, argv);
    Measurement m;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(QString::fromStdString(path));
    db.open();
    QTableView view;
    view.resize(673, 185);
    view.show();
    QSqlQueryModel model;
    view.setModel(&model);
    app.processEvents();

    bool painted = false;
    QElapsedTimer clock;
    // The empty view may paint too, so only a paint that finds rows in the model stops the
    // first-screen time, and painted keeps later paints from overwriting it.
    PaintWatcher watcher(view.viewport(), [&] {
        if (!painted && model.rowCount() > 0) {
            painted = true;
            m.firstScreenMs = double(clock.nsecsElapsed()) / 1e6;
            m.inked = watcher.firstRowInked(view.rowHeight(0));
        }
    });
    m.baseRssKb = rssKb("VmRSS");
    clock.start();
    model.setQuery(QString::fromStdString(sql), db);
    // The statement must return at least one row, since nothing else ends this loop.
    while (!painted)
        app.processEvents();
    // Rows arrive in batches, and no events run between them, so maxGapMs keeps its 0 on this
    // path.
    while (model.canFetchMore())
        model.fetchMore();
    app.processEvents();
    m.wholeResultMs = double(clock.nsecsElapsed()) / 1e6;
    m.rows = model.rowCount();
    m.peakRssKb = rssKb("VmHWM");
    return m;
}
