/*
 * Tracks the earliest instant at which an evaluated expression changes value as time passes,
 * folding switching delays into nextChange.
 */
#include "smc/pcs_decorator.h"

#include <cmath>
#include <limits>

namespace smc {

namespace {

constexpr double kNoChange = std::numeric_limits<double>::infinity();

}  // namespace

// The window's first switch: where it opens (lower, when positive), else where
// it closes (upper), else none (-1).
void PCSDecorator::endEvaluation() {
    double a = -1.0;
    if (window_.lower > 0) {
        a = window_.lower;
    } else if (!std::isinf(window_.upper)) {
        a = window_.upper;
    }
    foldChange(a);
}

void PCSDecorator::foldChange(double a) {
    // A nextChange of 0 or below means none found yet, and any a replaces it; otherwise only a
    // smaller positive a wins. Example: 0, then 3, then 2, then -1 leaves 2.
    if (nextChange <= 0 || (a > 0 && a < nextChange)) nextChange = a;
}

bool PCSDecorator::satisfies(int32_t i, int32_t j, int32_t raw) {
    // Infinity marks that the solver found no switch, so nothing is folded.
    double change = kNoChange;
    const bool now = window_.solveEncoded(i, j, raw, change);
    if (change < kNoChange) foldChange(change);
    return now;
}

bool PCSDecorator::compareClocks(int32_t i, int32_t j, double bound, int32_t relation) {
    double change = kNoChange;
    const bool now = window_.solveComparison(i, j, bound, relation, change);
    if (change < kNoChange) foldChange(change);
    return now;
}

}  // namespace smc
