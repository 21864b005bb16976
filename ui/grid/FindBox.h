#pragma once
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The small box of find in the result, beside the window: the text,
// 區分大小寫, 整個儲存格, the next and the previous match, and a line that
// says when there is none. Enter and F3 ask for the next, Shift+Enter and
// Shift+F3 for the previous; Esc closes it.
class FindBox : public QWidget {
    Q_OBJECT
public:
    explicit FindBox(QWidget *window);

    QString text() const;
    bool caseSensitive() const;
    bool wholeCell() const;
    // Shown and in front, the text selected for typing over.
    void open();
    void say(const QString &status);

signals:
    void findRequested(bool forward);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLineEdit *text_;
    QCheckBox *caseSensitive_;
    QCheckBox *wholeCell_;
    QPushButton *next_;
    QPushButton *previous_;
    QLabel *status_;
};
