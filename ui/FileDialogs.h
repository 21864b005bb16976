#pragma once

class QFileDialog;

namespace ui {

// Where the dialog is Qt's own rather than the desktop's, it speaks the
// program's language throughout whatever the user's locale: its columns'
// titles, a folder's type, sizes and dates in Traditional Chinese (Qt's
// translations have no word for a folder, and its dates follow the system's
// locale), the columns wide enough for them.
void speakChinese(QFileDialog &dialog);

} // namespace ui
