/*
 * Tests the process-wide exact flag of RealClockBounds, its ExactScope guards and the isWhole rule
 * for which bounds count as whole. The first test checks that scopes nest, restore the flag on
 * normal and exceptional exit, and yield to reset(). The second lists values on both sides of the
 * boundary.
 */
#include "runtime/real_clock_bounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

TEST(RealClockBounds, ScopesSwitchOnNestAndRestore) {
    EXPECT_FALSE(RealClockBounds::exact());
    {
        const RealClockBounds::ExactScope off(false);
        EXPECT_FALSE(RealClockBounds::exact());
        const RealClockBounds::ExactScope on;
        EXPECT_TRUE(RealClockBounds::exact());
        {
            const RealClockBounds::ExactScope inner(false);
            EXPECT_TRUE(RealClockBounds::exact()) << "an inner scope that asks for nothing changes nothing";
        }
        EXPECT_TRUE(RealClockBounds::exact());
    }
    EXPECT_FALSE(RealClockBounds::exact());
    // Leaving by an exception must also restore the flag, because the guard's destructor runs
    // during unwinding.
    try {
        const RealClockBounds::ExactScope on;
        throw std::runtime_error("fault");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(RealClockBounds::exact());
    {
        const RealClockBounds::ExactScope on;
        // reset() clears the flag inside a live scope, and that scope's exit does not bring it
        // back.
        RealClockBounds::reset();  // what dropping the model does
        EXPECT_FALSE(RealClockBounds::exact());
    }
    EXPECT_FALSE(RealClockBounds::exact());
}

TEST(RealClockBounds, WholeBoundsAreThoseAZoneTakesAsConstants) {
    const struct {
        double bound;
        bool whole;
    } rows[] = {
        {10.0, true},          {-3.0, true},
        {-0.0, true},          {1073741822.0, true},
        {-1073741822.0, true}, {2.5, false},
        {1e-9, false},         {1073741823.0, false},
        {1e10, false},         {std::numeric_limits<double>::infinity(), false},
        {std::nan(""), false},
    };
    // The rows put the whole/fractional boundary between 1073741822 and 1073741823 in magnitude,
    // on both signs. -0.0 counts as whole; infinity and NaN do not.
    for (const auto& row : rows) EXPECT_EQ(RealClockBounds::isWhole(row.bound), row.whole) << row.bound;
}

}  // namespace
