#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace data {

// A byte range of a text.
struct TextSpan {
    std::size_t begin = 0;
    std::size_t length = 0;
};

// Where a PostgreSQL connection string holds a password, as written: a URI's
// user information (up to the last '@' of its authority, so that a password
// with an unencoded '@' or '/' is covered whole) and its password parameter,
// a keyword string's password value (quotes included; to the end when the
// rest cannot be read).
std::vector<TextSpan> passwordSpans(std::string_view conninfo);

// The connection string with its passwords, as written, taken out with their
// keywords (a URI's ":password", its "password=…" parameter, a keyword
// string's "password = …"): what names the database where it is kept.
std::string conninfoWithoutPasswords(std::string_view conninfo);

// The text with every occurrence of secret replaced; a secret left in a
// message does not get out.
std::string withoutSecret(std::string text, std::string_view secret);

// The message with the connection string's passwords taken out, as written
// and as libpq reads them.
std::string withoutPasswords(std::string message, const std::string &conninfo);

// Why the connection string cannot be used, in words that repeat none of it
// (libpq's own messages quote the string, password and all); empty when the
// string is well formed.
std::string conninfoProblem(const std::string &conninfo);

} // namespace data
