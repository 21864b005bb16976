#include "data/export/TableText.h"

namespace data::tabletext {

namespace {

QString quotedIfHolds(const QString &cell, QStringView specials)
{
    bool special = false;
    for (const QChar c : cell)
        if (specials.contains(c)) {
            special = true;
            break;
        }
    if (!special)
        return cell;
    QString quoted = cell;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString joined(const Rows &rows, QStringView specials, QChar separator, QStringView rowEnd, bool endLastRow)
{
    QString text;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringList &row = rows.at(r);
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c > 0)
                text += separator;
            text += quotedIfHolds(row.at(c), specials);
        }
        if (endLastRow || r + 1 < rows.size())
            text += rowEnd;
    }
    return text;
}

} // namespace

QString tabSeparated(const Rows &rows)
{
    return joined(rows, u"\t\r\n\"", QLatin1Char('\t'), u"\n", false);
}

QString commaSeparated(const Rows &rows)
{
    return joined(rows, u",\r\n\"", QLatin1Char(','), u"\r\n", true);
}

QString htmlTable(const Rows &rows, bool firstRowIsTitles)
{
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><table>");
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const bool titles = firstRowIsTitles && r == 0;
        html += QLatin1String("<tr>");
        for (const QString &cell : rows.at(r)) {
            QString escaped = cell.toHtmlEscaped();
            escaped.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
            escaped.replace(QLatin1Char('\n'), QLatin1String("<br>"));
            escaped.replace(QLatin1Char('\r'), QLatin1String("<br>"));
            html += titles ? QLatin1String("<th>") : QLatin1String("<td>");
            html += escaped;
            html += titles ? QLatin1String("</th>") : QLatin1String("</td>");
        }
        html += QLatin1String("</tr>");
    }
    html += QLatin1String("</table></body></html>");
    return html;
}

QByteArray csvFileBytes(const Rows &rows)
{
    return QByteArrayLiteral("\xEF\xBB\xBF") + commaSeparated(rows).toUtf8();
}

} // namespace data::tabletext
