// verifyProperty: side effects, formula class, nesting of path quantifiers,
// clock bounds of control properties, quantifiers of the timed logic.
#include "checker_fixture.h"

namespace test_typecheck {
namespace {

// Checks what verifyProperty reports beyond typing. The model has two clocks for the difference
// rows and one enlisted process for the graph rows.
class PropertyCheckTest : public CheckerTest {
protected:
    void SetUp() override {
        declare("clock x; clock y; int i; bool p; bool q; double d;");
        beginTemplate("P");
        endTemplate();
        system.enlistProcess(system.templates().back());
        expectNoErrors("setup");
    }

    // Verifies the property and answers its diagnostics; "#" in an expected
    // text stands for the rendered property.
    std::string verify(const expression_t& property) {
        // Clearing before and after means each call answers only this property's diagnostics, and
        // later checks start empty.
        clearDiagnostics();
        checker().verifyProperty(property);
        std::string text = diagnosticsAt(property);
        clearDiagnostics();
        return text;
    }
    expression_t unary(nodekind_t kind, const expression_t& operand) { return nodeOver(kind, {operand}); }
    expression_t eventually(const std::string& text) { return node(NK_EXISTS_EVENTUALLY, {text}); }
    std::string rendered(const expression_t& e) { return renderedAt(e, e.span().start, e.span().end); }
};

// Of two nested path quantifiers, only the inner one is reported.
TEST_F(PropertyCheckTest, NestedPathQuantifiersAreReportedAtTheInnerOne) {
    expression_t inner = eventually("p");
    expression_t property = unary(NK_EXISTS_EVENTUALLY, inner);
    EXPECT_EQ(verify(property), "$Nesting_of_path_quantifiers_is_not_allowed @ " + rendered(inner));
}

// The assignment inside makes the whole property the reported position, not the assignment.
TEST_F(PropertyCheckTest, SideEffectsAreReportedAtTheProperty) {
    expression_t property = eventually("(i = 1)");
    EXPECT_EQ(verify(property), "$Property_must_be_side-effect_free @ " + rendered(property));
}

// State formulas, leads-to and deadlock under a path quantifier pass with no diagnostic.
TEST_F(PropertyCheckTest, StateAndLeadsToFormulasAreAccepted) {
    EXPECT_EQ(verify(node(NK_ALL_GLOBALLY, {"x > 5"})), "");
    EXPECT_EQ(verify(node(NK_LEADS_TO, {"p", "q && x < 3"})), "");
    EXPECT_EQ(verify(nodeOver(NK_EXISTS_EVENTUALLY, {expression_t::makeDeadlock()})), "");
}

// Once typing fails, the formula checks add nothing more.
TEST_F(PropertyCheckTest, IllTypedPropertyGetsOnlyItsTypingErrors) {
    expression_t property = node(NK_EXISTS_EVENTUALLY, {"d"});
    EXPECT_EQ(verify(property), "$Type_error @ " + rendered(property));
}

TEST_F(PropertyCheckTest, NonFormulaIsRefused) {
    // A value is well typed but no formula; its operands are no constraints.
    expression_t property = parse("x + 1");
    // x + 1 is refused as a formula, and its clock operand draws a nesting error too.
    EXPECT_EQ(verify(property),
              "$Property_must_be_a_valid_formula @ x + 1; $Nesting_of_path_quantifiers_is_not_allowed @ x");
}

// The clock bound subject is no constraint; statistical queries are not
// tested for nesting.
TEST_F(PropertyCheckTest, StatisticalQueriesAreNotTestedForNesting) {
    // Neither statistical query draws a nesting or formula error here.
    EXPECT_EQ(verify(node(NK_PROB_DIAMOND_ESTIMATE, {"x", "true", "10", "p"})), "");
    EXPECT_EQ(verify(node(NK_SIMULATE, {"10", "x", "5", "x", "i"})), "");
}

TEST_F(PropertyCheckTest, ConsistencyOfProcessGraphNeedsNoFormulaType) {
    expression_t property = nodeOver(NK_CONSISTENCY, {parse("P"), node(NK_ALL_GLOBALLY, {"true"})});
    EXPECT_EQ(verify(property), "");
    // Any other process graph is no formula, and its operands no constraints.
    expression_t graph = node(NK_COMPOSITION, {"P", "P"});
    // A composition is not a formula. Each process operand also draws a nesting error, one per P.
    EXPECT_EQ(verify(graph), "$Property_must_be_a_valid_formula @ " + rendered(graph) +
                                 "; $Nesting_of_path_quantifiers_is_not_allowed @ P"
                                 "; $Nesting_of_path_quantifiers_is_not_allowed @ P");
}

TEST_F(PropertyCheckTest, ClockBoundsOfControlProperties) {
    // Each row pairs a bound placed in a braced control property with the diagnostics expected for
    // it.
    struct Row {
        const char* bound;
        const char* diagnostics;
    };
    // Lower bounds must be weak and upper bounds strict, whichever side the clock is on. Equality,
    // disequality and clock differences are refused. In a compound bound, each wrong comparison is
    // reported separately.
    const Row rows[] = {
        {"x < 5", ""},
        {"x >= 2", ""},
        {"2 <= x", ""},
        {"5 > x", ""},
        {"x <= 5", "$Clock_lower_bound_must_be_weak_and_upper_bound_strict @ x <= 5"},
        {"x > 2", "$Clock_lower_bound_must_be_weak_and_upper_bound_strict @ x > 2"},
        {"2 < x", "$Clock_lower_bound_must_be_weak_and_upper_bound_strict @ 2 < x"},
        {"5 >= x", "$Clock_lower_bound_must_be_weak_and_upper_bound_strict @ 5 >= x"},
        {"x == 5", "$Clock_lower_bound_must_be_weak_and_upper_bound_strict @ x == 5"},
        {"5 != x", "$Clock_lower_bound_must_be_weak_and_upper_bound_strict @ 5 != x"},
        {"x - y < 3", "$Clock_differences_are_not_supported @ x - y < 3"},
        {"x < y", "$Clock_differences_are_not_supported @ x < y"},
        {"x < 5 && x >= 2", ""},
        {"p && (x <= 5 || x > 7)",
         "$Clock_lower_bound_must_be_weak_and_upper_bound_strict @ x <= 5; "
         "$Clock_lower_bound_must_be_weak_and_upper_bound_strict @ x > 7"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bound);
        expression_t property = nodeOver(NK_CONTROL_BRACED, {node(NK_LIST, {row.bound}), eventually("p")});
        EXPECT_EQ(verify(property), row.diagnostics);
    }
    // Only the braced control form is held to these bounds.
    EXPECT_EQ(verify(node(NK_ALL_GLOBALLY, {"x <= 5"})), "");
}

TEST_F(PropertyCheckTest, TimedLogicQuantifiersOnlyInTimedLogicProperties) {
    expression_t quantifier = node(NK_MITL_DYNAMIC_EXISTS, {"p", "p", "p"});
    // The type is assigned by hand because typing leaves this quantifier unknown.
    quantifier.assignType(type_t::makePrimitive(NK_FORMULA));
    expression_t inside = nodeOver(NK_MITL_PROPERTY, {quantifier});
    EXPECT_EQ(verify(inside), "");
    expression_t outside = nodeOver(NK_EXISTS_EVENTUALLY, {quantifier});
    // Outside a timed-logic property the quantifier draws two errors: a nesting error at the
    // quantifier and a misplacement error at the property.
    EXPECT_EQ(verify(outside), "$Nesting_of_path_quantifiers_is_not_allowed @ " + rendered(quantifier) +
                                   "; MITL inside forall or exists in non-MITL property @ " + rendered(outside));
}

TEST_F(PropertyCheckTest, HybridClockExpressions) {
    expression_t clock = parse("x");
    expression_t integer = parse("i");
    expression_t writing = parse("x = 5");
    expression_t illTyped = parse("x + p'");
    // Each expression is checked on its own. x passes, and the other three each report one error.
    // For x + p', only the subterm p' is reported.
    for (const expression_t& e : {clock, integer, writing, illTyped}) checker().verifyHybridClock(e);
    EXPECT_EQ(errorsAt(), "$Clock_expected @ i; $Index_must_be_side-effect_free @ x = 5; $Type_error @ p'");
}

}  // namespace
}  // namespace test_typecheck
