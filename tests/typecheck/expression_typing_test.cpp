// Typing rules of values: one row per rule row of the arithmetic, function,
// comparison, connective and quantifier tables, plus the frame (operands
// first, silent ancestors of a failed operand, kinds without a rule).
#include "checker_fixture.h"

namespace test_typecheck {
namespace {

// Checks the type given to value expressions: arithmetic, functions, comparisons, connectives and
// quantifiers. The kind of clock expression a result has, such as invariant, guard, constraint or
// diff, is part of each expected outcome.
class ValueTypingTest : public CheckerTest {
protected:
    void SetUp() override {
        // cost is declared by hand with the primitive NK_COST type. The text declarations below do
        // not declare it.
        declareHand("cost", type_t::makePrimitive(NK_COST));
        // x and y give the clock differences, and r and s give two values of the same struct. g
        // has a side effect because it assigns i.
        declare(
            "clock x; clock y; int i; int j; bool b; double d; const int N = 5;"
            "typedef struct { int a; bool c; } Rec; Rec r; Rec s;"
            "int g() { i = 1; return i; }");
        system.traverse(checker());  // fills the write set of g
        // The test fails here if the setup itself produced a diagnostic.
        expectNoErrors("setup");
    }
};

TEST_F(ValueTypingTest, Addition) {
    // A clock plus an integer stays a clock, and a difference plus an integer stays a diff. Two
    // clocks added together fall back to double.
    check({
        {"i + j", "int", ""},
        {"1 + x", "clock", ""},
        {"x + 5", "clock", ""},
        {"(x - y) + 3", "diff", ""},
        {"3 + (x - y)", "diff", ""},
        {"x + y", "double", ""},
        {"true + x", "double", ""},  // bool is integral but not int
        {"r + 1", "refused", "$Type_error @ r + 1"},
    });
}

TEST_F(ValueTypingTest, Subtraction) {
    // Only clock minus integer keeps the clock type, and two clocks make a diff. An integer minus
    // a clock is only a double.
    check({
        {"i - j", "int", ""},
        {"x - 3", "clock", ""},
        {"(x - y) - 3", "diff", ""},
        {"3 - (x - y)", "diff", ""},
        {"x - y", "diff", ""},
        {"3 - x", "double", ""},
        {"r - 1", "refused", "$Type_error @ r - 1"},
    });
}

TEST_F(ValueTypingTest, OtherArithmetic) {
    // Integer operators accept bool operands. % is refused on a double.
    check({
        {"i * b", "int", ""},
        {"x / 2", "double", ""},
        {"i <? j", "int", ""},
        {"d >? i", "double", ""},
        {"r * 2", "refused", "$Type_error @ r * 2"},
        {"i % j", "int", ""},
        {"i & b", "int", ""},
        {"i | j", "int", ""},
        {"i ^ j", "int", ""},
        {"i << 1", "int", ""},
        {"i >> 1", "int", ""},
        {"d % 2", "refused", "$Type_error @ d % 2"},
        {"-i", "int", ""},
        {"-d", "double", ""},
        {"-r", "refused", "$Type_error @ -r"},
        {"x'", "rate", ""},
        {"cost'", "rate", ""},
        {"i'", "refused", "$Type_error @ i'"},
    });
    // A fraction over a bool denominator types as fraction, while a double denominator refuses it.
    checkNode(node(NK_FRACTION, {"3", "b"}), "fraction", "");
    expression_t fraction = node(NK_FRACTION, {"3", "d"});
    // The whole fraction node is the reported position, so the expected text uses its rendering.
    checkNode(fraction, "refused", "$Type_error @ " + fraction.render());
}

TEST_F(ValueTypingTest, MathematicalFunctions) {
    // Every function here yields double, even for integer or clock arguments such as floor(i) or
    // random(x).
    check({
        {"sqrt(2)", "double", ""},
        {"cos(d)", "double", ""},
        {"floor(i)", "double", ""},
        {"random(x)", "double", ""},
        {"pow(x, 2)", "double", ""},
        {"cos(r)", "refused", "$Number_expected @ r"},
        {"pow(r, 2)", "refused", "$Number_expected @ r"},
        {"pow(r, s)", "refused", "$Number_expected @ s"},  // the exponent is tested first
    });
}

TEST_F(ValueTypingTest, LessThanAndAtMost) {
    // Less-than and at-most between a clock or a clock difference and an integer or double bound
    // give invariant. A double against an integer stays bool.
    check({
        {"i < j", "bool", ""},
        {"x <= y", "invariant", ""},
        {"x < 2.5", "invariant", ""},
        {"5 <= x", "invariant", ""},
        {"x - y < 3", "invariant", ""},
        {"2.5 <= x - y", "invariant", ""},
        {"d < i", "bool", ""},
        {"r < 1", "refused", "$Type_error @ r < 1"},
    });
}

TEST_F(ValueTypingTest, AtLeastAndGreaterThan) {
    // Clock against clock and clock against integer give invariant on either side.
    check({
        {"i >= j", "bool", ""},
        {"x > y", "invariant", ""},
        {"5 > x", "invariant", ""},
        {"x >= 5", "invariant", ""},
        {"x - y > 3", "invariant", ""},
        {"3 >= x - y", "invariant", ""},
        {"x > 2.5", "bool", ""},  // only int bounds make clock constraints here
        {"r >= 1", "refused", "$Type_error @ r >= 1"},
    });
}

TEST_F(ValueTypingTest, Equality) {
    // Equality involving clocks or clock differences gives guard. Equal structs give bool. A rate
    // compared with an integer gives the kind shown as type(119).
    check({
        {"x == y", "guard", ""},
        {"x == 5", "guard", ""},
        {"5 == x", "guard", ""},
        {"x - y == 1", "guard", ""},
        {"1 == x - y", "guard", ""},
        {"r == s", "bool", ""},
        {"x' == 2", "type(119)", ""},
        {"2 == x'", "type(119)", ""},
        {"x == 2.5", "bool", ""},
        {"x == r", "refused", "$Type_error @ x == r"},
    });
}

TEST_F(ValueTypingTest, Disequality) {
    // Disequality involving clocks gives constraint, the weakest clock kind. Against a double
    // bound it is only bool.
    check({
        {"x != y", "constraint", ""},
        {"x != 5", "constraint", ""},
        {"5 != x", "constraint", ""},
        {"x - y != 1", "constraint", ""},
        {"1 != x - y", "constraint", ""},
        {"i != b", "bool", ""},
        {"x != 2.5", "bool", ""},
        {"x' != 2", "refused", "$Type_error @ x' != 2"},  // no rate row
    });
}

TEST_F(ValueTypingTest, Conjunction) {
    // The conjunction takes the weaker of its operands' kinds. For example, invariant with guard
    // gives guard, and disequality with invariant gives constraint. A clock kind with a double, or
    // a rate with a guard, is refused.
    check({
        {"b && i", "bool", ""},
        {"x < 5 && y < 3", "invariant", ""},
        {"x < 5 && x' == 0", "type(119)", ""},
        {"x < 5 && x == 3", "guard", ""},
        {"x != 5 && x < 3", "constraint", ""},
        {"x < 5 && d", "refused", "$Type_error @ x < 5 && d"},
        {"x' == 0 && x == 3", "refused", "$Type_error @ x' == 0 && x == 3"},
    });
    // A conjunction of two path formulas is itself a formula.
    expression_t formula = nodeOver(NK_AND, {node(NK_EXISTS_EVENTUALLY, {"b"}), node(NK_ALL_GLOBALLY, {"b"})});
    checkNode(formula, "formula", "");
}

TEST_F(ValueTypingTest, Disjunction) {
    // A bool on either side keeps the other operand's kind. Two invariants joined by "or" weaken
    // to constraint.
    check({
        {"b || i", "bool", ""},
        {"b || x < 5", "invariant", ""},
        {"x < 5 || b", "invariant", ""},
        {"b || x' == 0", "type(119)", ""},
        {"x' == 0 || b", "type(119)", ""},
        {"b || x == 5", "guard", ""},
        {"x == 5 || b", "guard", ""},
        {"x < 5 || y < 3", "constraint", ""},
        {"x < 5 || d", "refused", "$Type_error @ x < 5 || d"},
    });
    expression_t formulas = nodeOver(NK_OR, {node(NK_EXISTS_EVENTUALLY, {"b"}), node(NK_ALL_GLOBALLY, {"b"})});
    // Unlike the conjunction, a disjunction of two path formulas is refused at the whole node.
    checkNode(formulas, "refused", "$Type_error @ " + formulas.render());
}

TEST_F(ValueTypingTest, XorAndNegation) {
    // xor is typed only for integral operands. Negating any clock comparison gives constraint.
    check({
        {"b xor i", "bool", ""},
        {"b xor x < 5", "refused", "$Type_error @ b xor x < 5"},
        {"!b", "bool", ""},
        {"!(x < 5)", "constraint", ""},
        {"!(x == 5 || b)", "constraint", ""},
        {"!d", "refused", "$Type_error @ !d"},
    });
}

TEST_F(ValueTypingTest, Quantifiers) {
    // forall keeps its body's kind, while exists weakens an invariant to constraint. A bad body is
    // reported twice: once at the body and once at the quantifier.
    check({
        {"forall (k : int[0,3]) b", "bool", ""},
        {"forall (k : int[0,3]) x < k", "invariant", ""},
        {"forall (k : int[0,3]) x' == k", "type(119)", ""},
        {"forall (k : int[0,3]) x == k", "guard", ""},
        {"forall (k : int[0,3]) x != k", "constraint", ""},
        {"forall (k : int[0,3]) d", "refused", "$Boolean_expected @ d; $Type_error @ forall (k : int[0,3]) d"},
        {"exists (k : int[0,3]) b", "bool", ""},
        {"exists (k : int[0,3]) x < k", "constraint", ""},
        {"exists (k : int[0,3]) d", "refused", "$Boolean_expected @ d; $Type_error @ exists (k : int[0,3]) d"},
        {"sum (k : int[0,3]) k", "int", ""},
        {"sum (k : int[0,3]) d", "double", ""},
        {"sum (k : int[0,3]) r", "refused", "$Number_expected @ r; $Type_error @ sum (k : int[0,3]) r"},
        // A side effect in the body is reported; the sum is still typed.
        {"sum (k : int[0,3]) g()", "int", "$Expression_must_be_side-effect_free @ g()"},
        // The bound variable's type is checked like a declared type.
        {"forall (k : int[0,i]) b", "bool", "$Must_be_computable_at_compile_time @ i"},
    });
}

TEST_F(ValueTypingTest, Frame) {
    // Only operands that fail are reported. Here r + 1 and s + 1 are each reported, and the
    // product and outer sum above them add nothing.
    check({
        {"i", "int", ""},    // identifiers keep their declared type
        {"r.a", "int", ""},  // member access keeps the builder's type
        {"N", "int", ""},
        // Every failed operand reports; their ancestors stay silent.
        {"(r + 1) * (s + 1) + 2", "refused", "$Type_error @ r + 1; $Type_error @ s + 1"},
    });
}

// An empty expression is accepted and reports nothing.
TEST_F(ValueTypingTest, NullExpressionIsWellTyped) { EXPECT_TRUE(checker().annotateExpression(expression_t())); }

// The type set before the check must survive a refused annotation.
TEST_F(ValueTypingTest, RefusedNodeKeepsItsOldType) {
    expression_t e = parse("x < 5 && d");
    type_t before = type_t::makePrimitive(NK_VOID);
    e.assignType(before);
    EXPECT_FALSE(checker().annotateExpression(e));
    EXPECT_EQ(e.typeOf(), before);
}

// The checker keeps nothing between calls, so checking the same node twice repeats the error.
TEST_F(ValueTypingTest, AnnotatingTwiceReportsTwice) {
    expression_t e = parse("r + 1");
    checker().annotateExpression(e);
    checker().annotateExpression(e);
    EXPECT_EQ(errorMessages(), (std::vector<std::string>{"$Type_error", "$Type_error"}));
}

}  // namespace
}  // namespace test_typecheck
