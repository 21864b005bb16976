#pragma once
#include <filesystem>
#include <string>

namespace data {

// The sample order database script (sample/order.sql), read from its file and
// written for one engine: its {autokey} and {real} marks become that engine's
// column types. Throws DatabaseError when the file cannot be read.
std::string readSampleScript(const std::filesystem::path &scriptFile, bool postgres);

// Makes the SQLite file `target` by running the script, only when no file is
// there; true when it made it. The file is built aside and linked into place,
// so a failure leaves none and an existing file is never replaced. Throws
// DatabaseError with the engine's or the file system's message.
bool makeSqliteDatabase(const std::string &script, const std::filesystem::path &target);

} // namespace data
