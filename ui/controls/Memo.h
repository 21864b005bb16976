#pragma once
#include <QTextBlockFormat>
#include <QTextEdit>

class SqlHighlighter;

// A multi-line plain-text edit whose text has CR LF between lines. Tab moves the focus.
// Enter (no modifier) does not break the line: it raises returnPressed so the
// window can run its default action; Ctrl+Enter breaks the line;
// Ctrl+Shift+Enter raises controlShiftReturnPressed; Shift+Enter and
// Alt+Enter do nothing. An editor of SQL draws it in colours
// (drawSqlInColours, SqlHighlighter).
class Memo : public QTextEdit {
    Q_OBJECT
public:
    explicit Memo(QWidget *parent = nullptr);

    // A text of more lines than this is refused: laying out millions of
    // lines would stop the window for minutes.
    static constexpr qsizetype kMostLines = 500000;

    QString text() const; // lines joined with CR LF, nothing added at the end
    QString selectedText() const; // the same of the selection
    qsizetype caretInText() const; // where the caret stands in text()
    // Any line break style. False, with the text unchanged, for a text of
    // more than kMostLines lines.
    bool setText(const QString &text);
    // Lines are set this far apart whatever the font's own spacing, so the
    // designed number of lines fits the designed height.
    void setLineHeight(int pixels);
    // Keywords, strings, comments, numbers and quoted names in the palette's colours.
    void drawSqlInColours();

signals:
    void returnPressed();
    void controlShiftReturnPressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    QTextBlockFormat lineFormat() const;
    void replaceDocument(const QString &lineFeedText);
    void followLayout();
    void contentsChanged(int position, int removed, int added);
    bool fitsIn(const QString &more) const;

    int lineHeight_ = 0;
    SqlHighlighter *colours_ = nullptr;
};
