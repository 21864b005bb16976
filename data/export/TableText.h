#pragma once
#include <QList>
#include <QStringList>

// A block of cells as text for other programs: tab-separated and an HTML
// table for the clipboard, CSV for a file. Each row is a list of cell texts;
// a NULL comes as an empty text.
namespace data::tabletext {

using Rows = QList<QStringList>;

// Cells apart by tabs, rows by line breaks, no break after the last. A cell
// holding a tab, a line break or a double quote is put in double quotes,
// each of its quotes doubled, as spreadsheets read it.
QString tabSeparated(const Rows &rows);

// RFC 4180: cells apart by commas, every row ended by CR LF; a cell holding
// a comma, a double quote, CR or LF is quoted as above.
QString commaSeparated(const Rows &rows);

// One <table>; the first row as title cells when asked. Line breaks inside a
// cell become <br>.
QString htmlTable(const Rows &rows, bool firstRowIsTitles);

// What a CSV file holds: UTF-8 with a byte-order mark, so that a spreadsheet
// reads the Chinese right.
QByteArray csvFileBytes(const Rows &rows);

} // namespace data::tabletext
