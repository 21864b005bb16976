#pragma once
#include "data/Backend.h"

struct sqlite3;

namespace data {

class SqliteBackend : public Backend {
public:
    explicit SqliteBackend(std::string path);
    ~SqliteBackend() override;

    void open() override;
    void close() override;
    bool isOpen() const override { return db_ != nullptr; }
    std::string commandText(std::string_view sqlText) const override;
    Execution execute(const std::string &commandText) override;

    sqlite3 *handle() const { return db_; }

private:
    std::string path_;
    sqlite3 *db_ = nullptr;
    bool walMode_ = false;
};

} // namespace data
