#pragma once
#include <string>

// The command line of the bench programs, one parser for every mode. A
// figure left at 0 takes the mode's own default.
//
//   orderquery_bench [--wait | --guard | --find] [--rows N] [--huge-rows N] [--rounds R] [--shape NAME]
//                    [--pg CONNINFO] [--dir DIR] [--sql-mb MB] [--sql-only 1]
//   orderquery_sortbench [--rows N] [--rounds R]
struct Options {
    bool wait = false;  // the wait box's figures (WaitPaths.cpp) instead of the shapes
    bool guard = false; // the statement guard's cost (GuardPaths.cpp) instead
    bool find = false;  // find in the result against the engine (FindPaths.cpp) instead
    long rows = 0;
    long hugeRows = 0; // the huge shape's, 10,000,000
    int rounds = 0;
    std::string pg;    // a PostgreSQL connection string: its rows too
    std::string shape; // one shape only
    std::string dir;   // keeps the generated files there for the next run
    double sqlMegabytes = 5;
    bool sqlOnly = false;
};

// False, having said why on stderr, for an unknown option or one without its value.
bool parseOptions(int argc, char **argv, Options &options);
