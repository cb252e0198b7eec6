/*
 * Checks the static tables behind node kinds: each kind's operand count, whether it has a priority
 * and its value, and the name lookups for types and declarations. A table of sample kinds lists
 * the expected values, and kinds without a priority must make priorityOf throw std::runtime_error.
 * Other tests sweep every code from 0 to NK_LAST_KIND for the operand-count ceiling and the exact
 * code ranges of the dynamic and MITL sets. A prefix test is checked by listing raw codes on both
 * sides.
 */
#include "model/node_kind.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace VESK;

namespace {

// kind is a plain int32_t so that the table can hold it without casts. An operand count of 0 is
// used for leaves and also for kinds such as NK_CALL and NK_LIST, whose nodes carry any number of
// operands. priority is read only when hasPriority is true.
struct KindCase {
    int32_t kind;
    uint32_t operands;
    bool hasPriority;
    int32_t priority;
};

// A higher priority binds tighter: multiply at 80 over add at 70 is why a + b * c prints without
// parentheses while (a + b) * c keeps them.
const KindCase kKindTable[] = {
    {NK_ADD, 2, true, 70},
    {NK_SUBTRACT, 2, true, 70},
    {NK_MULTIPLY, 2, true, 80},
    {NK_BIT_AND, 2, true, 37},
    {NK_BIT_OR, 2, true, 30},
    {NK_BIT_XOR, 2, true, 35},
    {NK_AND, 2, true, 25},
    {NK_OR, 2, true, 22},
    {NK_XOR, 2, true, 20},
    {NK_MINIMUM, 2, true, 55},
    {NK_RATE, 1, true, 100},
    {NK_FRACTION, 2, true, 14},
    {NK_LESS, 2, true, 50},
    {NK_EQUAL, 2, true, 40},
    {NK_COMPOSITION, 0, true, 7},
    {NK_QUOTIENT, 2, true, 7},
    {NK_NOT, 1, true, 90},
    {NK_FORALL, 2, true, 8},
    {NK_COS, 1, true, 100},
    {NK_POW, 2, true, 100},
    {NK_FLOOR, 1, true, 100},
    {NK_ASSIGN, 2, true, 10},
    {NK_SHIFT_RIGHT_ASSIGN, 2, true, 10},
    {NK_EXISTS_EVENTUALLY, 1, true, 6},
    {NK_LEADS_TO, 2, true, 5},
    {NK_ALL_UNTIL, 2, true, 7},
    {NK_ALL_GLOBALLY_AND_EVENTUALLY, 2, true, 7},
    {NK_UNNAMED_66, 1, false, 0},
    {NK_PROB_BOX_TEST, 4, true, 3},
    {NK_PROB_COMPARE, 8, false, 0},
    {NK_EXPECTATION, 5, true, 3},
    {NK_SIMULATE, 0, true, 50},
    {NK_SIMULATE_FILTERED, 0, false, 0},
    {NK_BOX, 0, false, 0},
    {NK_DIAMOND, 0, false, 0},
    {NK_CONTROL, 1, true, 3},
    {NK_CONTROL_TIME_TWO, 3, true, 3},
    {NK_CONTROL_BOUNDED, 3, true, 3},
    {NK_CONSISTENCY, 2, true, 7},
    {NK_RESTRICTION, 2, true, 60},
    {NK_STRUCT_COMPOSITION, 0, true, 7},
    {NK_SUPREMUM, 2, true, 3},
    {NK_SCENARIO, 1, true, 5},
    {NK_LMIN_LMAX, 2, true, 5},
    {NK_IDENTIFIER, 0, true, 110},
    {NK_CONSTANT, 0, true, 110},
    {NK_ARRAY, 2, true, 100},
    {NK_NEGATE, 1, true, 90},
    {NK_LIST, 0, true, -1},
    {NK_MEMBER, 1, true, 100},
    {NK_INLINE_IF, 3, true, 15},
    {NK_COMMA, 2, true, 4},
    {NK_SYNC, 1, true, 0},
    {NK_DEADLOCK, 0, true, 110},
    {NK_CALL, 0, true, 110},
    {NK_UNKNOWN, 0, false, 0},
    {NK_LSC_INSTANCE, 0, false, 0},
    {NK_MITL_PROPERTY, 1, true, -1},
    {NK_MITL_UNTIL, 4, true, -1},
    {NK_MITL_AND, 2, true, -1},
    {NK_MITL_DYNAMIC_EXISTS, 3, false, 0},
    {NK_SPAWN, 0, true, -1},
    {NK_EXIT, 0, true, -1},
    {NK_NUMOF, 1, true, -1},
    {NK_FOREACH, 3, true, -1},
    {NK_PROCESS_MEMBER, 2, true, -1},
    {NK_PROCESS_VARIABLE, 0, true, -1},
    {NK_UNNAMED_164, 0, false, 0},
};

}  // namespace

