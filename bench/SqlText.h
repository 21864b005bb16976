#pragma once
#include <QString>

#include <cstddef>
#include <string>
#include <vector>

// A large SQL text of a given shape through the window, step by step.
struct SqlTextShape {
    const char *id;
    const char *label;
    bool runs; // false: the program refuses it
};
const std::vector<SqlTextShape> &sqlTextShapes();

// About bytes long in UTF-8.
QString sqlText(const std::string &shape, std::size_t bytes);

struct SqlTextTimes {
    double setMs = 0;       // Memo::setText, painted
    double pasteMs = 0;     // pasted over the selected text, painted
    double keyMs = 0;       // one key typed at the end, painted
    double textMs = 0;      // Memo::text
    double colonMs = 0;     // the colon-parameter rewriting
    double tableNameMs = 0; // the table-name rule
    double runMs = 0;       // the Query button: prepared, run or refused, painted
    bool opened = false;
    std::string box; // what the box said, if one came up
};

SqlTextTimes runSqlText(const std::string &database, const std::string &shape, std::size_t bytes, int argc,
                        char **argv);
std::string format(const SqlTextTimes &t);
SqlTextTimes parseSqlText(const std::string &line);
