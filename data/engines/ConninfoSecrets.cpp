/*
 * Finds the passwords in a PostgreSQL connection string, so that the string and messages about it
 * can be shown without them. passwordSpans() locates them in the text as written, by one scanner
 * for URIs and another for keyword strings; conninfoWithoutPasswords() cuts those stretches out,
 * and withoutPasswords() masks their contents in a message. conninfoProblem() checks a string
 * beforehand and answers with fixed texts that quote nothing from it.
 */
#include "data/engines/ConninfoSecrets.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>

namespace data {

namespace {

constexpr auto npos = std::string_view::npos;

const char *const kUnreadable =
    "資料庫連線字串的格式不正確，請檢查引號、空白與 URI 中的 % 編碼（為保護密碼，這裡不列出字串內容）";
const char *const kHostWithAt =
    "資料庫連線字串的格式不正確：主機名稱裡有 @。URI 的帳號或密碼含有 @ 時，請寫成 %40（為保護密碼，這裡不列出字串內容）";
const char *const kPortNotNumber =
    "資料庫連線字串的格式不正確：連接埠不是數字。URI 的密碼含有 / 時，請寫成 %2F（為保護密碼，這裡不列出字串內容）";

// The offset just after the scheme, or npos for a string that is to be read as keywords.
std::size_t uriStart(std::string_view s)
{
    for (std::string_view scheme : {"postgresql://", "postgres://"})
        if (s.substr(0, scheme.size()) == scheme)
            return scheme.size();
    return npos;
}

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

void uriSpans(std::string_view s, std::size_t start, std::vector<TextSpan> &spans)
{
    // libpq ends the user information at the first '@' before any '/'.
    const std::size_t stop = s.find_first_of("@/", start);
    std::size_t infoEnd = npos;
    if (stop != npos && s[stop] == '@') {
        const std::size_t authorityEnd = s.find_first_of("/?", stop);
        infoEnd = s.rfind('@', authorityEnd == npos ? npos : authorityEnd - 1);
    } else if (stop != npos && s.substr(start, stop - start).find('[') == npos) {
        // "u:pa/ss@host/db": a '/' in the password hides the '@' from libpq.
        const std::size_t at = s.find('@', stop + 1);
        if (at != npos && at < s.find_first_of("/?", stop + 1))
            infoEnd = at;
    }
    std::size_t queryFrom = start;
    if (infoEnd != npos) {
        const std::size_t colon = s.find(':', start);
        if (colon < infoEnd)
            spans.push_back({colon + 1, infoEnd - colon - 1});
        // The query is looked for after the user information, so a '?' inside the password doesn't
        // start it.
        queryFrom = infoEnd;
    }
    std::size_t at = s.find('?', queryFrom);
    while (at != npos) {
        const std::size_t begin = at + 1;
        const std::size_t end = std::min(s.find('&', begin), s.size());
        const std::string_view parameter = s.substr(begin, end - begin);
        const std::size_t eq = parameter.find('=');
        if (eq != npos && parameter.substr(0, eq) == "password")
            spans.push_back({begin + eq + 1, end - begin - eq - 1});
        at = end < s.size() ? end : npos;
    }
}

// Words "keyword = value" as libpq reads them: a value is quoted ('…', with
// backslash escapes) or runs to the next blank.
void keywordSpans(std::string_view s, std::vector<TextSpan> &spans)
{
    std::size_t i = 0;
    const auto skipBlanks = [&] {
        while (i < s.size() && isSpace(s[i]))
            ++i;
    };
    // A word without '=' may be the rest of a password with an unquoted blank, so the last
    // password found is stretched to the end. In "password=my secret" the span {9, 2} becomes {9,
    // 9}.
    const auto unreadable = [&] {
        if (!spans.empty())
            spans.back().length = s.size() - spans.back().begin;
    };
    for (skipBlanks(); i < s.size(); skipBlanks()) {
        const std::size_t keyBegin = i;
        while (i < s.size() && s[i] != '=' && !isSpace(s[i]))
            ++i;
        const std::string_view keyword = s.substr(keyBegin, i - keyBegin);
        skipBlanks();
        if (i >= s.size() || s[i] != '=')
            return unreadable();
        ++i;
        skipBlanks();
        const std::size_t valueBegin = i;
        if (i < s.size() && s[i] == '\'') {
            for (++i; i < s.size() && s[i] != '\''; ++i)
                if (s[i] == '\\' && i + 1 < s.size())
                    ++i;
            if (i < s.size())
                ++i;
        } else {
            // A backslash takes the next character with it, so an escaped blank doesn't end the
            // value.
            for (; i < s.size() && !isSpace(s[i]); ++i)
                if (s[i] == '\\' && i + 1 < s.size())
                    ++i;
        }
        // The span covers the value as written, quotes and backslashes included.
        if (keyword == "password")
            spans.push_back({valueBegin, i - valueBegin});
    }
}

} // namespace

std::vector<TextSpan> passwordSpans(std::string_view conninfo)
{
    std::vector<TextSpan> spans;
    if (const std::size_t start = uriStart(conninfo); start != npos)
        uriSpans(conninfo, start, spans);
    else
        keywordSpans(conninfo, spans);
    return spans;
}

namespace {

// The stretch to cut for a password span: the span with what introduces it.
TextSpan cutFor(std::string_view s, const TextSpan &span)
{
    // Walks back from the value over blanks and '=' to the keyword, since keyword strings allow
    // "password = x".
    const std::size_t end = span.begin + span.length;
    std::size_t k = span.begin;
    while (k > 0 && isSpace(s[k - 1]))
        --k;
    if (k > 0 && s[k - 1] == ':') // a URI's user information
        return {k - 1, end - (k - 1)};
    if (k == 0 || s[k - 1] != '=')
        return span;
    --k;
    while (k > 0 && isSpace(s[k - 1]))
        --k;
    constexpr std::string_view keyword = "password";
    if (k < keyword.size() || s.substr(k - keyword.size(), keyword.size()) != keyword)
        return span;
    k -= keyword.size();
    // One separator must stay between the neighbours: "?password=x&a=b" becomes "?a=b", and
    // "?a=b&password=x" becomes "?a=b".
    if (k > 0 && (s[k - 1] == '?' || s[k - 1] == '&')) { // a URI's parameter, and one '&' beside it
        if (end < s.size() && s[end] == '&')
            return {k, end + 1 - k};
        return {k - 1, end - (k - 1)};
    }
    // "host=h password=x dbname=d" becomes "host=h dbname=d"; with the password first, the blanks
    // after it go instead, so none is left in front.
    std::size_t from = k; // a keyword string's, and the blanks before it (after it, when first)
    while (from > 0 && isSpace(s[from - 1]))
        --from;
    std::size_t to = end;
    if (from == 0)
        while (to < s.size() && isSpace(s[to]))
            ++to;
    return {from, to - from};
}

} // namespace

std::string conninfoWithoutPasswords(std::string_view conninfo)
{
    std::string name(conninfo);
    const std::vector<TextSpan> spans = passwordSpans(conninfo);
    // From the last span to the first, so that an erasure doesn't shift the positions still to be
    // cut.
    for (auto span = spans.rbegin(); span != spans.rend(); ++span) {
        const TextSpan cut = cutFor(conninfo, *span);
        name.erase(cut.begin, cut.length);
    }
    return name;
}

std::string withoutSecret(std::string text, std::string_view secret)
{
    // An empty text would be found at every position.
    if (secret.empty())
        return text;
    // The search goes on behind the three asterisks, or a secret such as "*" would be found in its
    // own mask without end.
    for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
        text.replace(at, secret.size(), "***");
    return text;
}

std::string withoutPasswords(std::string message, const std::string &conninfo)
{
    // A message may quote the password as written or as libpq decoded it, such as "p%40ss" and
    // "p@ss", so both forms are collected. When libpq can't parse the string, the written forms
    // still serve.
    std::vector<std::string> secrets;
    for (const TextSpan &span : passwordSpans(conninfo))
        secrets.push_back(conninfo.substr(span.begin, span.length));
    if (PQconninfoOption *options = PQconninfoParse(conninfo.c_str(), nullptr)) {
        for (const PQconninfoOption *o = options; o->keyword; ++o)
            if (o->val && std::string_view(o->keyword) == "password")
                secrets.emplace_back(o->val);
        PQconninfoFree(options);
    }
    // The longest first: a shorter one may be part of it.
    std::sort(secrets.begin(), secrets.end(), [](const auto &a, const auto &b) { return a.size() > b.size(); });
    for (const std::string &secret : secrets)
        message = withoutSecret(std::move(message), secret);
    return message;
}

std::string conninfoProblem(const std::string &conninfo)
{
    char *error = nullptr;
    PQconninfoOption *options = PQconninfoParse(conninfo.c_str(), &error);
    if (!options) {
        // The text from libpq may quote parts of the string, so it is freed unread and a fixed
        // message returned.
        PQfreemem(error);
        return kUnreadable;
    }
    std::string problem;
    // The array ends at an option without a keyword; the loop also stops at the first problem. An
    // empty result means none was found.
    for (const PQconninfoOption *o = options; o->keyword && problem.empty(); ++o) {
        if (!o->val)
            continue;
        const std::string_view keyword = o->keyword, value = o->val;
        // A misread URI puts the rest of a password into the host or the
        // port, and libpq quotes both when it refuses them.
        if ((keyword == "host" || keyword == "hostaddr") && value.find('@') != npos)
            problem = kHostWithAt;
        if (keyword == "port" && !std::all_of(value.begin(), value.end(), [](char c) {
                return c == ',' || std::isdigit(static_cast<unsigned char>(c));
            }))
            problem = kPortNotNumber;
    }
    PQconninfoFree(options);
    return problem;
}

} // namespace data
