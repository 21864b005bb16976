#include "app/CommandLineSecrets.h"

#include "data/engines/ConninfoSecrets.h"
#include "data/engines/PgBackend.h"

#include <cstring>
#include <list>
#include <string>

namespace {

// The connection string an argument holds: the whole of it, or the value of
// an option written "--name=value".
const char *conninfoIn(const char *argument)
{
    if (data::isPostgresConninfo(argument))
        return argument;
    if (argument[0] == '-')
        if (const char *eq = std::strchr(argument, '='); eq && data::isPostgresConninfo(eq + 1))
            return eq + 1;
    return nullptr;
}

} // namespace

void hideCommandLinePasswords(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        char *conninfo = const_cast<char *>(conninfoIn(argv[i]));
        if (!conninfo)
            continue;
        const auto spans = data::passwordSpans(conninfo);
        if (spans.empty())
            continue;
        // Kept for the program's life, as argv is.
        static std::list<std::string> copies;
        argv[i] = copies.emplace_back(argv[i]).data();
        for (const data::TextSpan &span : spans)
            std::memset(conninfo + span.begin, 'x', span.length);
    }
}
