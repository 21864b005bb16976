#pragma once
#include "bench/Options.h"

#include <QString>

// In a child (--wait-child): the window runs sql on database, or Ctrl+End on
// its result with toEnd, and 取消 is pressed once the wait box shows.
int waitChild(char **argv, const QString &database, const QString &sql, bool toEnd);
// orderquery_bench --wait: the wait box's figures.
int runWaitBench(int argc, char **argv, const Options &options);
