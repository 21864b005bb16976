#pragma once
#include <QString>
#include <QTemporaryDir>

#include <string>

// A throwaway SQLite database file in its own temporary folder.
class TestDatabase {
public:
    // Runs the script on a new file; the default is a small order database.
    explicit TestDatabase(const std::string &script = orderScript(), bool wal = true);

    QString path() const { return path_; }
    // Runs SQL on a connection of its own, as another program would.
    void exec(const std::string &sql) const;
    // The first column of the first row of a query, as text ("NULL" for null).
    QString scalar(const std::string &sql) const;

    static std::string orderScript();

private:
    QTemporaryDir dir_;
    QString path_;
};
