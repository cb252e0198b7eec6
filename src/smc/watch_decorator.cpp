#include "smc/watch_decorator.h"

#include "runtime/clock_expr.h"
#include "runtime/connectives.h"
#include "runtime/double_clock_expr.h"
#include "runtime/simple_constraint_expr.h"

namespace smc {

bool WatchDecorator::satisfiesDouble(int32_t i, int32_t j, double bound, bool strict) {
    const bool now = CSDecorator::satisfiesDouble(i, j, bound, strict);
    if (eachConstraint_) noteSwitch(i, j, bound, strict, now, firstChange);
    return now;
}

// Without eachConstraint the window's lower end (when positive) also bounds
// the first true instant; firstChange bounds it in either mode.
double WatchDecorator::firstTrue() const {
    if (!eachConstraint_ && lower > 0 && lower < firstChange) return lower;
    return firstChange;
}

// A conjunction is true no earlier than any of its constraints that is false
// now; a part without constraints (compiled code, data) reports its changes
// through firstChange.
bool WatchDecorator::windowBounds(Expression& e) {
    if (e.trivial) return true;
    if (auto* conjunction = dynamic_cast<AndExpr*>(&e)) {
        return windowBounds(*conjunction->getLeft()) && windowBounds(*conjunction->getRight());
    }
    return dynamic_cast<ClockExpr*>(&e) != nullptr || dynamic_cast<SimpleConstraintExpr*>(&e) != nullptr ||
           dynamic_cast<DoubleClockExpr*>(&e) != nullptr;
}

}  // namespace smc
