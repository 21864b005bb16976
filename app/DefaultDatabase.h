#pragma once
#include <QString>

// The database opened when the command line names none.
//
// An installed program has its sample script at ../share/orderquery/order.sql
// from its executable's folder. It opens ORDER.db in the user's data folder,
// `dataHome`/orderquery, made from that script when missing and never
// replaced. A program without the script there runs from its build folder and
// opens ORDER.db beside the executable, which the build makes.
struct DefaultDatabase {
    QString path;
    // Why the file could not be made from the script; empty when it is there.
    QString failure;
};

DefaultDatabase defaultDatabase(const QString &executableDir, const QString &dataHome);

// The same file's path alone: nothing is made.
QString defaultDatabasePath(const QString &executableDir, const QString &dataHome);

// The editor's history, history.db in the user's data folder, whichever
// database is opened.
QString historyPath(const QString &dataHome);