TEST(NodeKind, TableOfOperandCountsAndPrecedences) {
    for (const KindCase& c : kKindTable) {
        auto kind = static_cast<nodekind_t>(c.kind);
        // The kind code is attached to every failure inside this iteration.
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(operandCount(kind), c.operands);
        EXPECT_EQ(hasPriority(kind), c.hasPriority);
        if (c.hasPriority) {
            EXPECT_EQ(priorityOf(kind), c.priority);
        } else {
            EXPECT_THROW(priorityOf(kind), std::runtime_error);
        }
    }
}

// Kinds whose nodes carry counted operands must report 0, and no fixed count may exceed 8, the
// largest in the table (NK_PROB_COMPARE).
TEST(NodeKind, EveryKindHasAConsistentOperandCount) {
    for (int32_t k = 0; k <= NK_LAST_KIND; ++k) {
        auto kind = static_cast<nodekind_t>(k);
        if (hasCountedOperands(kind)) {
            EXPECT_EQ(operandCount(kind), 0u) << k;
        }
        EXPECT_LE(operandCount(kind), 8u) << k;
    }
}

// The message is compared exactly, so the text priorityOf throws is part of what is tested.
TEST(NodeKind, MissingPrecedenceMessage) {
    try {
        priorityOf(NK_MITL_DYNAMIC_EXISTS);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Strange expression");
    }
}

// The prefix test is pinned by raw codes on both sides; codes in neither list are not checked
// here.
TEST(NodeKind, PrefixTestByExclusion) {
    for (int32_t k : {94, 125, 135, 136, 137, 138, 143, 163, 164}) {
        EXPECT_TRUE(isPrefixKind(static_cast<nodekind_t>(k))) << k;
    }
    for (int32_t k : {15, 16, 95, 108, 111, 124, 126, 131, 132, 133, 134, 139, 142, 144, 145}) {
        EXPECT_FALSE(isPrefixKind(static_cast<nodekind_t>(k))) << k;
    }
}

// The same kind has different type and declaration names, and each lookup returns nullptr where it
// has no name. Hybrid has no type name, and location has a type name but no declaration name.
TEST(NodeKind, TypeAndDeclarationNames) {
    EXPECT_STREQ(typeKindName(NK_CHANNEL), "channel");
    EXPECT_STREQ(declKindName(NK_CHANNEL), "chan");
    EXPECT_STREQ(typeKindName(NK_TYPEDEF), "def");
    EXPECT_STREQ(declKindName(NK_TYPEDEF), "typedef");
    EXPECT_EQ(typeKindName(NK_HYBRID), nullptr);
    EXPECT_EQ(declKindName(NK_LOCATION), nullptr);
    EXPECT_STREQ(typeKindName(NK_LOCATION), "location");
}

// Membership must match the two contiguous code ranges exactly for every code, so a kind added
// inside or beside them changes the outcome.
TEST(NodeKind, DynamicAndMitlSets) {
    for (int32_t k = 0; k <= NK_LAST_KIND; ++k) {
        auto kind = static_cast<nodekind_t>(k);
        EXPECT_EQ(isDynamicNodeKind(kind), k >= 155 && k <= 160) << k;
        EXPECT_EQ(isMITLNodeKind(kind), k >= 146 && k <= 154) << k;
    }
}
