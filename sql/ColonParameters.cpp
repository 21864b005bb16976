#include "sql/ColonParameters.h"

namespace sql {
namespace {

bool isQuote(char c) { return c == '\'' || c == '"' || c == '`'; }

// Characters that end a parameter name when met outside a literal.
bool endsName(char c)
{
    return c == '\n' || c == '\r' || c == ' ' || c == ')' || c == ',' || c == ';';
}

} // namespace

ColonParameters replaceColonParameters(std::string_view sqlText)
{
    ColonParameters result;
    result.text.reserve(sqlText.size());
    // One flag for all three quote characters: "it's" flips it just as a
    // real string literal does, so a stray quote hides the colons after it.
    bool inLiteral = false;
    std::size_t i = 0;
    while (i < sqlText.size()) {
        const char c = sqlText[i];
        if (isQuote(c))
            inLiteral = !inLiteral;
        if (c != ':' || inLiteral) {
            result.text += c;
            ++i;
            continue;
        }
        if (i + 1 < sqlText.size() && sqlText[i + 1] == ':') {
            result.text += ':';
            i += 2;
            continue;
        }
        // A parameter: the name may be empty (a colon before a terminator or
        // at the very end), and quotes inside it flip the flag as anywhere.
        ++i;
        while (i < sqlText.size()) {
            const char n = sqlText[i];
            if (isQuote(n))
                inLiteral = !inLiteral;
            else if (!inLiteral && endsName(n))
                break;
            ++i;
        }
        result.text += '?';
        ++result.parameterCount;
    }
    return result;
}

} // namespace sql
