#pragma once
#include "data/work/DatabaseWork.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace ui {

// The modal box over the window while work on the database runs long:
// what it waits for, the seconds gone, and 取消 (Esc presses it too).
class WaitBox : public QDialog {
    Q_OBJECT
public:
    explicit WaitBox(QWidget *window);

    void follow(data::DatabaseWork *work);
    void refresh();
    QPushButton *cancelButton() const { return cancel_; }
    QString text() const;
    void reject() override; // 取消, Esc, and the box's own close button

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    data::DatabaseWork *work_ = nullptr;
    bool asking_ = false; // whether to stop work that costs the user's transaction
    QLabel *what_;
    QLabel *elapsed_;
    QPushButton *cancel_;
};

// How the window waits for the database: the wait cursor at once; after half
// a second the wait box. Meanwhile the window paints and can be resized,
// moved and minimised, and every key and click meant for it is dropped.
class WindowWaiter : public QObject, public data::WorkWaiter {
    Q_OBJECT
public:
    explicit WindowWaiter(QWidget *window);
    void wait(data::DatabaseWork &work) override;
    WaitBox *box() const { return box_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WaitBox *box_;
};

} // namespace ui
