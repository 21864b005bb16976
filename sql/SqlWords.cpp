#include "sql/SqlWords.h"

namespace sql {

namespace {

bool isWordByte(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c >= 0x80; // any byte of a UTF-8 sequence belongs to a word
}

// The index just past a text closed by `close`, where a doubled close is
// part of the text; the end when it is not closed. With backslashes on
// (PostgreSQL's E'…'), a backslash escapes the next byte.
std::size_t skipQuoted(std::string_view s, std::size_t from, char close, bool backslashes)
{
    for (std::size_t i = from; i < s.size(); ++i) {
        if (backslashes && s[i] == '\\') {
            ++i;
            continue;
        }
        if (s[i] == close) {
            if (i + 1 < s.size() && s[i + 1] == close && close != ']') {
                ++i;
                continue;
            }
            return i + 1;
        }
    }
    return s.size();
}

// A dollar quote's opening tag ($$ or $name$) at i, or 0 when there is none.
std::size_t dollarTagLength(std::string_view s, std::size_t i)
{
    std::size_t j = i + 1;
    while (j < s.size() && s[j] != '$') {
        const auto c = static_cast<unsigned char>(s[j]);
        if (!(isWordByte(c) && c != '$') || (j == i + 1 && c >= '0' && c <= '9'))
            return 0;
        ++j;
    }
    return j < s.size() ? j - i + 1 : 0;
}

} // namespace

bool sameWord(std::string_view word, std::string_view keyword)
{
    if (word.size() != keyword.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c != keyword[i])
            return false;
    }
    return true;
}

std::string_view firstWord(std::string_view sqlText)
{
    std::string_view first;
    forEachWord(sqlText, [&](std::string_view word) {
        first = word;
        return false;
    });
    return first;
}

void forEachWord(std::string_view s, const std::function<bool(std::string_view word)> &visit)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\'' || c == '"' || c == '`') {
            const bool escaped = c == '\'' && i > 0 && (s[i - 1] == 'E' || s[i - 1] == 'e') &&
                                 (i < 2 || !isWordByte(static_cast<unsigned char>(s[i - 2])));
            i = skipQuoted(s, i + 1, c, escaped);
        } else if (c == '[') {
            i = skipQuoted(s, i + 1, ']', false);
        } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            const std::size_t end = s.find('\n', i);
            i = end == std::string_view::npos ? s.size() : end + 1;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            const std::size_t end = s.find("*/", i + 2);
            i = end == std::string_view::npos ? s.size() : end + 2;
        } else if (c == '$' && dollarTagLength(s, i) > 0) {
            const std::size_t tag = dollarTagLength(s, i);
            const std::size_t end = s.find(s.substr(i, tag), i + tag);
            i = end == std::string_view::npos ? s.size() : end + tag;
        } else if (isWordByte(static_cast<unsigned char>(c))) {
            const std::size_t start = i;
            while (i < s.size() && isWordByte(static_cast<unsigned char>(s[i])))
                ++i;
            if (!visit(s.substr(start, i - start)))
                return;
        } else {
            ++i;
        }
    }
}

} // namespace sql
