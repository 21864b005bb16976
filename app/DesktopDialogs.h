#pragma once
#include <QString>
#include <QStringList>

// The file dialog is the desktop's own where a desktop runs one: through its
// XDG portal, which Qt reaches with its portal platform theme. Elsewhere, and
// when the user named a theme (QT_QPA_PLATFORMTHEME), Qt decides as it would.
// Called before the application object, which loads the theme.
void chooseDesktopFileDialogs();

// Whether a desktop session (`desktop`, as XDG_CURRENT_DESKTOP names it) has
// a portal with a file chooser, by what the data folders hold: the portal's
// D-Bus service and a backend that implements the file chooser.
bool desktopHasFileChooser(const QString &desktop, const QStringList &dataFolders);
