#include "ui/controls/Memo.h"
#include "ui/controls/SqlColours.h"

#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

namespace {

// An editor on the screen, tall enough for every line of the tests but the long text's.
struct ShownMemo : Memo {
    explicit ShownMemo(bool sql = true)
    {
        if (sql)
            drawSqlInColours();
        resize(300, 200);
        show();
        exposed = QTest::qWaitForWindowExposed(this);
    }
    bool exposed;
};

// What the editor draws, a letter a character: k keyword, t text, c comment,
// n number, q quoted name, . none; lines apart as in the text. Only lines
// from..to, which the editor is made to draw first.
QString colourMask(Memo &memo, int from = 0, int to = 1 << 30)
{
    memo.viewport()->repaint();
    const SqlColours colours = SqlColours::from(memo.palette());
    const std::pair<QColor, QChar> letters[] = {{colours.keyword, 'k'},
                                                {colours.text, 't'},
                                                {colours.comment, 'c'},
                                                {colours.number, 'n'},
                                                {colours.quotedName, 'q'}};
    QStringList lines;
    for (QTextBlock b = memo.document()->findBlockByNumber(from); b.isValid() && b.blockNumber() <= to; b = b.next()) {
        QString line(b.length() - 1, QLatin1Char('.'));
        for (const QTextLayout::FormatRange &r : b.layout()->formats()) {
            QChar letter = QLatin1Char('?');
            for (const auto &[colour, l] : letters)
                if (r.format.foreground().color() == colour)
                    letter = l;
            for (int i = r.start; i < r.start + r.length && i < line.size(); ++i)
                line[i] = letter;
        }
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

QPalette darkPalette()
{
    QPalette p;
    p.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    p.setColor(QPalette::Text, QColor(0xe6, 0xe6, 0xe6));
    p.setColor(QPalette::Link, QColor(0x1d, 0x54, 0x9e)); // a dark blue, hard to read on dark
    p.setColor(QPalette::LinkVisited, QColor(0x80, 0x40, 0x80));
    p.setColor(QPalette::PlaceholderText, QColor(0xe6, 0xe6, 0xe6, 0x60));
    return p;
}

} // namespace

class SqlHighlighterTest : public QObject {
    Q_OBJECT
private slots:
    void coloursOfText_data();
    void coloursOfText();
    void editsRecolourWhatFollows_data();
    void editsRecolourWhatFollows();
    void longTextIsColouredWhereShown();
    void onlyAnEditorOfSqlIsColoured();
    void coloursReadOnTheTheme_data();
    void coloursReadOnTheTheme();
};

void SqlHighlighterTest::coloursOfText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mask");
    const auto row = [](const char *name, const char *text, const char *mask) {
        QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(mask);
    };
    row("words", "Select 1 From 訂單", "kkkkkk.n.kkkk...");
    row("any case", "select x from t", "kkkkkk...kkkk..");
    row("texts", "Select 'a;b', E'\\'', $q$x$q$", "kkkkkk.ttttt..ttttt..ttttttt");
    row("quoted names", "\"名\" [n] `q`", "qqq.qqq.qqq");
    row("numbers", "1.5e3 .5 x1", "nnnnn.nn...");
    row("line comment", "1 -- Select\r\nFrom", "n.ccccccccc\nkkkk");
    row("block comment over lines", "1 /* a\r\nb */ 2", "n.cccc\ncccc.n");
    row("dollar quote over lines", "Do $$ a;\r\nb $$ 1", "kk.ttttt\ntttt.n");
    row("unclosed text runs to the end", "Select 'a\r\nFrom\r\n", "kkkkkk.tt\ntttt\n");
    row("unclosed name", "Select \"a", "kkkkkk.qq");
}

void SqlHighlighterTest::coloursOfText()
{
    QFETCH(QString, text);
    QFETCH(QString, mask);
    ShownMemo memo;
    QVERIFY(memo.exposed);
    QVERIFY(memo.setText(text));
    QCOMPARE(colourMask(memo), mask);
}

void SqlHighlighterTest::editsRecolourWhatFollows_data()
{
    QTest::addColumn<QString>("typed"); // into "Select 1;\nSelect 2;\nSelect 3" at the start of the second line
    QTest::addColumn<QString>("mask");
    QTest::newRow("a comment opened") << "/*" << "kkkkkk.n.\nccccccccccc\ncccccccc";
    QTest::newRow("a quote opened") << "'" << "kkkkkk.n.\ntttttttttt\ntttttttt";
    QTest::newRow("a comment opened and closed") << "/**/" << "kkkkkk.n.\ncccckkkkkk.n.\nkkkkkk.n";
    QTest::newRow("a new line of a dollar quote") << "$$\n" << "kkkkkk.n.\ntt\nttttttttt\ntttttttt";
}

void SqlHighlighterTest::editsRecolourWhatFollows()
{
    QFETCH(QString, typed);
    QFETCH(QString, mask);
    ShownMemo memo;
    QVERIFY(memo.exposed);
    QVERIFY(memo.setText("Select 1;\r\nSelect 2;\r\nSelect 3"));
    const QString before = colourMask(memo);
    QTextCursor cursor(memo.document()->findBlockByNumber(1));
    memo.setTextCursor(cursor);
    memo.textCursor().insertText(typed);
    QCOMPARE(colourMask(memo), mask);
    memo.undo();
    QCOMPARE(colourMask(memo), before);
}

// Many lines are coloured as they come into sight, each from the state the
// lines before leave it in.
// The window's help text is a Memo too, and stays as written.
void SqlHighlighterTest::onlyAnEditorOfSqlIsColoured()
{
    const QString text = QStringLiteral("1．Order資料庫中共有三個資料表，分別是[客戶] [產品] [訂單]");
    ShownMemo sql, help(false);
    QVERIFY(sql.exposed && help.exposed);
    sql.setText(text);
    help.setText(text);
    QVERIFY(colourMask(sql).contains(QLatin1Char('q')));
    QCOMPARE(colourMask(help), QString(text.size(), QLatin1Char('.')));
}

void SqlHighlighterTest::longTextIsColouredWhereShown()
{
    ShownMemo memo;
    QVERIFY(memo.exposed);
    const int lines = 30000;
    QVERIFY(memo.setText(QString("Select 1;\r\n").repeated(lines) + "Select 'x"));
    QTRY_COMPARE(colourMask(memo, 0, 1), QString("kkkkkk.n.\nkkkkkk.n."));
    memo.moveCursor(QTextCursor::End);
    // The end is in sight once the layout, done in steps, has reached it.
    const auto lastLine = [&] {
        memo.ensureCursorVisible();
        return colourMask(memo, lines, lines);
    };
    QTRY_COMPARE(lastLine(), QString("kkkkkk.tt"));

    // A comment opened at the top reaches the last line.
    QTextCursor(memo.document()).insertText("/*");
    QCOMPARE(colourMask(memo, lines, lines), QString("ccccccccc"));
    memo.undo(); // the view goes to the top, where the undone change was
    memo.moveCursor(QTextCursor::End);
    QTRY_COMPARE(lastLine(), QString("kkkkkk.tt"));
}

void SqlHighlighterTest::coloursReadOnTheTheme_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("light") << QPalette(Qt::white);
    QTest::newRow("dark") << darkPalette();
}

void SqlHighlighterTest::coloursReadOnTheTheme()
{
    QFETCH(QPalette, palette);
    const SqlColours c = SqlColours::from(palette);
    const QColor base = palette.color(QPalette::Base);
    for (const QColor &colour : {c.keyword, c.text, c.number, c.quotedName})
        QVERIFY2(contrast(colour, base) >= 4.5, qPrintable(colour.name()));
    QVERIFY(contrast(c.comment, base) >= 3.0);
    const QList<QColor> all{c.keyword, c.text, c.comment, c.number, c.quotedName};
    for (qsizetype i = 0; i < all.size(); ++i)
        QCOMPARE(all.count(all[i]), 1);

    // The editor takes the theme's colours as it changes.
    ShownMemo memo;
    QVERIFY(memo.exposed);
    QVERIFY(memo.setText("Select 1"));
    memo.setPalette(palette);
    QCOMPARE(colourMask(memo), QString("kkkkkk.n"));
    QCOMPARE(memo.document()->begin().layout()->formats().first().format.foreground().color(), c.keyword);
}

QTEST_MAIN(SqlHighlighterTest)
#include "SqlHighlighterTest.moc"
