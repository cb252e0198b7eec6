// Typing rules of assignments, increments, subscripts, inline if, comma,
// calls and the constructs of dynamic templates: one row per rule step.
#include "checker_fixture.h"

namespace test_typecheck {
namespace {

// Checks assignments, increments, subscripts, inline if, comma, calls and dynamic-template
// constructs. Some rows report an error yet still give the node a type, so the expected
// diagnostics and type are checked separately.
class UpdateTypingTest : public CheckerTest {
protected:
    void SetUp() override {
        declareHand("cost", type_t::makePrimitive(NK_COST));
        // S and T are distinct scalar sets, so sa, indexed by S, can test index compatibility. inc
        // takes a reference, so it needs an assignable argument.
        declare(
            "clock x; int i; int j; bool b; double d; const int N = 5; int a[3];"
            "typedef scalar[3] S; typedef scalar[2] T; S s1; T t1; int sa[S];"
            "typedef struct { int a; bool c; } Rec; Rec r; Rec s;"
            "int f(int k) { return k; } int f2(int k, int m) { return k; }"
            "void inc(int &k) { k++; } void nothing() { }");
        beginTemplate("P");
        endTemplate();
        // D is declared dynamic with one int parameter and then defined. Its template is kept for
        // the exit tests.
        declareDynamic("D", "int k");
        dynamicTemplate = &beginTemplate("D", "int k");
        endTemplate();
        // Dx is declared dynamic but never defined, which the spawn row relies on.
        declareDynamic("Dx", "int k");
        system.traverse(checker());  // write sets of the functions
        expectNoErrors("setup");
    }

