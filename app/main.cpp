#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/CommandLineSecrets.h"
#include "app/DefaultDatabase.h"
#include "app/DesktopDialogs.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Before the application object, which --help and --version go without.
    const QString executableDir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const CommandLine commandLine = parseCommandLine(
        arguments,
        defaultDatabasePath(executableDir, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
    if (commandLine.exitStatus) {
        std::fputs(commandLine.message.toLocal8Bit().constData(), *commandLine.exitStatus == 0 ? stdout : stderr);
        return *commandLine.exitStatus;
    }
    // Qt sees its own options only: the database stays ours, also one that
    // starts with '-' after "--". Qt keeps the array for the program's life.
    std::vector<QByteArray> qtArguments{QByteArray(argv[0])};
    for (const QString &argument : commandLine.qtArguments)
        qtArguments.push_back(argument.toLocal8Bit());
    std::vector<char *> qtArgv;
    for (QByteArray &argument : qtArguments)
        qtArgv.push_back(argument.data());
    qtArgv.push_back(nullptr);
    int qtArgc = int(qtArguments.size());
    chooseDesktopFileDialogs();
    Application app(qtArgc, qtArgv.data());
    // The database string is read: a password in it leaves the process's command line.
    hideCommandLinePasswords(argc, argv);
    return runOrderQuery(app, commandLine.database, commandLine.readOnly);
}
