#pragma once
#include <QTextBlockFormat>
#include <QTextEdit>

// A multi-line plain-text edit whose text has CR LF between lines. Tab moves the focus.
// Enter (no modifier) does not break the line: it raises returnPressed so the
// window can run its default action; Ctrl+Enter breaks the line; Shift+Enter
// and Alt+Enter do nothing.
class Memo : public QTextEdit {
    Q_OBJECT
public:
    explicit Memo(QWidget *parent = nullptr);

    QString text() const;              // lines joined with CR LF, nothing added at the end
    void setText(const QString &text); // any line break style
    // Lines are set this far apart whatever the font's own spacing, so the
    // designed number of lines fits the designed height.
    void setLineHeight(int pixels);

signals:
    void returnPressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    QTextBlockFormat lineFormat() const;
    void replaceDocument(const QString &lineFeedText);
    void contentsChanged(int position, int removed, int added);

    int lineHeight_ = 0;
};
