/*
 * Drives the application's form from tests through synthetic key and mouse events, and reads back
 * what its grid and field list hold. Building a TestWindow shows the form and waits until it is
 * active, which the keyboard helpers depend on because they send to the focused widget. Two
 * timer-based watchers act on a box while the test itself is blocked, and an event filter counts
 * paints so that a test can wait for one.
 */
#include "tests/support/TestWindow.h"

#include "tests/support/TestDatabase.h"
#include "ui/controls/CheckListBox.h"
#include "ui/grid/DBGrid.h"
#include "ui/grid/GridModel.h"
#include "ui/controls/Memo.h"
#include "ui/WaitBox.h"

#include <QApplication>
#include <QMenu>
#include <QTest>

TestWindow::TestWindow(const QString &database)
    : form(std::make_unique<TForm1>(database))
{
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

TestWindow::TestWindow(const TestDatabase &db)
    : TestWindow(db.name())
{
}

void TestWindow::run(const QString &sql)
{
    form->Memo1->setFocus();
    form->Memo1->setText(sql);
    QTest::keyClick(form->Memo1, Qt::Key_Return);
}

GridModel *TestWindow::model() const { return static_cast<GridModel *>(grid()->model()); }

QAction *TestWindow::menuAction(const QString &caption) const
{
    // A new menu is built for each call. deleteLater() takes effect only once control is back in
    // the event loop, so the menu can still be searched here, and an action it owns has to be used
    // before events run again.
    QMenu *menu = grid()->makeContextMenu(grid());
    menu->deleteLater();
    for (QAction *action : menu->actions())
        if (action->text() == caption)
            return action;
    return nullptr;
}

void TestWindow::key(Qt::Key k, Qt::KeyboardModifiers modifiers)
{
    QTRY_VERIFY(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), k, modifiers);
}

void TestWindow::type(const QString &text)
{
    for (const QChar c : text) {
        QTRY_VERIFY(QApplication::focusWidget());
        typeInto(QApplication::focusWidget(), QString(c));
    }
}

QPoint TestWindow::at(int row, int column) const
{
    // Scroll first: visualRect() is in viewport coordinates and depends on the scroll position.
    // That is also why click() sends to the viewport and not to the grid.
    const QModelIndex index = grid()->model()->index(row, column);
    grid()->scrollTo(index);
    return grid()->visualRect(index).center();
}

void TestWindow::click(int row, int column, Qt::KeyboardModifiers modifiers)
{
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, modifiers, at(row, column));
}

QString TestWindow::cell(int row, int column) const { return grid()->model()->index(row, column).data().toString(); }

int TestWindow::rows() const { return grid()->model()->rowCount(); }

QStringList TestWindow::entries() const
{
    QStringList out;
    for (int i = 0; i < form->CheckListBox1->entryCount(); ++i)
        out << form->CheckListBox1->entryText(i) + (form->CheckListBox1->isChecked(i) ? "+" : "-");
    return out;
}

void typeInto(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

ui::WaitBox *waitBoxOf(QWidget *window)
{
    return window ? window->findChild<ui::WaitBox *>(QStringLiteral("waitBox")) : nullptr;
}

WhenWaitBoxShows::WhenWaitBoxShows(std::function<ui::WaitBox *()> find, std::function<void(ui::WaitBox *)> act)
{
    QObject::connect(&poll_, &QTimer::timeout, [this, find = std::move(find), act = std::move(act)] {
        ui::WaitBox *box = find();
        if (!box || !box->isVisible())
            return;
        // Stopped before act runs: act may enter an event loop of its own, where a running timer
        // would fire again and call it twice.
        poll_.stop();
        shown_ = true;
        act(box);
    });
    poll_.start(10);
}

WhenModalShows::WhenModalShows(const QString &objectName, std::function<void(QWidget *)> act)
{
    QObject::connect(&poll_, &QTimer::timeout, [this, objectName, act = std::move(act)] {
        // A box's exec() blocks the test, but its event loop still fires this timer. The watcher
        // must therefore exist before the step that opens the box.
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal->objectName() != objectName)
            return;
        poll_.stop();
        shown_ = true;
        act(modal);
    });
    poll_.start(10);
}

PaintCounter::PaintCounter(QWidget *widget)
    : widget_(widget)
{
    widget_->installEventFilter(this);
}

PaintCounter::~PaintCounter() { widget_->removeEventFilter(this); }

bool PaintCounter::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::Paint)
        ++paints_;
    // False passes the event on, so the widget still paints.
    return false;
}

bool paintedAgain(QWidget *widget)
{
    const PaintCounter counter(widget);
    widget->update();
    return QTest::qWaitFor([&] { return counter.paints() > 0; });
}
