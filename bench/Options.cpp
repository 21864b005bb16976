/*
 * Walks the arguments once, left to right, setting a flag for a bare switch and passing the next
 * argument to a setter for an option with a value. It stops at the first argument it cannot use,
 * and what was set before that stays set.
 */
#include "bench/Options.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>

bool parseOptions(int argc, char **argv, Options &o)
{
    // Each setter writes straight into o, so a new option with a value needs one more entry here
    // and no change to the loop.
    const struct {
        const char *name;
        std::function<void(const char *)> set;
    } valued[] = {
        {"--rows", [&](const char *v) { o.rows = std::atol(v); }},
        {"--huge-rows", [&](const char *v) { o.hugeRows = std::atol(v); }},
        {"--rounds", [&](const char *v) { o.rounds = std::atoi(v); }},
        {"--pg", [&](const char *v) { o.pg = v; }},
        {"--shape", [&](const char *v) { o.shape = v; }},
        {"--dir", [&](const char *v) { o.dir = v; }},
        {"--sql-mb", [&](const char *v) { o.sqlMegabytes = std::atof(v); }},
        {"--sql-only", [&](const char *v) { o.sqlOnly = std::atoi(v) != 0; }},
    };
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--wait") == 0 || std::strcmp(argv[i], "--guard") == 0 ||
            std::strcmp(argv[i], "--find") == 0) {
            (argv[i][2] == 'w' ? o.wait : argv[i][2] == 'g' ? o.guard : o.find) = true;
            continue;
        }
        const auto *option = std::find_if(std::begin(valued), std::end(valued),
                                          [&](const auto &v) { return std::strcmp(v.name, argv[i]) == 0; });
        if (option == std::end(valued)) {
            std::fprintf(stderr, "%s: unknown option %s\n", argv[0], argv[i]);
            return false;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "%s: %s wants a value\n", argv[0], argv[i]);
            return false;
        }
        // Steps past the value too, so that the loop does not take it for an option.
        option->set(argv[++i]);
    }
    return true;
}
