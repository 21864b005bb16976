#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

namespace sql {

// Where a statement stands in a text, [begin, end) in code units: from its
// first token to its last, without the blanks and comments around it and
// without the ';' that ends it.
struct StatementSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool empty() const { return begin == end; }
    bool operator==(const StatementSpan &) const = default;
};

// The statements of a text, split at each ';' outside quotes, comments and
// dollar quotes (sql/SqlLexer) and outside the body of a trigger (CREATE
// TRIGGER … BEGIN … END) or of a function's BEGIN ATOMIC … END. Statements of
// nothing but blanks and comments are left out. Linear in the text.
template <typename Char>
std::vector<StatementSpan> statements(std::basic_string_view<Char> text);

// The statement at the caret (a code unit index, 0 to the text's size): the
// one whose stretch holds it, a statement's stretch running from just after
// the ';' before it up to and including its own, so that a caret just after
// a ';' is in the statement that it ends. Where that stretch holds nothing
// but blanks and comments, the nearest statement before it, else after it;
// an empty span when the text has none.
template <typename Char>
StatementSpan statementAt(std::basic_string_view<Char> text, std::size_t caret);

} // namespace sql