    // Points into the system's template list at the definition of D. Set in SetUp.
    templatedef_t* dynamicTemplate = nullptr;
};

TEST_F(UpdateTypingTest, Assignment) {
    // An assignment takes the left operand's type. A constant is not assignable, but an inline if
    // of two variables is.
    check({
        {"i = 2", "int", ""},
        {"d = i", "double", ""},
        {"x = 0", "clock", ""},
        {"r = s", "struct", ""},
        {"i = 2.5", "refused", "$Incompatible_types @ i = 2.5"},
        {"i = r", "refused", "$Incompatible_types @ i = r"},
        {"5 = i", "refused", "$Left_hand_side_value_expected @ 5"},
        {"N = 1", "refused", "$Left_hand_side_value_expected @ N"},
        {"(b ? i : j) = 3", "int", ""},
    });
}

TEST_F(UpdateTypingTest, AddAssignmentReportsAndStaysTyped) {
    // These rows report their error yet the node is still typed with the left operand's type.
    check({
        {"i += 2", "int", ""},
        {"cost += 2", "cost", ""},
        {"d += 1.0", "double", "$Increment_operator_can_only_be_used_for_integers_and_cost_variables @ d += 1.0"},
        {"N += 1", "int", "$Left_hand_side_value_expected @ N"},
    });
}

TEST_F(UpdateTypingTest, OtherCompoundAssignments) {
    // Compound operators other than += refuse double and cost outright.
    check({
        {"i -= 1", "int", ""},
        {"i /= 2", "int", ""},
        {"i %= 2", "int", ""},
        {"i *= 2", "int", ""},
        {"i &= 1", "int", ""},
        {"i |= 1", "int", ""},
        {"i ^= 1", "int", ""},
        {"i <<= 1", "int", ""},
        {"i >>= 1", "int", ""},
        {"d -= 1", "refused", "$Non-integer_types_must_use_regular_assignment_operator @ d -= 1"},
        {"cost -= 1", "refused", "$Non-integer_types_must_use_regular_assignment_operator @ cost -= 1"},
        {"N *= 2", "refused", "$Left_hand_side_value_expected @ N"},
    });
}

TEST_F(UpdateTypingTest, IncrementsAndDecrements) {
    // Increment needs an assignable integer; bool is refused.
    check({
        {"i++", "int", ""},
        {"++i", "int", ""},
        {"i--", "int", ""},
        {"--i", "int", ""},
        {"N++", "refused", "$Left_hand_side_value_expected @ N"},
        {"b++", "refused", "$Integer_expected @ b++"},
    });
}

TEST_F(UpdateTypingTest, Subscript) {
    // An index from a different scalar set refuses the subscript. An integer, double or scalar
    // index into the other kind of array is reported but still typed.
    check({
        {"a[1]", "int", ""},
        {"a[true]", "int", ""},
        {"sa[s1]", "int", ""},
        {"sa[t1]", "refused", "$Incompatible_type @ t1"},
        // An index of the wrong kind is reported; the subscript stays typed.
        {"sa[i]", "int", "$Incompatible_type @ i"},
        {"a[s1]", "int", "$Incompatible_type @ s1"},
        {"a[d]", "int", "$Incompatible_type @ d"},
        {"i[1]", "refused", "$Array_expected @ i"},
    });
}

TEST_F(UpdateTypingTest, InlineIf) {
    // The result takes the then-branch's type, and the condition must be integral.
    check({
        {"b ? 1 : true", "int", ""},
        {"b ? true : 1", "bool", ""},
        {"b ? r : s", "struct", ""},
        {"d ? 1 : 2", "refused", "$First_argument_of_inline_if_must_be_an_integer @ d ? 1 : 2"},
        {"b ? 1 : 2.0", "refused", "$Incompatible_arguments_to_inline_if @ b ? 1 : 2.0"},
    });
}

TEST_F(UpdateTypingTest, Comma) {
    // A left operand without effect only draws a warning. Any clock comparison on either side is
    // refused.
    check({
        {"i = 1, j = 2", "int", ""},
        {"i, j = 2", "int", "warning $Expression_does_not_have_any_effect @ i"},
        {"nothing(), i++", "int", "warning $Expression_does_not_have_any_effect @ nothing()"},
        {"x < 5, i = 1", "refused", "$Incompatible_type_for_comma_expression @ x < 5"},
        {"i = 1, x < 5", "refused", "$Incompatible_type_for_comma_expression @ x < 5"},
    });
}

TEST_F(UpdateTypingTest, Call) {
    // A struct argument is refused for an int parameter, and a constant is refused for a reference
    // parameter. Errors inside an argument are reported where they occur.
    check({
        {"f(1)", "int", ""},
        {"nothing()", "void", ""},
        {"inc(i)", "void", ""},
        {"inc(a[1])", "void", ""},
        {"f(r)", "refused", "$Incompatible_argument @ r"},
        {"f2(r, s)", "refused", "$Incompatible_argument @ r; $Incompatible_argument @ s"},
        {"inc(N)", "refused", "$Incompatible_argument @ N"},
        {"f(cos(r))", "refused", "$Number_expected @ r"},
    });
}

TEST_F(UpdateTypingTest, DynamicTemplates) {
    // spawn yields int and needs a defined dynamic template with matching arguments. A sum over D
    // takes its body's kind, such as bool or clock, with the kind shown as type(164) for a clock
    // comparison.
    check({
        {"spawn D(1)", "int", ""},
        {"spawn P()", "refused", "It appears your trying to spawn a non-dynamic template @ spawn P()"},
        {"spawn D(1, 2)", "refused", "Wrong number of arguments @ spawn D(1, 2)"},
        {"spawn D(r)", "refused", "$Incompatible_argument @ r"},
        {"spawn Dx(1)", "refused", "Template is only declared - not defined @ spawn Dx(1)"},
        {"sum (q : D) b", "bool", ""},
        {"sum (q : D) x", "clock", ""},
        {"sum (q : D) (x < 5)", "type(164)", ""},
        {"sum (q : D) r", "refused",
         "A sum can only  be made over integer, double, invariant or guard expressions. @ sum (q : D) r"},
    });
}

// numOf is a word of the query language only: built by hand.
TEST_F(UpdateTypingTest, NumberOfInstances) {
    // numOf of a dynamic template is int. An ordinary template is refused at the whole node.
    checkNode(node(NK_NUMOF, {"D"}), "int", "");
    expression_t ordinary = node(NK_NUMOF, {"P"});
    checkNode(ordinary, "refused", "Not a dynamic template @ " + ordinary.render());
}

TEST_F(UpdateTypingTest, ExitOnlyInDynamicTemplates) {
    // exit is refused outside any template and inside the ordinary template P. Only while D's
    // template scope is open does it type as int.
    check({{"exit()", "refused", "Exit can only be used in templates declared as dynamic @ exit()"}});
    checker().onTemplateStart(system.templates().front());
    check({{"exit()", "refused", "Exit can only be used in templates declared as dynamic @ exit()"}});
    checker().onTemplateStart(*dynamicTemplate);
    check({{"exit()", "int", ""}});
    // Closes the template scope opened for D above.
    checker().onTemplateEnd(*dynamicTemplate);
}

}  // namespace
}  // namespace test_typecheck
