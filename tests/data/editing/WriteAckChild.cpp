// Writes rows through the grid's write path until it is killed. Each round
// adds a row holding "RUN-N" and puts the same text into the first row, and
// prints "ack RUN-N" once both writes have been committed.
//   orderquery_write_child DATABASE RUN
#include "data/work/Connection.h"
#include "data/query/DataSource.h"
#include "data/editing/RowEditor.h"
#include "data/DatabaseError.h"
#include "data/query/Query.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DATABASE RUN\n", argv[0]);
        return 2;
    }
    try {
        data::Connection connection(data::makeBackend(argv[1]));
        connection.open();
        data::Query query(&connection);
        data::DataSource source(&query);
        query.addSql(QStringLiteral("Select * From 紀錄 Order By 編號"));
        query.open();
        for (int round = 1;; ++round) {
            const QString text = QStringLiteral("%1-%2").arg(QString::fromLocal8Bit(argv[2])).arg(round);
            source.editor()->appendRecord();
            source.setData(source.index(source.rowCount() - 1, 1), text);
            source.editor()->post();
            source.setData(source.index(0, 1), text);
            source.editor()->post();
            std::printf("ack %s\n", text.toUtf8().constData());
            std::fflush(stdout);
        }
    } catch (const data::DatabaseError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
