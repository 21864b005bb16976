#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace ui {

namespace {

// Shows a box modally; afterwards the window that was active is active again,
// with the focus on the control that had it.
void runModal(QMessageBox &box)
{
    const QPointer<QWidget> window = QApplication::activeWindow();
    const QPointer<QWidget> focus = QApplication::focusWidget();
    box.setWindowModality(Qt::ApplicationModal);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
    if (window) {
        window->activateWindow();
        if (focus)
            focus->setFocus();
    }
}

} // namespace

QString applicationTitle() { return QApplication::applicationName(); }

void showInformation(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("InformationBox"));
    runModal(box);
}

void showError(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, applicationTitle(), errorBoxText(message), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ErrorBox"));
    runModal(box);
}

QString errorBoxText(const QString &message)
{
    if (message.isEmpty())
        return message;
    // Compared as the first byte of the character in the Traditional Chinese
    // code page: every non-ASCII character starts with a byte above '.'.
    const char16_t last = message.back().unicode();
    if (last > u'.')
        return message + QLatin1Char('.');
    return message;
}

} // namespace ui
