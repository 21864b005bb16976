/*
 * Checks how Memo takes in text through setText() and paste(), judged by what text() gives back,
 * where the cursor ends and whether lines keep their height. Each test works on its own ShownMemo,
 * which fixes the line height and size and shows the editor before text goes in. Two tests draw
 * their cases from _data slots; the third goes over Memo::kMostLines both ways and expects the old
 * text to stay.
 */
#include "ui/controls/Memo.h"
#include "tests/support/ModalWatcher.h"

#include <QApplication>
#include <QClipboard>
#include <QTextBlock>
#include <QtTest>

namespace {

constexpr int kLineHeight = 13;

struct ShownMemo {
    Memo memo;
    ShownMemo()
    {
        memo.setLineHeight(kLineHeight);
        memo.resize(433, 97);
        memo.show();
    }
    void paste(const QString &text)
    {
        QApplication::clipboard()->setText(text);
        memo.paste();
    }
    // Qt keeps the line height in the format of each block, so a block that setText() or paste()
    // made without it turns the result false.
    bool everyLineKeepsItsHeight() const
    {
        for (QTextBlock b = memo.document()->begin(); b.isValid(); b = b.next())
            if (b.blockFormat().lineHeight() != kLineHeight)
                return false;
        return true;
    }
};

} // namespace

class MemoTest : public QObject {
    Q_OBJECT
private slots:
    void textComesBackAsGiven_data();
    void textComesBackAsGiven();
    void pasteReplacesSelection_data();
    void pasteReplacesSelection();
    void tooManyLinesAreRefusedAndNothingChanges();
};

void MemoTest::textComesBackAsGiven_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("text");
    QTest::newRow("line breaks") << "a\r\nb\nc\rd" << "a\r\nb\r\nc\r\nd";
    QTest::newRow("no-break space") << QStringLiteral("Where t = 'a\u00a0b'") << QStringLiteral("Where t = 'a\u00a0b'");
    // arg() puts a real NUL between the letters: three characters, all of which must come back.
    QTest::newRow("NUL") << QStringLiteral("a%1b").arg(QChar(0)) << QStringLiteral("a%1b").arg(QChar(0));
    QTest::newRow("long run") << QString(2000, QLatin1Char('x')) << QString(2000, QLatin1Char('x'));
}

void MemoTest::textComesBackAsGiven()
{
    QFETCH(QString, given);
    QFETCH(QString, text);
    ShownMemo m;
    m.memo.setText(given);
    QCOMPARE(m.memo.text(), text);
    QVERIFY(m.everyLineKeepsItsHeight());
}

// Above some thousands of lines a paste builds the document anew; the result
// must not tell the two ways apart.
void MemoTest::pasteReplacesSelection_data()
{
    QTest::addColumn<int>("lines");
    QTest::newRow("few lines") << 3;
    QTest::newRow("many lines") << 20001;
}

void MemoTest::pasteReplacesSelection()
{
    QFETCH(int, lines);
    ShownMemo m;
    m.memo.setText(QStringLiteral("Select *\r\nFrom 訂單 Where x = 1"));
    QTextCursor selection = m.memo.textCursor();
    selection.setPosition(9); // after "Select *\n"
    selection.setPosition(13, QTextCursor::KeepAnchor); // "From"
    // textCursor() handed out a copy; until it is set back, the paste would not see the selection.
    m.memo.setTextCursor(selection);
    const QString pasted = QStringLiteral("From\r\n").repeated(lines - 1) + QStringLiteral("From");
    m.paste(pasted);
    QCOMPARE(m.memo.text(), QStringLiteral("Select *\r\n") + pasted + QStringLiteral(" 訂單 Where x = 1"));
    // A line break is one position in the document, though text() gives it as two characters. So
    // each "From" line counts 5: three lines end at 9 + 10 + 4 = 23.
    QCOMPARE(m.memo.textCursor().position(), 9 + (lines - 1) * 5 + 4);
    QVERIFY(m.everyLineKeepsItsHeight());
}

// Millions of lines would stop the window for minutes: such a text is refused
// at once, and the editor keeps what it had.
void MemoTest::tooManyLinesAreRefusedAndNothingChanges()
{
    ShownMemo m;
    QVERIFY(m.memo.setText("Select 1"));
    // That many breaks after "Select 1" make kMostLines + 1 lines, one too many.
    QVERIFY(!m.memo.setText("Select 1" + QString(Memo::kMostLines, QChar('\n'))));
    QCOMPARE(m.memo.text(), QString("Select 1"));
    // Set up after the refused setText(), so the one box counted below is the paste's.
    ModalWatcher boxes;
    m.paste(QString(Memo::kMostLines, QChar('\n')));
    QCOMPARE(boxes.texts().size(), 1);
    QVERIFY(boxes.texts().first().contains(QString::number(Memo::kMostLines)));
    QCOMPARE(m.memo.text(), QString("Select 1"));
}

QTEST_MAIN(MemoTest)
#include "MemoTest.moc"
