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

// The clipboard's two texts built cell by cell as the rows come, so that a
// copy of millions of rows never holds every cell's text besides them: the
// texts tabSeparated and htmlTable give for the same rows.
class ClipboardText {
public:
    explicit ClipboardText(bool firstRowIsTitles);
    void addCell(const QString &text);
    void endRow();
    const QString &tabSeparated() const { return tabSeparated_; }
    QString html() const; // the table, ended

private:
    QString tabSeparated_;
    QString html_;
    bool titles_;
    bool rowBegun_ = false;
    bool anyRow_ = false;
};

// What a CSV file holds: UTF-8 with a byte-order mark, so that a spreadsheet
// reads the Chinese right.
QByteArray csvFileBytes(const Rows &rows);

} // namespace data::tabletext
