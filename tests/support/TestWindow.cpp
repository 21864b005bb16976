/*
 * Shows the form and waits until it is active, then drives it with simulated key events.
 */
#include "tests/support/TestWindow.h"

#include "ui/Memo.h"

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
        // QTest::keyClick takes a plain char, so other characters are sent as the text of an event
        // with an unknown key.
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}
