#pragma once
#include "ui/Unit1.h"

#include <QTimer>

#include <functional>
#include <memory>

namespace ui {
class WaitBox;
}

// The real window on a database, shown and active, as the user sees it.
struct TestWindow {
    std::unique_ptr<TForm1> form;

    explicit TestWindow(const QString &database);
    TForm1 *operator->() const { return form.get(); }
    // The SQL put into the editor, then Enter.
    void run(const QString &sql);
};

// Types as the keyboard would; QTest's own keyClicks takes ASCII only.
void typeInto(QWidget *widget, const QString &text);

// The window's wait box; null before the window makes one.
ui::WaitBox *waitBoxOf(QWidget *window);

// Once the wait box shows, calls act with it, once; looks for it with find,
// each time anew (the window may be made meanwhile). Stops looking when it
// goes.
class WhenWaitBoxShows {
public:
    WhenWaitBoxShows(std::function<ui::WaitBox *()> find, std::function<void(ui::WaitBox *)> act);
    bool shown() const { return shown_; }

private:
    QTimer poll_;
    bool shown_ = false;
};

// Asks the widget to paint and waits until it has: its layout, and whatever
// that asks for, is done by then. False when no paint came.
bool paintedAgain(QWidget *widget);
