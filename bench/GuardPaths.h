#pragma once
#include "bench/Options.h"

// orderquery_bench --guard: what the guard of a statement that changes every
// row costs, against the same statement through the engine alone.
int runGuardBench(int argc, char **argv, const Options &options);
