// A large SQL text through the window: set into the editor, pasted over it,
// one key typed, read back, the colon-parameter rewriting and the table-name
// rule on it, then the Query button until the grid is painted or the box
// has said no. The window keeps its history as the program's does.
#include "bench/SqlText.h"

#include "app/Application.h"
#include "data/history/History.h"
#include "data/query/Query.h"
#include "sql/ColonParameters.h"
#include "sql/TableName.h"
#include "ui/grid/DBGrid.h"
#include "ui/controls/Memo.h"
#include "ui/Unit1.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sstream>

namespace {

// A comma-separated list of order numbers, long enough for the size asked.
QString numberList(std::size_t bytes, int perLine)
{
    QString list = QStringLiteral("0");
    list.reserve(qsizetype(bytes) + 16);
    for (int i = 1; std::size_t(list.size()) < bytes; ++i) {
        list += QStringLiteral(", ") + QString::number(i);
        if (perLine && i % perLine == 0)
            list += QStringLiteral("\r\n");
    }
    return list;
}

} // namespace

const std::vector<SqlTextShape> &sqlTextShapes()
{
    static const std::vector<SqlTextShape> shapes = {
        {"one-line", "one line: Where 訂單編號 In (0, 1, …)", true},
        {"lines", "lines of ten numbers: Where 訂單編號 In (…)", true},
        {"literal", "one literal of x, no blank: Select '…'", true},
        {"comment", "a comment of Chinese text after the FROM", true},
        {"blank-lines", "the statement, then nothing but line breaks", true},
        {"syntax-error", "lines of ten numbers, one parenthesis too many", false},
        {"nul", "lines of ten numbers, a NUL at the end", false},
    };
    return shapes;
}

QString sqlText(const std::string &shape, std::size_t bytes)
{
    const QString head = QStringLiteral("Select * From 訂單 Where 訂單編號 In (");
    if (shape == "one-line")
        return head + numberList(bytes, 0) + QStringLiteral(")");
    if (shape == "lines")
        return head + numberList(bytes, 10) + QStringLiteral(")");
    if (shape == "literal")
        return QStringLiteral("Select '") + QString(qsizetype(bytes), QLatin1Char('x')) +
               QStringLiteral("' From 訂單 Where 1 = 0");
    if (shape == "comment") // three bytes a character in UTF-8
        return QStringLiteral("Select * From 訂單 /* ") + QString(qsizetype(bytes / 3), QChar(0x8a02)) +
               QStringLiteral(" */");
    if (shape == "blank-lines")
        return QStringLiteral("Select * From 訂單") + QStringLiteral("\r\n").repeated(qsizetype(bytes / 2));
    if (shape == "syntax-error")
        return head + numberList(bytes, 10) + QStringLiteral("))");
    return head + numberList(bytes, 10) + QStringLiteral(")") + QChar(0);
}

SqlTextTimes runSqlText(const std::string &database, const std::string &shape, std::size_t bytes, int argc,
                        char **argv)
{
    Application app(argc, argv);
    SqlTextTimes t;
    const QString text = sqlText(shape, bytes);
    QTemporaryDir historyFolder;
    data::History history(historyFolder.filePath(QStringLiteral("history.db")));
    TForm1 form(QString::fromStdString(database));
    form.useHistory(&history);
    form.show();
    (void)QTest::qWaitForWindowExposed(&form);
    // The refusal's box, answered as soon as it is up.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            t.box = box->text().toStdString();
            box->accept();
        }
    });
    answer.start(5);

    // Each lap lasts until the window answers events again. A text of very
    // many lines is laid out further in small steps between events.
    QElapsedTimer clock;
    const auto lap = [&clock] {
        QApplication::processEvents();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        clock.restart();
        return ms;
    };
    const auto computed = [&clock] {
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        clock.restart();
        return ms;
    };
    form.Memo1->setFocus();
    clock.start();
    form.Memo1->setText(text);
    t.setMs = lap();

    QApplication::clipboard()->setText(text);
    clock.restart();
    form.Memo1->selectAll();
    form.Memo1->paste();
    t.pasteMs = lap();

    form.Memo1->moveCursor(QTextCursor::End);
    clock.restart();
    QTest::keyClick(form.Memo1, Qt::Key_Space);
    t.keyMs = lap();

    const QString back = form.Memo1->text();
    t.textMs = computed();
    const std::string utf8 = back.toStdString();
    clock.restart();
    sql::replaceColonParameters(utf8);
    t.colonMs = computed();
    sql::tableName(utf8);
    t.tableNameMs = computed();

    form.Button1Click();
    t.runMs = lap();
    t.opened = form.ADOQuery1 && form.ADOQuery1->isOpen();
    return t;
}

std::string format(const SqlTextTimes &t)
{
    std::ostringstream out;
    out << "sqltext " << t.setMs << ' ' << t.pasteMs << ' ' << t.keyMs << ' ' << t.textMs << ' ' << t.colonMs << ' '
        << t.tableNameMs << ' ' << t.runMs << ' ' << t.opened << ' ' << t.box;
    return out.str();
}

SqlTextTimes parseSqlText(const std::string &line)
{
    SqlTextTimes t;
    std::istringstream in(line);
    std::string tag;
    in >> tag >> t.setMs >> t.pasteMs >> t.keyMs >> t.textMs >> t.colonMs >> t.tableNameMs >> t.runMs >> t.opened;
    std::getline(in >> std::ws, t.box);
    return t;
}
