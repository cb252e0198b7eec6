// Typing rules of query expressions: one row per rule and per check of the
// bounded queries, simulations, supremum and infimum, and compositions of
// processes. The query grammar is not used here: nodes are built over
// operands parsed from model text, in the operand layouts the query
// builders produce.
#include "checker_fixture.h"

namespace test_typecheck {
namespace {

// Each test builds query nodes by hand and checks them one at a time, so every row exercises a
// single typing rule. The model below supplies the operands: a clock, integers, a double, a
// struct, constants, channels and processes.
class QueryTypingTest : public CheckerTest {
protected:
    // The declarations give one operand of each kind the rows need. g assigns i, so it is the
    // operand with a side effect. cd is a constant that is not an integer.
    void SetUp() override {
        declare(
            "clock x; int i; int j; bool b; double d; const int N = 5; const double cd = 2.5; chan c1; chan c2;"
            "typedef struct { int a; } Rec; Rec r; int g() { i = 1; return i; }");
        // P and Q are defined with empty bodies and enlisted as processes, so their names are
        // valid process operands in the composition rows.
        beginTemplate("P");
        endTemplate();
        system.enlistProcess(system.templates().back());
        beginTemplate("Q");
        endTemplate();
        system.enlistProcess(system.templates().back());
        // D is declared dynamic before it is defined and is not enlisted. That makes it usable as
        // the domain of "sum (q : D)" in the simulation row.
        declareDynamic("D");
        beginTemplate("D");
        endTemplate();
        // Traversing the system runs the checker over the setup declarations. expectNoErrors then
        // fails the test early if the fixture itself produced a diagnostic, so a later failing row
        // is not caused by the setup.
        system.traverse(checker());
        expectNoErrors("setup");
    }

    expression_t list(const std::vector<std::string>& texts) { return node(NK_LIST, texts); }
    expression_t eventually(const std::string& text) { return node(NK_EXISTS_EVENTUALLY, {text}); }

