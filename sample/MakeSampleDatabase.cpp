// Makes the sample order database from its SQL script, only when the
// database file does not exist yet: the user's data is never overwritten.
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::cerr << "usage: " << argv[0] << " script.sql database.db\n";
        return 2;
    }
    const std::filesystem::path script = argv[1];
    const std::filesystem::path target = argv[2];
    if (std::filesystem::exists(target))
        return 0;

    std::ifstream in(script);
    if (!in) {
        std::cerr << "cannot read " << script << "\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();

    // Built aside and moved into place, so a failure leaves no half-made file.
    const std::filesystem::path partial = target.string() + ".partial";
    std::filesystem::remove(partial);
    sqlite3 *db = nullptr;
    int rc = sqlite3_open(partial.c_str(), &db);
    char *error = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, text.str().c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::cerr << "sample database: " << (error ? error : sqlite3_errmsg(db)) << "\n";
        sqlite3_free(error);
        sqlite3_close(db);
        std::filesystem::remove(partial);
        return 1;
    }
    // Leaving WAL mode's side files behind would tie them to the partial name.
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::filesystem::remove(partial.string() + "-wal");
    std::filesystem::remove(partial.string() + "-shm");
    std::filesystem::rename(partial, target);
    std::cout << "made " << target.string() << "\n";
    return 0;
}
