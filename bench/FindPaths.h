#pragma once
#include "bench/Options.h"

// orderquery_bench --find: find in the result (F3) through the whole of a
// large result, against the engine's instr scan of the same columns.
int runFindBench(int argc, char **argv, const Options &options);
