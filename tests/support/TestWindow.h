#pragma once
#include "ui/Unit1.h"

#include <QTimer>

class QAction;

#include <functional>
#include <memory>

class GridModel;
class TestDatabase;
namespace ui {
class WaitBox;
}

// The real window on a database, shown and active, as the user sees it,
// and what the window tests do to it and read of it.
struct TestWindow {
    std::unique_ptr<TForm1> form;

    explicit TestWindow(const QString &database);
    explicit TestWindow(const TestDatabase &db);
    TForm1 *operator->() const { return form.get(); }
    // The SQL put into the editor, then Enter.
    void run(const QString &sql);

    DBGrid *grid() const { return form->DBGrid1; }
    data::DataSource *source() const { return form->DataSource1; }
    GridModel *model() const;
    // Keys go where the keyboard's would: to the focus, the cell editor once
    // it is open. After a message box the window is active again only a
    // little later.
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Into the focus, a character at a time: the first opens the cell
    // editor, which takes the rest.
    void type(const QString &text);
    // The centre of a cell, scrolled into sight; a click there.
    QPoint at(int row, int column) const;
    void click(int row, int column, Qt::KeyboardModifiers modifiers = {});
    // What the grid shows.
    QString cell(int row, int column) const;
    int rows() const;
    // The list of fields: "A+" for a ticked entry, "A-" for an unticked one.
    QStringList entries() const;
    // The entry of the grid's menu as it would open now; null when it has none.
    QAction *menuAction(const QString &caption) const;
};

// Types as the keyboard would; QTest's own keyClicks takes ASCII only.
void typeInto(QWidget *widget, const QString &text);

// The window's wait box; null before the window makes one.
ui::WaitBox *waitBoxOf(QWidget *window);

// Once the wait box shows, calls act with it, once. find looks for the box
// anew each time: the window may be made meanwhile. Looks while it lives.
class WhenWaitBoxShows {
public:
    WhenWaitBoxShows(std::function<ui::WaitBox *()> find, std::function<void(ui::WaitBox *)> act);
    bool shown() const { return shown_; }

private:
    QTimer poll_;
    bool shown_ = false;
};

// Once a modal window of that objectName shows (the value box), calls act
// with it, once; looks while it lives.
class WhenModalShows {
public:
    WhenModalShows(const QString &objectName, std::function<void(QWidget *)> act);
    bool shown() const { return shown_; }

private:
    QTimer poll_;
    bool shown_ = false;
};

// Counts the paint events the widget gets while it lives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *widget);
    ~PaintCounter() override;
    int paints() const { return paints_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *widget_;
    int paints_ = 0;
};

// Asks the widget to paint and waits until it has: its layout, and whatever
// that asks for, is done by then. False when no paint came.
bool paintedAgain(QWidget *widget);