    // The node, checked; msg may name the node itself as "#".
    void expectNode(const expression_t& e, const std::string& outcome, std::string diagnostics) {
        // The node kind goes into the trace, so a failing row names the query form it belongs to.
        SCOPED_TRACE(e.nodeKind());
        // Every "#" is replaced by the rendering of the node's whole span. For example,
        // "$Type_error @ #" becomes "$Type_error @ " followed by the node's own text. The search
        // restarts from the start after each replacement.
        for (size_t at = diagnostics.find('#'); at != std::string::npos; at = diagnostics.find('#')) {
            diagnostics.replace(at, 1, renderedAt(e, e.span().start, e.span().end));
        }
        checkNode(e, outcome, diagnostics);
    }
    // Parses each operand text on its own and builds the node over them in the given order.
    // Operand position therefore decides which check applies.
    void expect(nodekind_t kind, const std::vector<std::string>& operands, const std::string& outcome,
                const std::string& diagnostics) {
        expectNode(node(kind, operands), outcome, diagnostics);
    }
};

TEST_F(QueryTypingTest, PathFormulasAndControlForms) {
    expect(NK_EXISTS_EVENTUALLY, {"b"}, "formula", "");
    expect(NK_ALL_GLOBALLY, {"x > 5 && i == 2"}, "formula", "");
    expect(NK_ALL_GLOBALLY_STAR, {"x != 5"}, "formula", "");
    expect(NK_CONTROL_TIME, {"b"}, "formula", "");
    // A double is neither boolean nor a clock constraint, so the globally form refuses it. The
    // error is reported at the node itself, not at the operand.
    expect(NK_ALL_GLOBALLY, {"d"}, "refused", "$Type_error @ #");
    expect(NK_LEADS_TO, {"b", "x < 5"}, "formula", "");
    expect(NK_ALL_UNTIL, {"b", "d"}, "refused", "$Type_error @ #");
    // Nesting one path quantifier inside another passes typing. Nesting is only refused later by
    // verifyProperty.
    expectNode(nodeOver(NK_EXISTS_EVENTUALLY, {eventually("b")}), "formula", "");
    expectNode(nodeOver(NK_CONTROL_BRACED, {list({"b", "x < 5"}), parse("b")}), "formula", "");
    // An empty list of bounds is accepted in the braced control form.
    expectNode(nodeOver(NK_CONTROL_BRACED, {nodeOver(NK_LIST, {}), parse("b")}), "formula", "");
    // A single double in the list of bounds refuses the whole braced node, and the error lands on
    // the node rather than on d.
    expectNode(nodeOver(NK_CONTROL_BRACED, {list({"b", "d"}), parse("b")}), "refused", "$Type_error @ #");
    // The scenario and timed-logic nodes accept a double operand, so these three rows check no
    // operand type.
    expect(NK_SCENARIO, {"d"}, "formula", "");
    expect(NK_MITL_PROPERTY, {"d"}, "formula", "");
    expect(NK_MITL_AND, {"b", "d"}, "formula", "");
    // The quantifiers of the timed logic have no rule: they keep their type.
    expect(NK_MITL_DYNAMIC_EXISTS, {"b", "b", "b"}, "unknown", "");
}

TEST_F(QueryTypingTest, ProbabilityOfPathFormula) {
    expect(NK_PROB_BOX_TEST, {"x", "5", "b", "i"}, "formula", "");  // the probability is not checked
    // In the order the rows use, the operands are a clock, a compile-time bound, a path predicate
    // and a probability. The integer 1 in the clock position and the constant N as bound are
    // accepted.
    expect(NK_PROB_DIAMOND_TEST, {"1", "N", "x < 5", "1"}, "formula", "");
    expect(NK_PROB_BOX_TEST, {"x", "5", "d", "1"}, "refused", "$Boolean_expected @ d");
    // Both faults are reported, and in operand order: the clock first, then the bound that is not
    // constant.
    expect(NK_PROB_BOX_TEST, {"j", "i", "b", "1"}, "refused",
           "$Clock_expected @ j; $Must_be_computable_at_compile_time @ i");
    // Three operands instead of four do not fit the layout, so the node is refused as a whole.
    expect(NK_PROB_BOX_TEST, {"x", "5", "b"}, "refused", "$Type_error @ #");
}

TEST_F(QueryTypingTest, ProbabilityEstimation) {
    expect(NK_PROB_BOX_ESTIMATE, {"x", "d", "5", "b"}, "formula", "");  // no check of the run condition
    // Unlike the box form above, the diamond form does check its second operand to be boolean.
    expect(NK_PROB_DIAMOND_ESTIMATE, {"x", "d", "5", "b"}, "refused", "$Boolean_expected @ d");
    // The diamond form also checks its fourth operand. With three wrong operands, all three errors
    // appear in operand order.
    expect(NK_PROB_DIAMOND_ESTIMATE, {"j", "true", "i", "d"}, "refused",
           "$Clock_expected @ j; $Must_be_computable_at_compile_time @ i; $Boolean_expected @ d");
    expect(NK_PROB_DIAMOND_ESTIMATE, {"x", "b", "5"}, "refused", "$Type_error @ #");
}

TEST_F(QueryTypingTest, ComparisonOfProbabilities) {
    // The operands are two halves of four each. In each half they are a clock, a bound, a number
    // and a predicate.
    expect(NK_PROB_COMPARE, {"x", "5", "1", "b", "0", "5", "2", "b"}, "formula", "");
    // The constant 0 is accepted in the clock position of either half.
    expect(NK_PROB_COMPARE, {"0", "5", "1", "b", "x", "5", "2", "b"}, "formula", "");
    // The expected order lists the clock errors of both halves before the bound and predicate
    // errors. The two clock operands are therefore checked before the rest of each half.
    expect(NK_PROB_COMPARE, {"i", "j", "1", "d", "r.a", "i", "2", "d"}, "refused",
           "$Clock_expected @ i; $Clock_expected @ r.a; $Must_be_computable_at_compile_time @ j; "
           "$Boolean_expected @ d; $Must_be_computable_at_compile_time @ i; $Boolean_expected @ d");
    expect(NK_PROB_COMPARE, {"x", "5", "1", "b"}, "refused", "$Type_error @ #");
}

TEST_F(QueryTypingTest, ExpectedValue) {
    // A double is accepted as the expression whose value is taken.
    expect(NK_EXPECTATION, {"x", "5", "10", "d", "1"}, "formula", "");
    // Both bound operands must be compile-time constants, and the struct r is refused as not a
    // number. All three errors are reported.
    expect(NK_EXPECTATION, {"x", "i", "j", "r", "1"}, "refused",
           "$Must_be_computable_at_compile_time @ i; $Must_be_computable_at_compile_time @ j; $Number_expected @ r");
    expect(NK_EXPECTATION, {"x", "5", "10", "d"}, "refused", "$Type_error @ #");
}

TEST_F(QueryTypingTest, Simulation) {
    // The shortest accepted layout is the run count, the clock and the bound, with no observed
    // expressions.
    expect(NK_SIMULATE, {"10", "x", "5"}, "formula", "");
    // Observed expressions may be a clock, an integer, a double, a clock constraint or a sum over
    // a dynamic template.
    expect(NK_SIMULATE, {"10", "x", "5", "x", "i", "d", "x < 5", "sum (q : D) (x < 5)"}, "formula", "");
    // Only the first refusal is reported: j and r are wrong too but do not appear.
    expect(NK_SIMULATE, {"i", "j", "i", "r"}, "refused", "$Integer_expected @ i");
    expect(NK_SIMULATE, {"10", "j", "5", "x"}, "refused", "$Clock_expected @ j");
    expect(NK_SIMULATE, {"10", "x", "i", "x"}, "refused", "$Must_be_computable_at_compile_time @ i");
    // The bound must be an integer constant; the constant double cd is refused.
    expect(NK_SIMULATE, {"10", "x", "cd", "x"}, "refused", "$Integer_expected @ cd");
    // The struct r is refused as an observed expression. The row stops there, so the side effect
    // of g() is not reported.
    expect(NK_SIMULATE, {"10", "x", "5", "r", "g()"}, "refused", "$Integer_or_clock_expected @ r");
    expect(NK_SIMULATE, {"10", "x", "5", "i", "g()"}, "refused", "$Property_must_be_side-effect_free @ g()");
}

TEST_F(QueryTypingTest, SimulationWithFilter) {
    // The layout is the run count, the clock, the bound, the observed expressions, a filter
    // predicate and a final integer.
    expect(NK_SIMULATE_FILTERED, {"10", "x", "5", "i", "b", "3"}, "formula", "");
    // The final operand must be an integer constant, so the variable j is refused.
    expect(NK_SIMULATE_FILTERED, {"10", "x", "5", "i", "b", "j"}, "refused", "$Integer_expected @ j");
    // The double filter d is reported, and the struct r among the observed expressions is not.
    expect(NK_SIMULATE_FILTERED, {"10", "x", "5", "r", "d", "3"}, "refused", "$Boolean_expected @ d");
    expect(NK_SIMULATE_FILTERED, {"10", "x", "5", "i", "g() == 1", "3"}, "refused",
           "$Property_must_be_side-effect_free @ g() == 1");
    // The filter predicate is no observed expression.
    expect(NK_SIMULATE_FILTERED, {"10", "x", "5", "b", "3"}, "formula", "");
}

TEST_F(QueryTypingTest, ControlWithBound) {
    // The bounded control form takes a clock, a constant bound and a path formula built as its own
    // node.
    expectNode(nodeOver(NK_CONTROL_BOUNDED, {parse("x"), parse("5"), eventually("b")}), "formula", "");
    expectNode(nodeOver(NK_CONTROL_BOUNDED, {parse("j"), parse("i"), eventually("b")}), "refused",
               "$Clock_expected @ j; $Must_be_computable_at_compile_time @ i");
    expectNode(nodeOver(NK_CONTROL_BOUNDED, {parse("j"), parse("5"), eventually("b")}), "refused",
               "$Clock_expected @ j");
    // A plain double parsed in the path formula's place is refused at the node.
    expect(NK_CONTROL_BOUNDED, {"x", "5", "d"}, "refused", "$Type_error @ #");
}

TEST_F(QueryTypingTest, SupremumAndInfimum) {
    // The supremum takes a predicate and a list of the expressions to maximise; a clock and an
    // integer are both accepted.
    expectNode(nodeOver(NK_SUPREMUM, {parse("b"), list({"x", "i"})}), "formula", "");
    expectNode(nodeOver(NK_INFIMUM, {parse("d"), list({"x"})}), "refused", "$Boolean_expected @ d");
    expect(NK_SUPREMUM, {"b", "i"}, "refused", "$Type_error @ #");
    // Both d and r are wrong for a supremum. Only d, the first list element, is reported.
    expectNode(nodeOver(NK_SUPREMUM, {parse("b"), list({"d", "r"})}), "refused", "$Type_error @ d");
    expectNode(nodeOver(NK_SUPREMUM, {parse("b"), list({"i++"})}), "refused",
               "$Expression_must_be_side-effect_free @ i++");
}

TEST_F(QueryTypingTest, CompositionsOfProcesses) {
    // The restriction is built once and then reused as an operand of both simulation nodes below.
    expression_t restriction = nodeOver(NK_RESTRICTION, {list({"P", "Q"}), list({"c1", "c2"})});
    expectNode(restriction, "formula", "");
    // The first list must name processes; a channel there is refused.
    expectNode(nodeOver(NK_RESTRICTION, {list({"c1"}), list({"c1"})}), "refused",
               "$Composition_of_processes_expected @ c1");
    // The second list must name channels; a process there is refused.
    expectNode(nodeOver(NK_RESTRICTION, {list({"P"}), list({"P"})}), "refused", "$List_of_channels_expected @ P");
    expectNode(nodeOver(NK_SIMULATION_LE, {restriction, list({"P"})}), "formula", "");
    expectNode(nodeOver(NK_SIMULATION_GE, {list({"Q"}), restriction}), "formula", "");
    // A boolean and a channel list are both refused as compositions, and each side is reported.
    expectNode(nodeOver(NK_SIMULATION_LE, {parse("b"), list({"c1"})}), "refused",
               "$Composition_of_processes_expected @ b; $Composition_of_processes_expected @ c1");
    expect(NK_REFINEMENT_LE, {"P", "Q"}, "formula", "");
    expect(NK_REFINEMENT_GE, {"i", "j"}, "formula", "");  // any identifiers
    expect(NK_REFINEMENT_LE, {"P", "i + 1"}, "refused", "$Process_expression_expected @ i + 1");
    // A composition types as TIgraph rather than formula, and its third operand i is accepted.
    expect(NK_COMPOSITION, {"P", "Q", "i"}, "TIgraph", "");
    expect(NK_STRUCT_COMPOSITION, {"P", "1", "2"}, "refused",
           "$Process_expression_expected @ 1; $Process_expression_expected @ 2");
    // The quotient accepts a conjunction node built from process names as its first operand.
    expectNode(nodeOver(NK_QUOTIENT, {node(NK_CONJUNCTION, {"P", "Q"}), parse("Q")}), "TIgraph", "");
    expect(NK_QUOTIENT, {"i", "Q"}, "refused", "$Process_expression_expected @ i");  // process names only
    // Consistency of a process against a formula also types as TIgraph.
    expectNode(nodeOver(NK_CONSISTENCY, {parse("P"), node(NK_ALL_GLOBALLY, {"true"})}), "TIgraph", "");
    // Both operands are reported: i is not a process, and d is not a formula.
    expect(NK_CONSISTENCY, {"i", "d"}, "refused",
           "$Process_expression_expected @ i; $Property_must_be_a_valid_formula @ d");
    expect(NK_IMPLEMENTATION, {"P"}, "formula", "");
    // The specification form needs a process expression; the integer i is refused.
    expect(NK_SPECIFICATION, {"i"}, "refused", "$Process_expression_expected @ i");
}

}  // namespace
}  // namespace test_typecheck
