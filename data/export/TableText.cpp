/*
 * Builds delimited text and an HTML table from rows of cell texts, by two routes. The whole-block
 * functions run through one joining loop, while ClipboardText grows both of its texts at once as
 * cells arrive and uses flags to know where a row starts. Both routes share the quoting helper and
 * the set of tab specials, which keeps their tab-separated texts alike. A row's cells must be
 * followed by endRow before the next row begins.
 */
#include "data/export/TableText.h"

namespace data::tabletext {

namespace {

// The specials must include the double quote, as quotes are doubled only in a cell found to hold a
// special: a"b becomes "a""b".
void appendQuotedIfHolds(QString &text, const QString &cell, QStringView specials)
{
    bool special = false;
    for (const QChar c : cell)
        if (specials.contains(c)) {
            special = true;
            break;
        }
    if (!special) {
        text += cell;
        return;
    }
    QString quoted = cell;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    text += QLatin1Char('"');
    text += quoted;
    text += QLatin1Char('"');
}

constexpr QStringView kTabSpecials = u"\t\r\n\"";

QString joined(const Rows &rows, QStringView specials, QChar separator, QStringView rowEnd, bool endLastRow)
{
    QString text;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringList &row = rows.at(r);
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c > 0)
                text += separator;
            appendQuotedIfHolds(text, row.at(c), specials);
        }
        // Rows a and b give a, break, b without endLastRow, and one more break with it. A row of
        // no cells still gets its break.
        if (endLastRow || r + 1 < rows.size())
            text += rowEnd;
    }
    return text;
}

} // namespace

QString tabSeparated(const Rows &rows)
{
    return joined(rows, kTabSpecials, QLatin1Char('\t'), u"\n", false);
}

QString commaSeparated(const Rows &rows)
{
    return joined(rows, u",\r\n\"", QLatin1Char(','), u"\r\n", true);
}

QString htmlTable(const Rows &rows, bool firstRowIsTitles)
{
    ClipboardText text(firstRowIsTitles);
    for (const QStringList &row : rows) {
        for (const QString &cell : row)
            text.addCell(cell);
        text.endRow();
    }
    return text.html();
}

ClipboardText::ClipboardText(bool firstRowIsTitles)
    : html_(QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><table>")), titles_(firstRowIsTitles)
{
}

void ClipboardText::addCell(const QString &text)
{
    if (!rowBegun_) {
        // The break is written ahead of a row rather than after it, so none trails the last one.
        if (anyRow_)
            tabSeparated_ += QLatin1Char('\n');
        html_ += QLatin1String("<tr>");
        rowBegun_ = anyRow_ = true;
    } else {
        tabSeparated_ += QLatin1Char('\t');
    }
    appendQuotedIfHolds(tabSeparated_, text, kTabSpecials);
    // Escaping comes first, or the < of each <br> would be escaped too. CR LF is replaced before
    // the single characters, or it would give two breaks.
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    escaped.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    escaped.replace(QLatin1Char('\r'), QLatin1String("<br>"));
    html_ += titles_ ? QLatin1String("<th>") : QLatin1String("<td>");
    html_ += escaped;
    html_ += titles_ ? QLatin1String("</th>") : QLatin1String("</td>");
}

void ClipboardText::endRow()
{
    // Opened here because no addCell did it: rows a, none, b give a, two breaks, b, as the joining
    // loop does.
    if (!rowBegun_) { // a row of no cells
        if (anyRow_)
            tabSeparated_ += QLatin1Char('\n');
        html_ += QLatin1String("<tr>");
        anyRow_ = true;
    }
    html_ += QLatin1String("</tr>");
    // Titles end with the first row, even one of no cells.
    rowBegun_ = titles_ = false;
}

// The closing tags go on a copy, so cells can still be added afterwards.
QString ClipboardText::html() const { return html_ + QLatin1String("</table></body></html>"); }

QByteArray csvFileBytes(const Rows &rows)
{
    return QByteArrayLiteral("\xEF\xBB\xBF") + commaSeparated(rows).toUtf8();
}

} // namespace data::tabletext
