#pragma once
#include <QString>
#include <QStringList>

#include <optional>

// What the command line asks for, read by GNU conventions: --help and
// --version print and end the program with status 0, an unknown option or a
// second argument prints the usage on stderr and ends it with status 2, and
// "--" ends the options, so a file whose name starts with '-' can be given.
struct CommandLine {
    // The one argument: an SQLite file, or a PostgreSQL URI or keyword string.
    std::optional<QString> database;
    // Set when the program ends at once: `message` goes to stdout for status 0,
    // to stderr otherwise.
    std::optional<int> exitStatus;
    QString message;
};

// `arguments` as the program got them, its own path first.
CommandLine parseCommandLine(const QStringList &arguments);
