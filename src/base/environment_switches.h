// The engine's environment switches, read once at start-up.
//
// `readEnvironmentSwitches` (environment_switches.cpp) is the only place in the
// engine that reads the environment. The entry point calls it once and passes
// the struct down to whoever needs a switch; tests build the struct directly.
// A flag is true when its variable is present, whatever its value (empty too).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace base {

struct EnvironmentSwitches {
    // Model reader
    bool oldSyntax = false;  // ORVELT_OLD_SYNTAX: documents use the old model syntax
    // Model compiler and bytecode machine
    bool compileOnly = false;             // ORVELT_COMPILE_ONLY: write the compile-only dump and end
    bool debugVm = false;                 // ORVELT_DEBUG_VM: write the bytecode debugging output
    bool forceFullPriorityOrder = false;  // ORVELT_FORCE_FULL_PRIORITY_ORDER
    bool disableOptimiser = false;        // ORVELT_DISABLE_OPTIMISER: no constant folding
    // Exploration and query checking
    bool disableSweepline = false;  // ORVELT_DISABLE_SWEEPLINE
    bool disableSymmetry = false;   // ORVELT_DISABLE_SYMMETRY
    bool dumpState = false;         // ORVELT_DUMP_STATE
    // Command server
    bool progressEveryStep = false;  // ORVELT_PROGRESS_EVERY_STEP: a progress record at every step (tests)
    // Distance analysis
    int32_t distEdge = 3;                // ORVELT_DIST_EDGE
    int32_t distProc = 1;                // ORVELT_DIST_PROC
    int32_t distProcL = 0;               // ORVELT_DIST_PROCL
    int32_t distProcE = 0;               // ORVELT_DIST_PROCE
    bool distClocks = false;             // ORVELT_DIST_CLOCKS
    std::optional<std::string> distMap;  // ORVELT_DIST_MAP: path of the distance graph
    int32_t distCost = 0;                // ORVELT_DIST_COST
    int32_t distExtraCost = 1;           // ORVELT_DIST_XCOST
};

// Reads every switch from the process environment. A numeric switch whose
// value lies outside 32 bits throws `std::invalid_argument` with the message
// the entry point writes to standard error before it ends with status 1.
EnvironmentSwitches readEnvironmentSwitches();

}  // namespace base
