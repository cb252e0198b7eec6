/*
 * Holds the process-wide exactness flag and raises CannotEvaluateExpression for a real clock bound
 * a zone cannot take, spelling the constraint out with clock names and the bound's shortest
 * round-trip text.
 */
#include "runtime/real_clock_bounds.h"

#include "dbm/bound.h"
#include "runtime/runtime_errors.h"
#include "runtime/system.h"
#include "runtime/variable.h"

#include <charconv>
#include <cmath>
#include <string>

bool RealClockBounds::exact_ = false;

namespace {

std::string clockText(const System* system, int32_t clock) {
    // Clocks from 1 up to the clock count plus the extra clocks get their names; clock 0, any
    // other index or a null system prints as '#' and the number.
    if (system != nullptr && clock > 0 && clock < system->getClockCount() + system->getExtraClockCount()) {
        return system->getClockVariable(clock)->getName();
    }
    return "#" + std::to_string(clock);
}

// The shortest text that reads back as the same double, or "a real
// expression" for a bound not known here.
std::string boundText(std::optional<double> bound, bool negated) {
    if (!bound) return "a real expression";
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, negated ? -*bound : *bound).ptr;
    return std::string(text, end);
}

// "x <= 2.5", "x > 1.5" (for 0 - x < -1.5), "x - y < 0.5".
std::string constraintText(const System* system, int32_t i, int32_t j, std::optional<double> bound, bool strict) {
    // With only j the difference 0 - x_j is shown as a bound on x_j, so the relation flips and the
    // bound is negated: 0 - x < -1.5 reads x > 1.5.
    if (i == 0 && j != 0) return clockText(system, j) + (strict ? " > " : " >= ") + boundText(bound, true);
    std::string text = clockText(system, i);
    if (j != 0) text += " - " + clockText(system, j);
    return text + (strict ? " < " : " <= ") + boundText(bound, false);
}

}  // namespace

bool RealClockBounds::isWhole(double bound) {
    return std::isfinite(bound) && std::trunc(bound) == bound && bound >= dbm::kMinConstant &&
           bound <= dbm::kMaxConstant;
}

void RealClockBounds::refuse(const System* system, int32_t i, int32_t j, std::optional<double> bound, bool strict) {
    throw CannotEvaluateExpression(
        "SymbolicState: clock constraint with a real bound: " + constraintText(system, i, j, bound, strict), 0,
        kWholeText, clockText(system, i != 0 ? i : j), -1);
}
