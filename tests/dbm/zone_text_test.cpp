/*
 * Checks how a zone is printed through a clock-name accessor. In full mode every closed constraint
 * is listed; otherwise a reduced set is printed. The table compares the two modes on the same
 * zones and covers empty zones (`false`), unconstrained ones, strict and non-strict bounds, and
 * equalities shown as `==`. Two more tests check that an exception thrown by the accessor reaches
 * the caller, and that a zone of dimension 80 prints only its single constraint.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "dbm/clock_accessor.h"
#include "dbm/zoneref.h"
#include "zone_testing.h"

using namespace dbmtest;
using dbm::DiffConstraint;
using dbm::zoneref_t;

namespace {

class Names : public dbm::ClockAccessor {
public:
    // Names only clocks 0 to 3 and throws for any other index, so printing would fail if it asked
    // for a clock outside the zone.
    std::string nameOfClock(int32_t clock) const override {
        static const char* names[] = {"t(0)", "x", "y", "z"};
        if (clock < 0 || clock > 3) throw std::out_of_range("no such clock");
        return names[clock];
    }
};

constexpr uint32_t X = 1, Y = 2;

// One table row: a label, the zone, whether every constraint is printed, and the expected text.
struct TextCase {
    const char* what;
    zoneref_t zone;
    bool all;
    const char* text;
};

TEST(ZoneText, Table) {
    const TextCase cases[] = {
        {"empty", zoneref_t(3), true, "false"},
        {"empty minimal", zoneref_t(3), false, "false"},
        {"unconstrained minimal", zoneOf(3, {}), false, "true"},
        {"unconstrained full", zoneOf(3, {}), true, "(0<=x && 0<=y)"},
        {"dimension 1 full", zoneOf(1, {}), true, "true"},
        {"example full", zoneOf(3, {{0, X, le(-1)}, {X, 0, le(3)}, {Y, 0, le(2)}, {0, Y, le(-2)}}), true,
         "(1<=x && y==2 && x<=3 && x-y<=1 && y-x<=1)"},
        {"example minimal", zoneOf(3, {{0, X, le(-1)}, {X, 0, le(3)}, {Y, 0, le(2)}, {0, Y, le(-2)}}), false,
         "(1<=x && y==2 && x<=3)"},
        {"x equals y", zoneOf(3, {{X, Y, le(0)}, {Y, X, le(0)}}), false, "(x==y)"},
        {"x fixed to 0", zoneOf(2, {{X, 0, le(0)}}), false, "(x==0)"},
        {"strict lower bound", zoneOf(2, {{0, X, lt(-3)}}), false, "(3<x)"},
        {"non-strict lower bound", zoneOf(2, {{0, X, le(-3)}}), false, "(3<=x)"},
        {"x below y", zoneOf(3, {{X, Y, lt(0)}}), false, "(x<y)"},
        {"difference", zoneOf(3, {{X, Y, lt(4)}}), false, "(x-y<4)"},
        {"difference equality", zoneOf(3, {{X, Y, le(2)}, {Y, X, le(-2)}}), false, "(2<=x && x-y==2)"},
        {"upper bound", zoneOf(2, {{X, 0, lt(7)}}), false, "(x<7)"},
    };
    Names names;
    for (const auto& c : cases) EXPECT_EQ(c.zone.formatConstraints(&names, c.all), c.text) << c.what;
}

TEST(ZoneText, AccessorFailurePassesThrough) {
    class Failing : public dbm::ClockAccessor {
        // Throws for every clock, so the first name lookup aborts the formatting.
        std::string nameOfClock(int32_t) const override { throw std::runtime_error("no names"); }
    } failing;
    zoneref_t z = zoneOf(2, {{X, 0, le(1)}});
    EXPECT_THROW(z.formatConstraints(&failing, true), std::runtime_error);
}

TEST(ZoneText, LargeDimensionUsesHeapMarks) {
    class Numbered : public dbm::ClockAccessor {
        std::string nameOfClock(int32_t c) const override { return "c" + std::to_string(c); }
    } numbered;
    const uint32_t n = 80;
    zoneref_t z(n);
    z.resetToUnconstrained();
    // The bound keeps the zone non-empty, so restrictBound reports true.
    ASSERT_TRUE(z.restrictBound(79, 0, le(5)));
    // Clock names come from their indices, so only clock 79 appears.
    EXPECT_EQ(z.formatConstraints(&numbered, false), "(c79<=5)");
}

}  // namespace
