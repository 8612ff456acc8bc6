#pragma once

#include <QString>

// Where the staged run tree (build/dist) is, for tests, benchmarks and tools: WELO_DIST_DIR when
// set (ctest sets it), else ../dist beside the running executable, as build/bench and
// build/tools sit beside build/dist. Any thread.
class RunTree
{
public:
    // The run tree's root. When it holds no bin folder, says once on standard error where it
    // looked, so that a missing SDK or simulator is not a riddle.
    static QString DistFolder();
    // Its program folder: the client, the simulator and SDK/ live there.
    static QString BinFolder();
};
