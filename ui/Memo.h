#pragma once
#include <QPlainTextEdit>

// A multi-line edit whose text has CR LF between lines. Tab moves the focus.
// Enter (no modifier) does not break the line: it raises returnPressed so the
// window can run its default action; Ctrl+Enter breaks the line; Shift+Enter
// and Alt+Enter do nothing.
class Memo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit Memo(QWidget *parent = nullptr);

    QString text() const;              // lines joined with CR LF, nothing added at the end
    void setText(const QString &text); // any line break style

signals:
    void returnPressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
