/*
 * Recognizes JSON objects and arrays, and lays them out in one pass over the characters.
 * indentedJson does not validate, so it expects text that isJsonDocument has accepted.
 */
#include "ui/valuebox/JsonText.h"

#include <QJsonDocument>
#include <QJsonParseError>

bool isJsonDocument(QStringView text)
{
    // A look at the first character spares most texts the parse and rules out bare values such as
    // 12.
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty() || (trimmed.front() != u'{' && trimmed.front() != u'['))
        return false;
    QJsonParseError error;
    QJsonDocument::fromJson(trimmed.toUtf8(), &error);
    return error.error == QJsonParseError::NoError;
}

namespace {
constexpr int kIndent = 2;

bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
} // namespace

QString indentedJson(QStringView json)
{
    QString out;
    out.reserve(json.size() + json.size() / 4);
    int depth = 0;
    const auto newLine = [&] {
        out += u'\n';
        out += QString(depth * kIndent, u' ');
    };
    const qsizetype n = json.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = json[i];
        if (c == u'"') {
            // A backslash takes the next character with it, so the inner quote in "a\"b" does not
            // end the string. The qMin keeps the copy inside the text if no closing quote comes.
            const qsizetype start = i++;
            while (i < n && json[i] != u'"')
                i += json[i] == u'\\' ? 2 : 1;
            out += json.mid(start, qMin(i, n - 1) - start + 1);
            continue;
        }
        if (isBlank(c))
            continue;
        if (c == u'{' || c == u'[') {
            qsizetype next = i + 1;
            while (next < n && isBlank(json[next]))
                ++next;
            out += c;
            if (next < n && (json[next] == u'}' || json[next] == u']')) {
                out += json[next]; // an empty one stays on its line
                i = next;
                continue;
            }
            ++depth;
            newLine();
        } else if (c == u'}' || c == u']') {
            // The depth drops first, so that the bracket lines up with the line that opened it.
            --depth;
            newLine();
            out += c;
        } else if (c == u',') {
            out += c;
            newLine();
        } else if (c == u':') {
            out += QStringLiteral(": ");
        } else {
            out += c;
        }
    }
    return out;
}
