/*
 * Turns the program's arguments into a CommandLine value, which holds either an exit status with a
 * message or the database, the read-only flag and the options kept for Qt. The parser's parse()
 * reports a failure back instead of ending the process, so nothing here prints or exits; that is
 * left to the caller. Errors go through usageError, which puts the reason in front of the help
 * text. The Qt options are declared to the parser so that it accepts them, and are written out
 * again from what it read.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace {

// Written here rather than taken from the application object, which does not
// exist yet: --help and --version work without a display.
const QString kProgram = QStringLiteral("orderquery");

// QGuiApplication's and QApplication's options on Linux, and the X11 ones of
// the xcb platform; true for those that take a value.
const std::pair<const char *, bool> kQtOptions[] = {
    {"platform", true},    {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},    {"qwindowtitle", true},  {"session", true},
    {"style", true},       {"stylesheet", true},         {"qmljsdebugger", true}, {"display", true},
    {"geometry", true},    {"reverse", false},           {"widgetcount", false},
};

QString helpText(const QString &defaultDatabase)
{
    // Broken by hand: Chinese has few blanks to break at.
    return usageLine() + QStringLiteral(
               "\n"
               "訂單資料庫的查詢瀏覽器：在編輯區輸入 SQL 查詢，結果列於表格中。\n"
               "\n"
               "選項：\n"
               "  -h, --help   顯示這份說明後結束。\n"
               "  --version    顯示版本後結束。\n"
               "  -r, --read-only\n"
               "               唯讀模式：表格中的資料不能修改，會變更資料的 SQL 指令\n"
               "               都會被拒絕。\n"
               "  --           選項到此為止：其後的引數即使以 - 開頭也是資料庫。\n"
               "  Qt 的選項（-platform、-style、-reverse 等）交給 Qt。\n"
               "\n"
               "資料庫：SQLite 檔案，或 PostgreSQL 的連線 URI（postgresql://…）\n"
               "或關鍵字字串（\"host=… dbname=…\"）。檔案照原樣開啟，不存在時不會建立。\n"
               "未指定時開啟 %1\n")
        .arg(defaultDatabase);
}

CommandLine usageError(const QString &what, const QString &defaultDatabase)
{
    // Filled in the order of the fields: no database, no Qt options, the status, the message;
    // readOnly keeps its default.
    return {std::nullopt, {}, 2, kProgram + QStringLiteral(": ") + what + QLatin1Char('\n') + helpText(defaultDatabase)};
}

// The option as it was written, with its dashes: the parser gives the name only.
QString writtenOption(const QStringList &arguments, const QString &name)
{
    for (const QString &argument : arguments.mid(1)) {
        if (argument == QLatin1String("--"))
            break;
        // Cut at the first '=', so "--nope=3" is reported as "--nope".
        const QString option = argument.section(QLatin1Char('='), 0, 0);
        if (option == QLatin1Char('-') + name || option == QLatin1String("--") + name)
            return option;
    }
    return QLatin1Char('-') + name;
}

// The parser's own errors other than an unknown option, in the program's words.
QString parseError(const QString &errorText)
{
    // Both patterns match the parser's English sentences. A translated or reworded one matches
    // neither and is shown as it came, by the last return.
    static const QRegularExpression missing(QStringLiteral("^Missing value after '(.*)'\\.$"));
    static const QRegularExpression unexpected(QStringLiteral("^Unexpected value after '(.*)'\\.$"));
    if (const QRegularExpressionMatch m = missing.match(errorText); m.hasMatch())
        return QStringLiteral("選項 %1 少了它的值").arg(m.captured(1));
    if (const QRegularExpressionMatch m = unexpected.match(errorText); m.hasMatch())
        return QStringLiteral("選項 %1 不帶值").arg(m.captured(1));
    return errorText;
}

} // namespace

QString usageLine() { return QStringLiteral("用法：orderquery [選項] [--] [資料庫]"); }

CommandLine parseCommandLine(const QStringList &arguments, const QString &defaultDatabase)
{
    QCommandLineParser parser;
    // -platform is one option, as Qt reads it, not -p -l -a …
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version(QStringLiteral("version"), QString());
    const QCommandLineOption readOnly({QStringLiteral("r"), QStringLiteral("read-only")}, QString());
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(readOnly);
    // Kept beside the parser, since the loop at the end asks it about each option again.
    std::vector<QCommandLineOption> qtOptions;
    for (const auto &[name, takesValue] : kQtOptions) {
        // An empty value name tells the parser that the option takes no value; the last loop
        // relies on the same test.
        qtOptions.emplace_back(QString::fromLatin1(name), QString(),
                               takesValue ? QStringLiteral("value") : QString());
        parser.addOption(qtOptions.back());
    }

    // Tested before help and version, so "--help --nope" is an error with status 2 and not the
    // help.
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (unknown.isEmpty())
            return usageError(parseError(parser.errorText()), defaultDatabase);
        return usageError(QStringLiteral("無此選項 %1").arg(writtenOption(arguments, unknown.first())),
                          defaultDatabase);
    }
    if (parser.isSet(help))
        return {std::nullopt, {}, 0, helpText(defaultDatabase)};
    if (parser.isSet(version))
        return {std::nullopt, {}, 0, kProgram + QStringLiteral(" " ORDERQUERY_VERSION "\n")};

    const QStringList positional = parser.positionalArguments();
    // Only the surplus is named: for "a b c" the message lists "b c".
    if (positional.size() > 1)
        return usageError(QStringLiteral("只能指定一個資料庫，多出了 %1").arg(positional.mid(1).join(QLatin1Char(' '))),
                          defaultDatabase);
    CommandLine line;
    line.readOnly = parser.isSet(readOnly);
    if (!positional.isEmpty())
        line.database = positional.first();
    // The options come out in the order of kQtOptions, not as typed, and with one dash even when
    // written with two.
    for (const QCommandLineOption &option : qtOptions) {
        const QString name = QLatin1Char('-') + option.names().constFirst();
        if (option.valueName().isEmpty()) {
            if (parser.isSet(option))
                line.qtArguments << name;
            continue;
        }
        // An option given twice is passed on twice, with its values in the order given.
        for (const QString &value : parser.values(option))
            line.qtArguments << name << value;
    }
    return line;
}
