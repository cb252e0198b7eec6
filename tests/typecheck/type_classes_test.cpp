// Type classes and type predicates.
#include "typecheck/type_classes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/symbols.h"

namespace VESK {
namespace {

type_t primitive(nodekind_t kind) { return type_t::makePrimitive(kind); }

// The default kind gives the int literal 0, and other kinds give a node of that kind with no
// operands; either way assignType then replaces the type, so the predicates see only the given
// type and node kind, never the literal value.
expression_t typed(const type_t& type, nodekind_t kind = NK_CONSTANT) {
    expression_t e = kind == NK_CONSTANT ? expression_t::makeInt(0)
                                         : expression_t::makeWithOperands(kind, {}, NO_SPAN, type);
    e.assignType(type);
    return e;
}

// classes lists the ten class results as '0'/'1' characters, in the order given in the comment
// above it.
struct ClassCase {
    const char* name;
    type_t type;
    // integral, int, invariant, rate invariant, guard, constraint, formula,
    // real-valued, number, int or double
    std::string classes;
};

// Evaluates the ten predicates in that fixed order; for example, "1111111011" means every class
// except real-valued.
std::string classesOf(const expression_t& e) {
    std::string s;
    for (bool member :
         {hasIntegralType(e), hasIntType(e), hasInvariantType(e), hasRateInvariantType(e), hasGuardType(e),
          hasConstraintType(e), hasFormulaType(e), hasRealValuedType(e), hasNumberType(e), hasIntOrDoubleType(e)}) {
        s += member ? '1' : '0';
    }
    return s;
}

// The classes nest: formula contains constraint, which contains guard, which contains invariant;
// bool is "1011111010", integral but not int or int-or-double. Prefixes, ranges and labels leave
// an int's classes unchanged. A double is real-valued, a number and int-or-double, while a clock
// or diff is only real-valued and a number. A channel, a null type and an empty expression are in
// no class.
TEST(TypeClasses, ClassesOfEachKind) {
    type_t integer = primitive(NK_INT);
    expression_t zero = expression_t::makeInt(0);
    const ClassCase cases[] = {
        {"int", integer, "1111111011"},
        {"bool", primitive(NK_BOOL), "1011111010"},
        {"process variable", primitive(NK_PROCESS_VARIABLE), "1011111010"},
        {"const process variable", type_t::makePrefixed(primitive(NK_PROCESS_VARIABLE), NK_CONSTANT), "1011111010"},
        {"const int", type_t::makePrefixed(integer, NK_CONSTANT), "1111111011"},
        {"int range", type_t::makeRange(integer, zero, zero), "1111111011"},
        {"named int", type_t::makeLabelled(integer, "T"), "1111111011"},
        {"invariant", primitive(NK_INVARIANT), "0011111000"},
        {"rate invariant", primitive(NK_UNNAMED_119), "0001000000"},
        {"guard", primitive(NK_GUARD), "0000111000"},
        {"constraint", primitive(NK_CONSTRAINT), "0000011000"},
        {"formula", primitive(NK_FORMULA), "0000001000"},
        {"double", primitive(NK_DOUBLE), "0000000111"},
        {"clock", primitive(NK_CLOCK), "0000000110"},
        {"diff", primitive(NK_DIFF), "0000000110"},
        {"channel", primitive(NK_CHANNEL), "0000000000"},
        {"null", type_t(), "0000000000"},
    };
    for (const ClassCase& c : cases) EXPECT_EQ(classesOf(typed(c.type)), c.classes) << c.name;
    EXPECT_EQ(classesOf(expression_t()), "0000000000");
}

// Each predicate accepts exactly its one kind; an empty expression does not count as void.
TEST(TypeClasses, SingleKindPredicates) {
    EXPECT_TRUE(hasClockType(typed(primitive(NK_CLOCK))));
    EXPECT_TRUE(hasDiffType(typed(primitive(NK_DIFF))));
    EXPECT_TRUE(hasCostType(typed(primitive(NK_COST))));
    EXPECT_TRUE(hasVoidType(typed(primitive(NK_VOID))));
    EXPECT_FALSE(hasClockType(typed(primitive(NK_DOUBLE))));
    EXPECT_FALSE(hasVoidType(expression_t()));
}

// isIntConstant needs both an int type and a constant node: a bool-typed literal, an int-typed
// negation node and an empty expression are all rejected.
TEST(TypeClasses, Constants) {
    EXPECT_TRUE(isIntConstant(typed(primitive(NK_INT))));
    EXPECT_FALSE(isIntConstant(typed(primitive(NK_BOOL))));  // true and false
    EXPECT_FALSE(isIntConstant(typed(primitive(NK_INT), NK_NEGATE)));
    EXPECT_FALSE(isIntConstant(expression_t()));
}

// isProcessIdentifier needs the assigned process type; isProcessList needs a list node whose
// operands are all process identifiers, so the empty list passes while the bare identifier p does
// not.
TEST(TypeClasses, ProcessLists) {
    scope_t scope = scope_t::makeRoot();
    binding_t process = scope.declare("P", type_t::makeProcess(scope_t::makeRoot()), nullptr);
    binding_t channel = scope.declare("c", primitive(NK_CHANNEL), nullptr);
    expression_t p = expression_t::makeIdentifier(process);
    p.assignType(process.declaredType());
    expression_t c = expression_t::makeIdentifier(channel);
    c.assignType(channel.declaredType());
    EXPECT_TRUE(isProcessIdentifier(p));
    EXPECT_FALSE(isProcessIdentifier(c));
    EXPECT_TRUE(isProcessList(expression_t::makeWithOperands(NK_LIST, {})));
    EXPECT_TRUE(isProcessList(expression_t::makeWithOperands(NK_LIST, {p, p})));
    EXPECT_FALSE(isProcessList(expression_t::makeWithOperands(NK_LIST, {c})));
    EXPECT_FALSE(isProcessList(p));
}

// Only operand types matter here: five and real are the literal 0 retyped as int and double.
TEST(TypeClasses, StrictClockBounds) {
    expression_t x = typed(primitive(NK_CLOCK));
    expression_t y = typed(primitive(NK_CLOCK));
    expression_t five = typed(primitive(NK_INT));
    expression_t real = typed(primitive(NK_DOUBLE));
    auto node = [](nodekind_t kind, const expression_t& a, const expression_t& b) {
        return expression_t::makeBinaryNode(kind, a, b);
    };
    struct Case {
        const char* text;
        expression_t e;
        bool lower;
        bool upper;
    };
    // A conjunction combines the bounds of its sides, and x < 5 versus 5 < x shows that the
    // clock's side picks lower or upper. Non-strict, equality and double comparisons give neither,
    // and the negated x > 5 is expected to report a lower bound only.
    const Case cases[] = {
        {"x < 5 && y > 3", node(NK_AND, node(NK_LESS, x, five), node(NK_GREATER, y, five)), true, true},
        {"x <= 5", node(NK_LESS_EQUAL, x, five), false, false},
        {"5 < x", node(NK_LESS, five, x), true, false},
        {"5 > x", node(NK_GREATER, five, x), false, true},
        {"x < 1.5", node(NK_LESS, x, real), false, false},
        {"x == 5", node(NK_EQUAL, x, five), false, false},
        {"!(x > 5)", expression_t::makeUnaryNode(NK_NOT, node(NK_GREATER, x, five)), true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hasStrictLowerClockBound(c.e), c.lower) << c.text;
        EXPECT_EQ(hasStrictUpperClockBound(c.e), c.upper) << c.text;
    }
    EXPECT_FALSE(hasStrictLowerClockBound(expression_t()));
}

// The three-operand exists node is found at the top and under a negation; a negation over a plain
// bool leaf and an empty expression contain none.
TEST(TypeClasses, MitlQuantifiers) {
    expression_t leaf = typed(primitive(NK_BOOL));
    expression_t quantifier = expression_t::makeWithOperands(NK_MITL_DYNAMIC_EXISTS, {leaf, leaf, leaf});
    EXPECT_TRUE(containsMitlQuantifier(quantifier));
    EXPECT_TRUE(containsMitlQuantifier(expression_t::makeUnaryNode(NK_NOT, quantifier)));
    EXPECT_FALSE(containsMitlQuantifier(expression_t::makeUnaryNode(NK_NOT, leaf)));
    EXPECT_FALSE(containsMitlQuantifier(expression_t()));
}

// Value and returnable split apart for const int, clocks, records or arrays holding clocks, and
// function types, all values but not returnable; an array of channels is neither, while the empty
// record is both.
TEST(TypeClasses, ValueAndReturnableTypes) {
    type_t integer = primitive(NK_INT);
    type_t size = type_t::makeRange(integer, expression_t::makeInt(0), expression_t::makeInt(2));
    type_t clocks = type_t::makeRecord({primitive(NK_CLOCK), integer}, {"c", "i"});
    type_t ints = type_t::makeRecord({integer, primitive(NK_BOOL)}, {"a", "b"});
    struct Case {
        const char* name;
        type_t type;
        bool value;
        bool returnable;
    };
    const Case cases[] = {
        {"int", integer, true, true},
        {"const int", type_t::makePrefixed(integer, NK_CONSTANT), true, false},
        {"int range", size, true, true},
        {"named int", type_t::makeLabelled(integer, "T"), true, true},
        {"record of ints", ints, true, true},
        {"record with a clock", clocks, true, false},
        {"array of records of clocks", type_t::makeArray(clocks, size), true, false},
        {"array of channels", type_t::makeArray(primitive(NK_CHANNEL), size), false, false},
        {"empty record", type_t::makeRecord({}, {}), true, true},
        {"clock", primitive(NK_CLOCK), true, false},
        {"void", primitive(NK_VOID), false, false},
        {"guard", primitive(NK_GUARD), false, false},
        {"function returning int", type_t::makeFunction(integer, {}, {}), true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isValueType(c.type), c.value) << c.name;
        EXPECT_EQ(isReturnableType(c.type), c.returnable) << c.name;
    }
}

// An urgent prefix gives 0 whether or not the channel is broadcast, broadcast alone gives 1, and a
// plain channel gives 2, as does the non-channel int.
TEST(TypeClasses, ChannelCategories) {
    type_t channel = primitive(NK_CHANNEL);
    type_t broadcast = type_t::makePrefixed(channel, NK_BROADCAST);
    EXPECT_EQ(channelCategory(type_t::makePrefixed(channel, NK_URGENT)), 0);
    EXPECT_EQ(channelCategory(type_t::makePrefixed(broadcast, NK_URGENT)), 0);
    EXPECT_EQ(channelCategory(broadcast), 1);
    EXPECT_EQ(channelCategory(channel), 2);
    EXPECT_EQ(channelCategory(primitive(NK_INT)), 2);
}

}  // namespace
}  // namespace VESK
