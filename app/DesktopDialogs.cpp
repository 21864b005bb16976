/*
 * Decides, before Qt loads a platform theme, whether to name the portal theme in the environment.
 * It does so when the user chose none, the theme's plugin is installed, a session bus is known and
 * the data folders show a portal with a file chooser. When one of these fails the environment
 * stays as it was.
 */
#include "app/DesktopDialogs.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QStandardPaths>

bool desktopHasFileChooser(const QString &desktop, const QStringList &dataFolders)
{
    if (desktop.isEmpty())
        return false;
    // The service and the backend may lie in different data folders, so each is remembered over
    // the whole search.
    bool service = false;
    bool chooser = false;
    for (const QString &folder : dataFolders) {
        const QDir data(folder);
        service = service || QFile::exists(data.filePath(QStringLiteral("dbus-1/services/org.freedesktop.portal.Desktop.service")));
        const QDir portals(data.filePath(QStringLiteral("xdg-desktop-portal/portals")));
        for (const QString &name : portals.entryList({QStringLiteral("*.portal")}, QDir::Files)) {
            QFile backend(portals.filePath(name));
            if (!backend.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            // A desktop-entry style file: Interfaces=a;b;c
            while (!backend.atEnd()) {
                const QString line = QString::fromUtf8(backend.readLine()).trimmed();
                // 11 is the length of "Interfaces="; the rest is compared name by name, so a
                // longer name that contains this one does not count.
                if (line.startsWith(QLatin1String("Interfaces=")) &&
                    line.mid(11).split(u';').contains(QLatin1String("org.freedesktop.impl.portal.FileChooser")))
                    chooser = true;
            }
        }
    }
    return service && chooser;
}

void chooseDesktopFileDialogs()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORMTHEME"))
        return;
    const QString theme =
        QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath)).filePath(QStringLiteral("platformthemes/libqxdgdesktopportal.so"));
    if (!QFile::exists(theme))
        return;
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
        !desktopHasFileChooser(desktop, QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)))
        return;
    qputenv("QT_QPA_PLATFORMTHEME", "xdgdesktopportal");
}
