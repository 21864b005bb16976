#pragma once
#include <cstddef>

// The numbers by which the grid stays responsive over results of millions of
// rows, in one place: docs/huge-results.md says what each mechanism is for
// and what the bench measured.
namespace data::huge {

// Rows a view's fetchMore reads at a time: a screen and more, at once.
inline constexpr std::size_t kFetchRows = 2048;

// Reading to the end, the data source tells the views of the rows read at
// most every kAnnounceMs, and then kMostRowsAnnounced at a time, a turn of
// the event loop each: every announcement costs a view work in proportion to
// all its rows.
inline constexpr int kAnnounceMs = 100;
inline constexpr int kMostRowsAnnounced = 1 << 16;
// The rows before the last rows read ahead (Ctrl+End), which the user waits
// on: as many pieces a turn as fit in kLastRowsTurnMs (a view takes some
// 30 ns a row, and next to nothing for rows past its range), well within
// the 20 ms a pause may last.
inline constexpr int kLastRowsTurnMs = 8;

// Ctrl+End reads the last rows first (on SQLite) only with at least this
// many rows before them still to read: fewer come within some 30 ms of
// plain rows, and counting first, which reads every leaf of the table, would
// cost the whole read more than the last row gains (long rows a leaf each).
inline constexpr std::size_t kFewestRowsBeforeLast = 1 << 17;

// The grid's row range: the views hold at most kRangeRows rows, and the range
// moves once the top row shown comes within a kRangeMarginPart-th of its edge.
inline constexpr int kRangeRows = 1 << 19;
inline constexpr int kRangeMarginPart = 4;

} // namespace data::huge
