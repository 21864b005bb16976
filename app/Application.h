#pragma once
#include <QApplication>

#include <optional>

// The application object: its title comes from the executable's name, and an
// error that escapes an event handler is shown in the error box instead of
// ending the program.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// The title for an executable path: the file name cut at its first '.', every
// character after the first in lower case.
QString applicationTitleFor(const QString &executablePath);

// Builds and shows the window on the database (the default one when none is
// given), runs the message loop; returns the exit code.
int runOrderQuery(Application &app, const std::optional<QString> &database, bool readOnly = false);
