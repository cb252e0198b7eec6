/*
 * Checks the text that render produces for expressions, mostly through tables of named cases whose
 * name is streamed into the failure message. A fixture declares int variables a, b and c, a bool p
 * and a channel ch, with helpers that build int-typed unary, binary and n-ary nodes. The cases
 * cover where parentheses come from operator priority and associativity, the old assignment syntax
 * and constant formatting. They also cover the query and specification forms, quantifiers, record
 * members, and the runtime_error thrown for kinds with no printed form.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "model/expression.h"

using namespace VESK;

namespace {

class ExpressionTextTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so scope and the two types must precede the
    // bindings declared from them.
    scope_t scope = scope_t::makeRoot();
    type_t intT = type_t::makePrimitive(NK_INT);
    type_t boolT = type_t::makePrimitive(NK_BOOL);
    binding_t a = scope.declare("a", intT, nullptr);
    binding_t b = scope.declare("b", intT, nullptr);
    binding_t c = scope.declare("c", intT, nullptr);
    binding_t p = scope.declare("p", boolT, nullptr);
    binding_t ch = scope.declare("ch", type_t::makePrimitive(NK_CHANNEL), nullptr);

    expression_t id(const binding_t& x) { return expression_t::makeIdentifier(x); }
    expression_t num(int32_t v) { return expression_t::makeInt(v); }
    expression_t bin(nodekind_t k, const expression_t& l, const expression_t& r) {
        return expression_t::makeBinaryNode(k, l, r, NO_SPAN, intT);
    }
    // Like bin and nary, this gives every node intT and no span, whatever the kind.
    expression_t un(nodekind_t k, const expression_t& e) { return expression_t::makeUnaryNode(k, e, NO_SPAN, intT); }
    expression_t nary(nodekind_t k, const std::vector<expression_t>& ops) {
        return expression_t::makeWithOperands(k, ops, NO_SPAN, intT);
    }
};

// One table row: a label shown when the row fails, the expression to render and the exact expected
// text.
struct TextCase {
    const char* name;
    expression_t expr;
    const char* text;
};

}  // namespace

TEST_F(ExpressionTextTest, PrecedenceDecidesParentheses) {
    // Only needed parentheses appear: a lower-priority operand under a higher-priority operator is
    // wrapped, and subtraction wraps only a right operand of equal priority, so (a - b) - c prints
    // bare. Nested assignment on the right is wrapped, xor always wraps both sides, and sync modes
    // 0, 1 and 2 print ?, ! and nothing after the channel.
    const TextCase cases[] = {
        {"a + b * c", bin(NK_ADD, id(a), bin(NK_MULTIPLY, id(b), id(c))), "a + b * c"},
        {"(a + b) * c", bin(NK_MULTIPLY, bin(NK_ADD, id(a), id(b)), id(c)), "(a + b) * c"},
        {"a - (b - c)", bin(NK_SUBTRACT, id(a), bin(NK_SUBTRACT, id(b), id(c))), "a - (b - c)"},
        {"(a - b) - c", bin(NK_SUBTRACT, bin(NK_SUBTRACT, id(a), id(b)), id(c)), "a - b - c"},
        {"chained assign", bin(NK_ASSIGN, id(a), bin(NK_ASSIGN, id(b), id(c))), "a = (b = c)"},
        {"not of and", un(NK_NOT, bin(NK_AND, id(p), id(p))), "!(p && p)"},
        {"negate", un(NK_NEGATE, bin(NK_ADD, id(a), num(1))), "-(a + 1)"},
        {"post increment", un(NK_POST_INCREMENT, id(a)), "a++"},
        {"pre decrement", un(NK_PRE_DECREMENT, id(a)), "--a"},
        {"index", bin(NK_ARRAY, id(a), bin(NK_ADD, id(b), num(1))), "a[b + 1]"},
        {"nested if",
         expression_t::makeTernaryNode(NK_INLINE_IF, id(p), id(a),
                                       expression_t::makeTernaryNode(NK_INLINE_IF, id(p), id(b), id(c))),
         "p ? a : (p ? b : c)"},
        {"xor", bin(NK_XOR, id(p), id(p)), "(p) xor (p)"},
        {"pow", bin(NK_POW, id(a), num(2)), "pow(a,2)"},
        {"sqrt", un(NK_SQRT, id(a)), "sqrt(a)"},
        {"rate", un(NK_RATE, id(a)), "a'"},
        {"minimum", bin(NK_MINIMUM, id(a), id(b)), "a <? b"},
        {"compound", bin(NK_SHIFT_LEFT_ASSIGN, id(a), num(1)), "a <<= 1"},
        {"divide assign", bin(NK_DIVIDE_ASSIGN, id(a), num(2)), "a /= 2"},
        {"comma", bin(NK_COMMA, id(a), id(b)), "a, b"},
        {"call", nary(NK_CALL, {id(a), id(b), num(1)}), "a(b, 1)"},
        {"call without args", nary(NK_CALL, {id(a)}), "a()"},
        {"list", nary(NK_LIST, {num(1), num(2), num(3)}), "1, 2, 3"},
        {"deadlock", expression_t::makeDeadlock(), "deadlock"},
        {"receive", expression_t::makeSync(id(ch), 0), "ch?"},
        {"send", expression_t::makeSync(id(ch), 1), "ch!"},
        {"plain sync", expression_t::makeSync(id(ch), 2), "ch"},
    };
    // The row's label is streamed into the failure so a mismatch names its case.
    for (const TextCase& t : cases) {
        EXPECT_EQ(t.expr.render(), t.text) << t.name;
    }
}

// render(true) changes only plain = into :=, at every nesting level. Compound assignments keep
// their form, and streaming with << uses the default syntax.
TEST_F(ExpressionTextTest, OldSyntaxOnlyChangesPlainAssignment) {
    expression_t e = bin(NK_ASSIGN, id(a), bin(NK_ASSIGN, id(b), id(c)));
    EXPECT_EQ(e.render(true), "a := (b := c)");
    EXPECT_EQ(bin(NK_ADD_ASSIGN, id(a), num(1)).render(true), "a += 1");
    std::ostringstream os;
    os << e;
    EXPECT_EQ(os.str(), "a = (b = c)");
}

// A literal under bool prints as true or false, and doubles print with six decimals, so 0.5 prints
// 0.500000. For 1e70 that format yields 71 integer digits, a point and six decimals, 78 characters
// in all.
TEST_F(ExpressionTextTest, Constants) {
    expression_t t = num(1);
    t.assignType(boolT);
    EXPECT_EQ(t.render(), "true");
    expression_t f = num(0);
    f.assignType(boolT);
    EXPECT_EQ(f.render(), "false");
    EXPECT_EQ(num(-3).render(), "-3");
    EXPECT_EQ(expression_t::makeDouble(0.5).render(), "0.500000");
    // Large doubles are written in full, not cut at a fixed buffer size.
    EXPECT_EQ(expression_t::makeDouble(1e70).render().size(), 78u);
}

// The estimate, test, expectation and bounded-control forms read their first operand as the bound
// kind: 1 prints a time bound <=, 0 a step bound #<=, and an identifier prints its name before <=.
TEST_F(ExpressionTextTest, QueryForms) {
    expression_t goal = id(p);
    expression_t bound100 = num(100);
    expression_t timeBound = id(c);  // a clock-like bound expression
    expression_t tru = num(1);
    // Quirks pinned by the table: the until and globally-and-eventually forms end with a trailing
    // space, and the estimate forms do not print their second operand. A consistency whose second
    // operand is A[] over the literal 1 prints only the first operand, and a process member prints
    // its operands in reverse order.
    const TextCase cases[] = {
        {"E<>", un(NK_EXISTS_EVENTUALLY, goal), "E<> p"},
        {"A[]", un(NK_ALL_GLOBALLY, goal), "A[] p"},
        {"leads to", bin(NK_LEADS_TO, goal, goal), "p --> p"},
        {"until", bin(NK_ALL_UNTIL, goal, goal), "A[p U p] "},
        {"weak until", bin(NK_ALL_WEAK_UNTIL, goal, goal), "A[p W p] "},
        {"A[]*", un(NK_ALL_GLOBALLY_STAR, goal), "A[]* p"},
        {"E<>*", un(NK_EXISTS_EVENTUALLY_STAR, goal), "E<>* p"},
        {"globally and eventually", bin(NK_ALL_GLOBALLY_AND_EVENTUALLY, goal, goal), "A[] ((p) and A<> p) "},
        {"estimate time bound", nary(NK_PROB_DIAMOND_ESTIMATE, {num(1), tru, bound100, goal}), "Pr[<=100](<> p) ?"},
        {"estimate step bound", nary(NK_PROB_DIAMOND_ESTIMATE, {num(0), tru, bound100, goal}), "Pr[#<=100](<> p) ?"},
        {"estimate clock bound", nary(NK_PROB_BOX_ESTIMATE, {timeBound, tru, bound100, goal}), "Pr[c<=100]([] p) ?"},
        {"test", nary(NK_PROB_BOX_TEST, {num(1), bound100, goal, expression_t::makeDouble(0.25)}),
         "Pr[<=100]([] p) >= 0.250000"},
        {"expectation max", nary(NK_EXPECTATION, {num(1), bound100, num(5), id(a), num(1)}), "E[<=100; 5] (max: a)"},
        {"expectation min", nary(NK_EXPECTATION, {num(0), bound100, num(5), id(a), num(0)}), "E[#<=100; 5] (min: a)"},
        {"simulate", nary(NK_SIMULATE, {num(3), num(1), bound100, id(a), id(b)}), "simulate[3x <=100]{a, b}"},
        {"control", un(NK_CONTROL, un(NK_ALL_GLOBALLY, goal)), "control: A[] p"},
        {"control reach", un(NK_CONTROL_REACH, goal), "E<> control: p"},
        {"control braced", bin(NK_CONTROL_BRACED, id(a), goal), "{ a} control: p"},
        {"control t two", nary(NK_CONTROL_TIME_TWO, {id(a), id(b), goal}), "control_t*(a,b): p"},
        {"control t one", bin(NK_CONTROL_TIME_ONE, id(a), goal), "control_t*(a): p"},
        {"control t", un(NK_CONTROL_TIME, goal), "control_t*: p"},
        {"control bounded", nary(NK_CONTROL_BOUNDED, {num(1), bound100, goal}), "control[<=100]: p"},
        {"consistency default", bin(NK_CONSISTENCY, id(a), un(NK_ALL_GLOBALLY, num(1))), "consistency: a"},
        {"consistency", bin(NK_CONSISTENCY, id(a), un(NK_ALL_GLOBALLY, goal)), "consistency: a : A[] p"},
        {"refinement", bin(NK_REFINEMENT_LE, id(a), id(b)), "refinement: a <= b"},
        {"refinement ge", bin(NK_REFINEMENT_GE, id(a), id(b)), "refinement: {a} >= b"},
        {"simulation le", bin(NK_SIMULATION_LE, id(a), id(b)), "simulation: a <= {b}"},
        {"simulation ge", bin(NK_SIMULATION_GE, id(a), id(b)), "simulation: {a} >= b"},
        {"composition", nary(NK_COMPOSITION, {id(a), id(b), id(c)}), "(a || b || c)"},
        {"conjunction", nary(NK_CONJUNCTION, {id(a), id(b)}), "(a && b)"},
        {"struct composition", nary(NK_STRUCT_COMPOSITION, {id(a), id(b)}), "(a + b)"},
        {"quotient", bin(NK_QUOTIENT, id(a), id(b)), "a \\ b"},
        {"restriction", bin(NK_RESTRICTION, id(a), id(b)), "{a}{b}"},
        {"implementation", un(NK_IMPLEMENTATION, id(a)), "implementation: a"},
        {"specification", un(NK_SPECIFICATION, id(a)), "specification: a"},
        {"sup", bin(NK_SUPREMUM, goal, id(a)), "sup{p}: a"},
        {"inf", bin(NK_INFIMUM, goal, id(a)), "inf{p}: a"},
        {"mitl", un(NK_MITL_PROPERTY, nary(NK_MITL_UNTIL, {goal, num(0), num(5), goal})), "MITL: pU[0;5]p"},
        {"mitl and", bin(NK_MITL_AND, goal, goal), "p/\\p"},
        {"mitl or", bin(NK_MITL_OR, goal, goal), "p\\/p"},
        {"mitl next", un(NK_MITL_NEXT, goal), "X(p)"},
        {"spawn", nary(NK_SPAWN, {id(a)}), "SPAWN"},
        {"exit", expression_t::makeExit(), "EXIT"},
        {"numof", un(NK_NUMOF, id(a)), "numof(a)"},
        {"dynamic forall", nary(NK_DYNAMIC_FORALL, {id(a), id(b), goal}), "forall (a : b )( p)"},
        {"foreach", nary(NK_FOREACH, {id(a), id(b), goal}), "foreach (a : b )( p)"},
        {"process member", bin(NK_PROCESS_MEMBER, id(a), id(b)), "b.a"},
    };
    for (const TextCase& t : cases) {
        EXPECT_EQ(t.expr.render(), t.text) << t.name;
    }
}

// A forall over a range-typed binding prints the binding's type in its own quoted form after the
// name.
TEST_F(ExpressionTextTest, QuantifiersAndMembers) {
    scope_t q = scope_t::makeNested(scope);
    binding_t i = q.declare("i", type_t::makeRange(intT, num(0), num(3)), nullptr);
    expression_t forall = bin(NK_FORALL, id(i), bin(NK_LESS, id(i), num(4)));
    EXPECT_EQ(forall.render(), "forall (i:(range (int) \"0\" \"3\")) i < 4");

    // A member's name is looked up by index in the record type of the base: index 1 of {x, y}
    // gives r.y, while a base of type int gives an empty string.
    type_t rec = type_t::makeRecord({intT, intT}, {"x", "y"});
    binding_t r = scope.declare("r", rec, nullptr);
    EXPECT_EQ(expression_t::makeMember(id(r), 1, NO_SPAN, intT).render(), "r.y");
    EXPECT_EQ(expression_t::makeMember(id(a), 0, NO_SPAN, intT).render(), "");
}

// render throws std::runtime_error for kinds with no printed form, even when such a node is nested
// inside a printable one. The messages are compared exactly, and scenario gives a different
// message from the other two.
TEST_F(ExpressionTextTest, KindsWithoutPrintedFormFail) {
    // The lambda returns "no exception" when render succeeds, so a missing throw shows up as a
    // readable mismatch.
    auto messageOf = [](const expression_t& e) {
        try {
            e.render();
        } catch (const std::runtime_error& err) {
            return std::string(err.what());
        }
        return std::string("no exception");
    };
    EXPECT_EQ(messageOf(un(NK_SCENARIO, id(a))), "Strange exception");
    EXPECT_EQ(messageOf(nary(NK_MITL_DYNAMIC_EXISTS, {id(a), id(b), id(c)})), "Strange expression");
    EXPECT_EQ(messageOf(bin(NK_ADD, id(a), un(NK_UNNAMED_66, id(b)))), "Strange expression");
}
