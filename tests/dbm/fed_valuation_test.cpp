// Valuations and delay windows of federations.
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "fed_support.h"

using namespace fedtest;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

zoneref_t interval(int32_t a, int32_t b) {
    if (b < 0) return zoneOf(2, {loGe(1, a)});
    return zoneOf(2, {loGe(1, a), upLe(1, b)});
}

TEST(FedValuation, PickValuation) {
    double out[2];
    try {
        // An empty federation has no valuation, so pickValuation throws out_of_range.
        fed_t(2).pickValuation(out, nullptr);
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "No clock valuation for empty federations");
    }
    fed_t f = fedOfList(2, {zoneOf(2, {loGt(1, 1), upLt(1, 2)}), interval(5, -1)});
    // The call returns its out pointer. The first zone, 1 < x < 2, gives x = 1.5 and the reference
    // clock 0.
    EXPECT_EQ(f.pickValuation(out, nullptr), out);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], 1.5);
}

TEST(FedValuation, ContainsRealPoint) {
    fed_t f = fedOfList(2, {interval(0, 1), zoneOf(2, {loGt(1, 3)})});
    const double in1[] = {0, 0.5}, in2[] = {0, 3.5}, out1[] = {0, 2}, out2[] = {0, 3};
    EXPECT_TRUE(f.containsRealPoint(in1, 2));
    EXPECT_TRUE(f.containsRealPoint(in2, 2));
    // x = 2 falls in the gap, and x = 3 is shut out by the strict 3 < x.
    EXPECT_FALSE(f.containsRealPoint(out1, 2));
    EXPECT_FALSE(f.containsRealPoint(out2, 2));
    EXPECT_FALSE(fed_t(2).containsRealPoint(in1, 2));
}

TEST(FedValuation, DelayToEnter) {
    const double x1[] = {0, 1};
    double d, e;
    uint8_t s;
    fed_t f = fedOfList(2, {interval(3, -1), zoneOf(2, {loGt(1, 2)})});
    // From x = 1, reaching x > 2 takes just over 1. d is nudged past the strict bound, e holds the
    // exact 1 and s flags the strictness.
    EXPECT_TRUE(f.delayToEnter(x1, 2, &d, &e, &s));
    EXPECT_GT(d, 1.0);
    EXPECT_LT(d, 1.0 + 1e-5);
    EXPECT_EQ(e, 1.0);
    EXPECT_EQ(s, 1);

    // x = 1 already lies in 0..2, so no delay is needed and the bound is not strict.
    EXPECT_TRUE(fedOfList(2, {interval(3, -1), interval(0, 2)}).delayToEnter(x1, 2, &d, &e, &s));
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(e, 0.0);
    EXPECT_EQ(s, 0);

    // With no zone to enter, the result is false, both delays are infinite and the strict flag is
    // set.
    EXPECT_FALSE(fed_t(2).delayToEnter(x1, 2, &d, &e, &s));
    EXPECT_EQ(d, kInf);
    EXPECT_EQ(e, kInf);
    EXPECT_EQ(s, 1);

    zoneref_t unit(1);
    unit.resetToOrigin();
    const double v0[] = {0};
    EXPECT_TRUE(fed_t(unit).delayToEnter(v0, 1, &d, &e, &s));
    EXPECT_EQ(d, 0.0);
}

// lo and hi are the window's delays, loExact and hiExact their exact bounds, and the Strict fields
// flag whether those bounds are strict.
struct WindowCase {
    const char* name;
    double x;
    std::vector<zoneref_t> zones;
    bool ok;
    double lo, loExact;
    uint8_t loStrict;
    double hi, hiExact;
    uint8_t hiStrict;
    double tolerance;  // for lo and hi, which are nudged past strict bounds
};

class DelayWindowTable : public ::testing::TestWithParam<WindowCase> {};

TEST_P(DelayWindowTable, Window) {
    const WindowCase& c = GetParam();
    fed_t f = c.zones.empty() ? fed_t(2) : fedOfList(2, c.zones);
    const double v[] = {0, c.x};
    double lo, hi, loExact, hiExact;
    uint8_t loStrict, hiStrict;
    EXPECT_EQ(f.delayWindow(v, 2, &lo, &hi, &loExact, &loStrict, &hiExact, &hiStrict), c.ok);
    // A zero tolerance asks for exact equality.
    if (c.tolerance == 0) {
        EXPECT_EQ(lo, c.lo);
        EXPECT_EQ(hi, c.hi);
    } else {
        EXPECT_NEAR(lo, c.lo, c.tolerance);
        EXPECT_NEAR(hi, c.hi, c.tolerance);
    }
    EXPECT_EQ(loExact, c.loExact);
    EXPECT_EQ(loStrict, c.loStrict);
    EXPECT_EQ(hiExact, c.hiExact);
    EXPECT_EQ(hiStrict, c.hiStrict);
}

// Worked: from x = 1, the zones 0..2 and 2..5 meet at the closed 2, so the window runs to x = 5,
// delay 4. With 2 < x the second zone is shut at 2, and the window stops at delay 1. From x = 0
// the zone 1..2 is entered first, at delay 1, though it is listed second.
const WindowCase kWindowCases[] = {
    {"NonStrictUpper", 1, {interval(0, 4)}, true, 0, 0, 0, 3, 3, 0, 0},
    {"StrictUpper", 1, {zoneOf(2, {upLt(1, 4)})}, true, 0, 0, 0, 3, 3, 1, 1e-5},
    {"ChainsThroughSharedBoundary", 1, {interval(0, 2), interval(2, 5)}, true, 0, 0, 0, 4, 4, 0, 0},
    {"StopsAtOpenBoundary", 1, {interval(0, 2), zoneOf(2, {loGt(1, 2), upLe(1, 5)})}, true, 0, 0, 0, 1, 1, 0, 0},
    {"Unbounded", 1, {interval(0, -1)}, true, 0, 0, 0, kInf, kInf, 1, 0},
    {"NeverEntered", 5, {interval(0, 2)}, false, kInf, kInf, 1, 0, 0, 0, 0},
    {"Empty", 1, {}, false, kInf, kInf, 1, 0, 0, 0, 0},
    {"StrictLower", 1, {zoneOf(2, {loGt(1, 2), upLe(1, 3)})}, true, 1, 1, 1, 2, 2, 0, 1e-5},
    {"EnterLaterZoneFirst", 0, {interval(4, 6), interval(1, 2)}, true, 1, 1, 0, 2, 2, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, DelayWindowTable, ::testing::ValuesIn(kWindowCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
