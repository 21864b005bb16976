#pragma once
#include <QString>
#include <QStringList>

#include <optional>

// What the command line asks for, read by GNU conventions: --help and
// --version print and end the program with status 0, an unknown option or a
// second argument prints the usage on stderr and ends it with status 2, and
// "--" ends the options, so a file whose name starts with '-' can be given.
// Qt's own options (-platform, -style …) are taken out for the application
// object, with their values; an option is one word after one dash or two.
struct CommandLine {
    // The one argument: an SQLite file, or a PostgreSQL URI or keyword string.
    std::optional<QString> database;
    // Qt's options as the application object reads them, each "-name" and its value.
    QStringList qtArguments;
    // Set when the program ends at once: `message` goes to stdout for status 0,
    // to stderr otherwise.
    std::optional<int> exitStatus;
    QString message;
    // -r, --read-only: nothing of the database changes through the program.
    bool readOnly = false;
};

// The usage line, as --help, the man page and the README give it.
QString usageLine();

// `arguments` as the program got them, its own path first; `defaultDatabase`
// is named in the help as what opens without an argument.
CommandLine parseCommandLine(const QStringList &arguments, const QString &defaultDatabase);
