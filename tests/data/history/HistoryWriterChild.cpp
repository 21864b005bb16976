// Writes statements to the history through data::History, as the window
// does, and prints "ack N" once statement N is in the file; every fifth
// statement it also saves a draft, "draft TAG-N" once that is written.
//   orderquery_history_child FILE TAG        until it is killed
//   orderquery_history_child FILE TAG COUNT  COUNT statements, then exits
// Statement N reads "TAG-N" followed by up to 60 KB of padding.
#include "data/history/History.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

QString statement(const QString &tag, qint64 n)
{
    return QStringLiteral("%1-%2 ").arg(tag).arg(n) + QString(int(n % 7) * 10000, QChar(0x55ae)); // 單
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s FILE TAG [COUNT]\n", argv[0]);
        return 2;
    }
    const QString tag = QString::fromLocal8Bit(argv[2]);
    const qint64 count = argc == 4 ? std::atoll(argv[3]) : -1;
    data::History history(QString::fromLocal8Bit(argv[1]));
    history.setDatabase(QStringLiteral("/tmp/ORDER.db"));
    QString draft;
    QObject::connect(&history, &data::History::failed, [](const QString &message) {
        std::fprintf(stderr, "%s\n", message.toUtf8().constData());
        QCoreApplication::exit(1);
    });
    QObject::connect(&history, &data::History::draftWritten, [&] {
        std::printf("draft %s\n", draft.toUtf8().constData());
        std::fflush(stdout);
    });
    QObject::connect(&history, &data::History::written, [&](qint64 n) {
        std::printf("ack %s-%lld\n", tag.toUtf8().constData(), static_cast<long long>(n));
        std::fflush(stdout);
        if (n == count)
            QCoreApplication::quit();
        else
            history.record(statement(tag, n + 1), data::HistoryOutcome::Ran, 1, 1);
        if (n % 5 == 0) {
            draft = QStringLiteral("draft %1-%2").arg(tag).arg(n);
            history.saveDraft(draft);
        }
    });
    history.record(statement(tag, 1), data::HistoryOutcome::Ran, 1, 1);
    return app.exec();
}
