/*
 * Polls every 10 ms for an active message box, records it and clicks a button; the timer also
 * fires inside the box's own event loop, so a blocking exec() can return.
 */
#include "tests/support/ModalWatcher.h"

#include <QApplication>
#include <QPushButton>

ModalWatcher::ModalWatcher(QObject *parent)
    : QObject(parent)
{
    connect(&timer_, &QTimer::timeout, this, &ModalWatcher::poll);
    timer_.start(10);
}

QStringList ModalWatcher::texts() const
{
    QStringList out;
    for (const Seen &s : seen)
        out << s.text;
    return out;
}

void ModalWatcher::poll()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->property("answered").toBool())
        return;
    // Set before the callback, which may process events and so let poll meet this box again.
    box->setProperty("answered", true);
    seen.append({box->windowTitle(), box->text(), box->icon()});
    if (onShown_)
        onShown_(box);
    QAbstractButton *button = answer_ != QMessageBox::NoButton ? box->button(answer_) : nullptr;
    if (!button)
        button = box->defaultButton();
    if (!button)
        button = box->escapeButton();
    if (button)
        button->click();
}
