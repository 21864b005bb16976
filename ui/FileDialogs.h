#pragma once
#include <QString>

class QFileDialog;
class QWidget;

namespace ui {

// Asks for a file to write: the desktop's dialog or Qt's own in Chinese. A
// name typed without a suffix gets the given one once the dialog has checked
// the name as typed, so a dialog's own question about replacing a file may
// miss the file written; the question is ours, about that file, and "no"
// goes back to the dialog. Empty when the user gave up.
QString askFileToSave(QWidget *parent, const QString &title, const QString &nameFilter, const QString &suffix,
                      const QString &suggestedName);
// Asks for a file to read; empty when the user gave up.
QString askFileToOpen(QWidget *parent, const QString &title);

// Where the dialog is Qt's own rather than the desktop's, it speaks the
// program's language throughout whatever the user's locale: its columns'
// titles, a folder's type, sizes and dates in Traditional Chinese (Qt's
// translations have no word for a folder, and its dates follow the system's
// locale), the columns wide enough for them.
void speakChinese(QFileDialog &dialog);

} // namespace ui
