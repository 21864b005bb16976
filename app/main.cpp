#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/CommandLineSecrets.h"

#include <cstdio>

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine commandLine = parseCommandLine(arguments);
    if (commandLine.exitStatus) {
        std::fputs(commandLine.message.toLocal8Bit().constData(), *commandLine.exitStatus == 0 ? stdout : stderr);
        return *commandLine.exitStatus;
    }
    // The command line is ours alone: Qt's options (-platform, -style …) are not
    // taken from it; its environment variables still apply.
    int qtArgc = 1;
    Application app(qtArgc, argv);
    // The database string is read: a password in it leaves the process's command line.
    hideCommandLinePasswords(argc, argv);
    return runOrderQuery(app, commandLine.database);
}
