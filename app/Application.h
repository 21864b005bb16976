#pragma once
#include <QApplication>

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

// Builds and shows the window, runs the message loop; returns the exit code.
int runOrderQuery(Application &app);
