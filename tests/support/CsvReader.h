/*
 * Turns the bytes of a CSV file into rows of cells in one pass over the decoded text, with a flag
 * for being inside quotes.
 */
#pragma once
#include <QByteArray>
#include <QList>
#include <QStringDecoder>
#include <QStringList>

// What a spreadsheet makes of the file: its byte-order mark taken off, then
// RFC 4180's quoting undone.
inline QList<QStringList> readCsv(const QByteArray &file)
{
    const QByteArray bom("\xEF\xBB\xBF");
    // A file without the mark gives no rows, so a test comparing rows notices that it is absent.
    if (!file.startsWith(bom))
        return {};
    // The flag keeps a second mark as a character, so it would show up in the first cell.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString text = utf8(file.mid(bom.size()));
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes "" stands for one quote: "a""b" gives a"b.
            if (c == '"' && i + 1 < text.size() && text.at(i + 1) == '"')
                cell += text.at(++i);
            else if (c == '"')
                quoted = false;
            else
                cell += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row << cell;
            // Only \r\n outside quotes ends a row; a lone \r or \n stays in the cell.
            cell.clear();
        } else if (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n') {
            ++i;
            row << cell;
            cell.clear();
            rows << row;
            row.clear();
        } else {
            cell += c;
        }
    }
    return rows;
}
