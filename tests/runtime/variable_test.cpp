/*
 * Exercises each runtime Variable class against a FakeState, whose vars, meta, floats, clocks and
 * locations arrays the variables read and write by index. The descriptor tests stream a variable
 * and compare the colon-separated line it prints, which begins with the id given by setId. The
 * remaining tests pin down write semantics: inclusive range checks that refuse a value and leave
 * storage untouched, truncation of doubles toward zero, wrap-around in addValue, single-bit
 * updates, values shared across states, and the Bug thrown by writes to variables that cannot be
 * written.
 */
#include "runtime/bit_variables.h"
#include "runtime/clock_variable.h"
#include "runtime/constant_variables.h"
#include "runtime/fp_variable.h"
#include "runtime/location.h"
#include "runtime/location_variable.h"
#include "runtime/runtime_errors.h"
#include "runtime/state_variables.h"
#include "runtime/system_meta_variables.h"

#include "fake_state.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <sstream>

namespace {

// Sets the id first because every descriptor line starts with it, then wraps the variable in an
// ObjectRef of the requested type, so the table can hold mixed classes as ObjectRef<Variable>.
template <typename V>
base::ObjectRef<V> registered(V* variable, int32_t id) {
    variable->setId(id);
    return base::ObjectRef<V>(variable);
}

// Captures exactly what operator<< writes, so the comparisons include any trailing newline.
std::string descriptor(const Variable& v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// Location variables print committed or urgent from the Location flags and an empty field when
// neither is set; with both set, urgent is printed. A bit variable prints its range as 0 to 1.
TEST(VariableDescriptors, LinesByClass) {
    Location committed(0, 0, 0, "L", true, false);
    Location both(1, 0, 1, "M", true, true);
    Location plain(2, 0, 2, "N", false, false);
    const struct {
        base::ObjectRef<Variable> variable;
        const char* line;
    } cases[] = {
        {registered<Variable>(new StateVariable(3, 0, 10, "i", 2), 4), "4:var:0:10:3:2:i"},
        {registered<Variable>(new ClockVariable("x", 1, 0.0), 1), "1:clock:1:x"},
        {registered<Variable>(new LocationVariable("P.L", 0, &committed), 7), "7:location:committed:P.L"},
        {registered<Variable>(new LocationVariable("P.M", 0, &both), 8), "8:location:urgent:P.M"},
        {registered<Variable>(new LocationVariable("P.N", 0, &plain), 9), "9:location::P.N"},
        {registered<Variable>(new ConstantVariable(-5, false), 2), "2:const:-5"},
        {registered<Variable>(new ConstantFPVariable(0.1), 3), "3:const:0.1"},
        {registered<Variable>(new StateMetaVariable(1, -2, 2, "m", 0), 5), "5:meta:-2:2:1:0:m"},
        {registered<Variable>(new FPVariable(1.5, "d", 3), 6), "6:fpvar:1.5:3:d"},
        {registered<Variable>(new StateBitVariable("b[1]", 33, 1, 4), 10), "10:var:0:1:1:4:b[1]"},
        {registered<Variable>(new StateMetaBitVariable("c[0]", 0, 0, 2), 11), "11:meta:0:1:0:2:c[0]"},
        {registered<Variable>(new SystemMetaVariable(3, 1, 9, "#dist"), 12), "12:sys_meta:1:9:#dist"},
        {registered<Variable>(new SystemMetaFPVariable(2.25, "#r"), 13), "13:sys_meta_fpvar:2.25:#r"},
    };
    for (const auto& c : cases) EXPECT_EQ(descriptor(*c.variable), c.line);
}

// The stream's default precision gives six significant digits, so 1/3 prints as 0.333333; a
// variable never given an id prints 0.
TEST(VariableDescriptors, DoublesUseSixSignificantDigits) {
    ConstantFPVariable third(1.0 / 3.0);
    EXPECT_EQ(descriptor(third), "0:const:0.333333");
}

// A StateVariable with initial value 3 and range 0 to 10, stored at index 2 of the state's vars
// array.
class StateVariableTest : public ::testing::Test {
protected:
    FakeState state;
    base::ObjectRef<StateVariable> i{new StateVariable(3, 0, 10, "i", 2)};
};

// Both bounds are inclusive: 10 is stored, while 11 and -1 are refused and leave the stored 10 in
// vars[2].
TEST_F(StateVariableTest, SetValueChecksTheRange) {
    EXPECT_TRUE(i->setValue(state, 10));
    EXPECT_EQ(i->getValue(state), 10);
    EXPECT_FALSE(i->setValue(state, 11));
    EXPECT_FALSE(i->setValue(state, -1));
    EXPECT_EQ(state.vars[2], 10);
    EXPECT_EQ(i->getInitialValue(), 3);
    EXPECT_FALSE(i->isConstant());
}

// Doubles are truncated and then range-checked: 3.9 stores 3, -0.5 truncates to 0 and fits, and
// 10.99 stores 10, while 12.5, values far beyond the int range and NaN are refused without a
// write.
TEST_F(StateVariableTest, SetDoubleValueTruncatesAndReportsRefusal) {
    const struct {
        double value;
        bool accepted;
        int32_t stored;
    } cases[] = {
        {3.9, true, 3},     {-0.5, true, 0},          {12.5, false, 0},  {1e300, false, 0},
        {-1e300, false, 0}, {std::nan(""), false, 0}, {10.99, true, 10},
    };
    for (const auto& c : cases) {
        // Resets the slot on each round, so a refused write shows as 0 rather than as the value of
        // the previous case.
        state.vars[2] = 0;
        EXPECT_EQ(i->setDoubleValue(state, c.value), c.accepted) << c.value;
        EXPECT_EQ(state.vars[2], c.stored) << c.value;
    }
}

// Truncation is toward zero, not a floor: -3.9 becomes -3, not -4.
TEST(Variables, SetDoubleValueTruncatesTowardZeroOnNegatives) {
    FakeState state;
    StateVariable v(0, -10, 10, "v", 0);
    EXPECT_TRUE(v.setDoubleValue(state, -3.9));
    EXPECT_EQ(state.vars[0], -3);
}

// addValue wraps on overflow and checks the wrapped result: INT_MAX + 1 becomes INT_MIN, which
// lies in the full range and is accepted; 5 + 1 exceeds the range 0 to 5, so it is refused and 5
// stays.
TEST(Variables, AddValueWrapsBeforeTheRangeCheck) {
    FakeState state;
    base::ObjectRef<StateVariable> full(new StateVariable(0, INT_MIN, INT_MAX, "#dist", 0));
    state.vars[0] = INT_MAX;
    EXPECT_TRUE(full->addValue(state, 1));
    EXPECT_EQ(state.vars[0], INT_MIN);
    base::ObjectRef<StateVariable> small(new StateVariable(0, 0, 5, "s", 1));
    state.vars[1] = 5;
    EXPECT_FALSE(small->addValue(state, 1));
    EXPECT_EQ(state.vars[1], 5);
}

// A meta variable at index 1 writes meta[1] and leaves vars[1] at 0, with the same inclusive range
// check.
TEST(Variables, MetaVariablesLiveInTheMetaArray) {
    FakeState state;
    StateMetaVariable m(0, 0, 3, "m", 1);
    EXPECT_TRUE(m.setValue(state, 3));
    EXPECT_FALSE(m.setValue(state, 4));
    EXPECT_EQ(state.meta[1], 3);
    EXPECT_EQ(state.vars[1], 0);
}

// The integer read truncates toward zero (-2.7 reads as -2), an integer write stores the exact
// double, and a double too large for an int reads as INT_MIN.
TEST(Variables, FloatVariablesTruncateWhenReadAsIntegers) {
    FakeState state;
    FPVariable d(0.0, "d", 1);
    EXPECT_TRUE(d.setDoubleValue(state, -2.7));
    EXPECT_EQ(d.getValue(state), -2);
    EXPECT_DOUBLE_EQ(d.getDoubleValue(state), -2.7);
    EXPECT_TRUE(d.setValue(state, 4));
    EXPECT_DOUBLE_EQ(state.floats[1], 4.0);
    state.floats[1] = 1e20;
    EXPECT_EQ(d.getValue(state), INT_MIN) << "a double beyond 32 bits reads as the least integer";
}

// Bit 5 of vars[1]: a nonzero write sets only that bit, turning 0x3 into 0x23, and writing 0
// clears it back to 0x3.
TEST(Variables, BitVariablesSetAndClearTheirBitOnly) {
    FakeState state;
    StateBitVariable b("b[5]", 5, 0, 1);
    state.vars[1] = 0x3;
    EXPECT_TRUE(b.setValue(state, 5));
    EXPECT_EQ(b.getValue(state), 1);
    EXPECT_EQ(state.vars[1], 0x23);
    EXPECT_TRUE(b.setValue(state, 0));
    EXPECT_EQ(b.getValue(state), 0);
    EXPECT_EQ(state.vars[1], 0x3);

    // Bit 31 is the sign bit: vars[0] becomes 0x80000000 as unsigned, yet the read still gives 1
    // rather than a negative number.
    StateBitVariable top("b[31]", 31, 0, 0);
    EXPECT_TRUE(top.setValue(state, 1));
    EXPECT_EQ(static_cast<uint32_t>(state.vars[0]), 0x80000000u);
    EXPECT_EQ(top.getValue(state), 1);

    // The meta form writes bit 2 of meta[0], which gives 4.
    StateMetaBitVariable m("m[2]", 2, 0, 0);
    EXPECT_TRUE(m.setValue(state, 1));
    EXPECT_EQ(state.meta[0], 4);
}

// A clock variable counts as constant and evaluates to its clock index 2, not its time. Writes go
// to clocks[2] and refuse negatives, and the integer read keeps returning the index even after a
// double write.
TEST(Variables, ClockVariablesAreConstantIndicesAndWriteTheClocks) {
    FakeState state;
    base::ObjectRef<ClockVariable> x(new ClockVariable("x", 2, 0.0));
    EXPECT_TRUE(x->isConstant());
    EXPECT_EQ(x->evaluate(state), 2);
    EXPECT_EQ(x->getMax(), 1073741823);
    EXPECT_FALSE(x->setValue(state, -1));
    EXPECT_TRUE(x->setValue(state, 7));
    EXPECT_DOUBLE_EQ(state.clocks[2], 7.0);
    EXPECT_TRUE(x->setDoubleValue(state, 1.5));
    EXPECT_DOUBLE_EQ(x->getDoubleValue(state), 1.5);
    EXPECT_EQ(x->getValue(state), 2);
}

// A constant flagged per instance is not constant: setInitialValue gives it its value, which then
// also serves as its min and max. The unflagged constant stays constant.
TEST(Variables, ConstantsOfDynamicTemplatesAreNotConstant) {
    FakeState state;
    ConstantVariable fixed(4, false);
    ConstantVariable perInstance(4, true);
    EXPECT_TRUE(fixed.isConstant());
    EXPECT_FALSE(perInstance.isConstant());
    EXPECT_TRUE(perInstance.setInitialValue(state, 9));
    EXPECT_EQ(perInstance.getValue(state), 9);
    EXPECT_EQ(perInstance.getMin(), 9);
    EXPECT_EQ(perInstance.getMax(), 9);
}

// The integer read gives 0 rather than the truncated 2; only getDoubleValue returns the constant,
// which setInitialDoubleValue replaces.
TEST(Variables, RealConstantsAreReadAsDoubles) {
    FakeState state;
    ConstantFPVariable c(2.5);
    EXPECT_EQ(c.getValue(state), 0);
    EXPECT_DOUBLE_EQ(c.getDoubleValue(state), 2.5);
    EXPECT_TRUE(c.setInitialDoubleValue(state, 3.5));
    EXPECT_DOUBLE_EQ(c.getDoubleValue(state), 3.5);
}

// The value is held by the variable, not the state, so a write through one state is read through
// the other. Before any write it reads as the minimum 1, not the initial 5, and the range 1 to 9
// still refuses 10.
TEST(Variables, SystemMetaVariablesShareTheirValueAcrossStates) {
    FakeState one, two;
    SystemMetaVariable v(5, 1, 9, "#s");
    EXPECT_EQ(v.getValue(one), 1) << "starts at min";
    EXPECT_EQ(v.getInitialValue(), 5);
    EXPECT_TRUE(v.setValue(one, 9));
    EXPECT_EQ(v.getValue(two), 9);
    EXPECT_FALSE(v.setValue(two, 10));

    SystemMetaFPVariable r(-2.5, "#r");
    EXPECT_EQ(r.getValue(one), -2);
    EXPECT_TRUE(r.setDoubleValue(two, 7.75));
    EXPECT_DOUBLE_EQ(r.getDoubleValue(one), 7.75);
}

// The index 1 selects locations[1]; the variable reads 1 while that slot points at its own
// Location and 0 otherwise.
TEST(Variables, LocationVariablesFollowTheCurrentLocation) {
    FakeState state;
    Location here(0, 1, 0, "A", false, false);
    Location there(1, 1, 1, "B", false, false);
    LocationVariable atHere("P.A", 1, &here);
    state.locations[1] = &here;
    EXPECT_EQ(atHere.getValue(state), 1);
    state.locations[1] = &there;
    EXPECT_EQ(atHere.getValue(state), 0);
}

// Every listed write, initial-value writes included, must throw Bug with the same message; a call
// that returns instead is reported under its name.
TEST(Variables, UnwritableVariablesThrowBug) {
    FakeState state;
    Location loc(0, 0, 0, "A", false, false);
    ConstantVariable c(1, false);
    ConstantFPVariable f(1.0);
    LocationVariable l("P.A", 0, &loc);
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"const setValue", [&] { c.setValue(state, 1); }},
        {"const setDoubleValue", [&] { c.setDoubleValue(state, 1e300); }},
        {"const addValue", [&] { c.addValue(state, 1); }},
        {"const setInitialDoubleValue", [&] { c.setInitialDoubleValue(state, 1.0); }},
        {"fp setValue", [&] { f.setValue(state, 1); }},
        {"fp setDoubleValue", [&] { f.setDoubleValue(state, 1.0); }},
        {"fp addValue", [&] { f.addValue(state, 1); }},
        {"fp setInitialValue", [&] { f.setInitialValue(state, 1); }},
        {"location setValue", [&] { l.setValue(state, 1); }},
        {"location setDoubleValue", [&] { l.setDoubleValue(state, 1.0); }},
        {"location addValue", [&] { l.addValue(state, 1); }},
        {"location setInitialValue", [&] { l.setInitialValue(state, 1); }},
        {"location setInitialDoubleValue", [&] { l.setInitialDoubleValue(state, 1.0); }},
    };
    for (const auto& [name, call] : calls) {
        try {
            call();
            ADD_FAILURE() << name;
        } catch (const Bug& bug) {
            EXPECT_STREQ(bug.what(), "Variable::setValue() should never be called.") << name;
        }
    }
}

// A subclass that overrides nothing shows the base behaviour: the line reads unknown, ends with a
// newline, and setValue throws Bug.
TEST(Variables, TheBaseDescriptorEndsItsLine) {
    class Plain : public Variable {
    public:
        Plain() : Variable(false, 0, 0, 0, "p") {}
    };
    Plain p;
    p.setId(3);
    EXPECT_EQ(descriptor(p), "3:unknown\n");
    FakeState state;
    EXPECT_THROW(p.setValue(state, 0), Bug);
}

}  // namespace
