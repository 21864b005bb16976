/*
 * Turns the argument list into either a database to open or a message with an exit status; it
 * prints nothing and ends nothing itself. Parse errors are settled first, then help, then version,
 * then the count of positional arguments, and the first that applies decides the result. Help and
 * error texts share one usage builder, so they show the same options.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>

namespace {

// Written here rather than taken from the application object, which does not
// exist yet: --help and --version work without a display.
const QString kProgram = QStringLiteral("orderquery");

QString usageOf(const QCommandLineParser &parser)
{
    // With no application object yet, helpText() leaves a placeholder where the program's name
    // belongs.
    QString text = parser.helpText();
    text.replace(QStringLiteral("<executable_name>"), kProgram);
    return text;
}

CommandLine usageError(const QCommandLineParser &parser, const QString &what)
{
    return {std::nullopt, 2, kProgram + QStringLiteral(": ") + what + QLatin1Char('\n') + usageOf(parser)};
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("訂單資料庫的查詢瀏覽器：在編輯區輸入 SQL 查詢，結果列於表格中。"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("顯示這份說明後結束。"));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("顯示版本後結束。"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(
        QStringLiteral("database"),
        // Broken by hand: the parser wraps at blanks, which Chinese text has few of.
        QStringLiteral("要開啟的資料庫：SQLite 檔案，或 PostgreSQL 的\n"
                       "連線 URI（postgresql://…）或關鍵字字串\n"
                       "（\"host=… dbname=…\"）。未指定時開啟 ORDER.db。"),
        QStringLiteral("[database]"));

    // parse() reports failure by its return value, where process() would print and exit on its
    // own.
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (unknown.isEmpty())
            return usageError(parser, parser.errorText());
        // The parser gives the name without its dashes.
        const QString &name = unknown.first();
        // One letter gets one dash, a longer name two: x is shown as -x, colour as --colour.
        const QString option = (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        return usageError(parser, QStringLiteral("無此選項 %1").arg(option));
    }
    if (parser.isSet(help))
        return {std::nullopt, 0, usageOf(parser)};
    if (parser.isSet(version))
        return {std::nullopt, 0, kProgram + QStringLiteral(" " ORDERQUERY_VERSION "\n")};

    const QStringList positional = parser.positionalArguments();
    // For a.db b.db c.db the message names b.db c.db.
    if (positional.size() > 1)
        return usageError(parser,
                          QStringLiteral("只能指定一個資料庫，多出了 %1").arg(positional.mid(1).join(QLatin1Char(' '))));
    CommandLine line;
    if (!positional.isEmpty())
        line.database = positional.first();
    return line;
}
