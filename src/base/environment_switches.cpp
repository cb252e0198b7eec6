/*
 * Builds EnvironmentSwitches from the process environment in one pass, with no shared state. Flags
 * depend only on whether a variable exists. Numeric switches go through integerOr with the
 * struct's own initializer as fallback, so an absent variable keeps the default. The map path is
 * copied only when its variable is set. A numeric value beyond 32 bits stops the read with
 * std::invalid_argument naming the variable.
 */
#include "base/environment_switches.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace base {
namespace {

bool present(const char* name) { return std::getenv(name) != nullptr; }

// Leading integer of the value as strtol reads it (a text without digits is 0);
// the default when the variable is absent.
int32_t integerOr(const char* name, int32_t fallback) {
    const char* value = std::getenv(name);
    if (value == nullptr) return fallback;
    // strtoll sets errno only on overflow, so a stale ERANGE left by earlier code would otherwise
    // throw for a valid value.
    errno = 0;
    const long long parsed = std::strtoll(value, nullptr, 10);
    // ERANGE covers text beyond the long long range and the bounds catch the rest; e.g.
    // "3000000000" parses but exceeds INT32_MAX and throws.
    if (errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX) {
        throw std::invalid_argument(std::string("Error reading \"") + name + "\" variable");
    }
    return static_cast<int32_t>(parsed);
}

}  // namespace

EnvironmentSwitches readEnvironmentSwitches() {
    EnvironmentSwitches s;
    s.oldSyntax = present("ORVELT_OLD_SYNTAX");
    s.compileOnly = present("ORVELT_COMPILE_ONLY");
    s.debugVm = present("ORVELT_DEBUG_VM");
    s.forceFullPriorityOrder = present("ORVELT_FORCE_FULL_PRIORITY_ORDER");
    s.disableOptimiser = present("ORVELT_DISABLE_OPTIMISER");
    s.disableSweepline = present("ORVELT_DISABLE_SWEEPLINE");
    s.disableSymmetry = present("ORVELT_DISABLE_SYMMETRY");
    s.dumpState = present("ORVELT_DUMP_STATE");
    s.progressEveryStep = present("ORVELT_PROGRESS_EVERY_STEP");
    s.distEdge = integerOr("ORVELT_DIST_EDGE", s.distEdge);
    s.distProc = integerOr("ORVELT_DIST_PROC", s.distProc);
    s.distProcL = integerOr("ORVELT_DIST_PROCL", s.distProcL);
    s.distProcE = integerOr("ORVELT_DIST_PROCE", s.distProcE);
    s.distClocks = present("ORVELT_DIST_CLOCKS");
    if (const char* map = std::getenv("ORVELT_DIST_MAP")) s.distMap = std::string(map);
    s.distCost = integerOr("ORVELT_DIST_COST", s.distCost);
    s.distExtraCost = integerOr("ORVELT_DIST_XCOST", s.distExtraCost);
    return s;
}

}  // namespace base
