#pragma once
#include <QByteArray>
#include <QString>

#include <string_view>

namespace data {

struct CellView;
struct Value;

// A value held outside the store seen as a stored cell; it views the value's
// bytes, so it lives no longer than the value.
CellView viewOf(const Value &value);

// A stored text as a QString, a leading U+FEFF kept: QString::fromUtf8 takes
// it for a byte-order mark and drops it. Bytes that are not UTF-8 become
// U+FFFD, as there.
QString textFromUtf8(std::string_view utf8);

// The shortest text that reads back as the same double, with ".0" added to a
// whole number, so that it reads back as a REAL too: 708.0 is "708.0".
QString realText(double value);
// The same characters, ASCII, into a buffer of kRealChars: their number. A
// search over a million values needs no QString for each.
inline constexpr int kRealChars = 32;
int realChars(double value, char *buffer);

// Bytes as PostgreSQL writes a bytea: "\x" and two lowercase hex digits a byte.
QString blobText(std::string_view bytes);

// The value as a text that reads back as itself: for the cell editor, copies
// and exports. NULL is the empty text.
QString exactText(const CellView &cell);

// exactText() as UTF-8, appended: the same bytes, without a QString of
// each cell, for exports of millions of them.
void appendExactUtf8(const CellView &cell, QByteArray &out);

// Whether exactText(), edited as a line of text and written back, gives the
// value itself: not for a blob, nor for a text that is not valid UTF-8.
bool textHoldsExactly(const CellView &cell);

} // namespace data
