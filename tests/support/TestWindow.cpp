#include "tests/support/TestWindow.h"

#include "ui/Memo.h"
#include "ui/WaitBox.h"

#include <QTest>

TestWindow::TestWindow(const QString &database)
    : form(std::make_unique<TForm1>(database))
{
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void TestWindow::run(const QString &sql)
{
    form->Memo1->setFocus();
    form->Memo1->setText(sql);
    QTest::keyClick(form->Memo1, Qt::Key_Return);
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
        poll_.stop();
        shown_ = true;
        act(box);
    });
    poll_.start(10);
}

namespace {
struct PaintSeen : QObject {
    bool seen = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        seen = seen || event->type() == QEvent::Paint;
        return false;
    }
};
} // namespace

bool paintedAgain(QWidget *widget)
{
    PaintSeen paint;
    widget->installEventFilter(&paint);
    widget->update();
    const bool painted = QTest::qWaitFor([&] { return paint.seen; });
    widget->removeEventFilter(&paint);
    return painted;
}
