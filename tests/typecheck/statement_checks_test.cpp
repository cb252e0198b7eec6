// Functions and statements: return types, conditions, updates and their
// no-effect warnings, iterations, blocks, assertions, returns, dynamic
// constructs, and the write and read sets of functions.
#include <algorithm>

#include "checker_fixture.h"

namespace test_typecheck {
namespace {

class StatementCheckTest : public CheckerTest {
protected:
    void SetUp() override { declare("clock x; int i; int j; bool b; typedef struct { int a; } Rec; Rec r; int g;"); }

    // Declares functions, walks the system, answers the diagnostics.
    std::string checkFunctions(const std::string& text, bool allowReaderErrors = false) {
        declare(text, allowReaderErrors);
        system.traverse(checker());
        return diagnosticsAt();
    }

    functiondef_t& function(const std::string& name) {
        for (functiondef_t& f : system.globalDeclarations().functions) {
            if (f.binding.spelling() == name) return f;
        }
        throw std::logic_error("no function " + name);
    }

    static std::vector<std::string> names(const std::set<binding_t>& set) {
        std::vector<std::string> result;
        for (const binding_t& b : set) result.push_back(b.spelling());
        std::sort(result.begin(), result.end());
        return result;
    }
};

TEST_F(StatementCheckTest, ReturnTypeMustHoldAValue) {
    EXPECT_EQ(checkFunctions("clock c() { return 0; }"), "$Invalid_return_type @ clock");
}

TEST_F(StatementCheckTest, ReturnedValuesArePassedToTheReturnType) {
    // The reader refuses the first two returns too; the checker has its own
    // say about values only.
    EXPECT_EQ(checkFunctions("void v() { return 1; } int n() { return; } int k() { return r; }", true),
              "$Incompatible_argument @ 1; $Incompatible_argument @ r");
}

TEST_F(StatementCheckTest, ConditionsMustBeIntegral) {
    EXPECT_EQ(checkFunctions("void f() { while (x < 5) i++; if (x > 1) i++; do i++; while (x == 1); "
                             "for (i = 0; x <= 5; i++) ; if (b) i++; else j++; while (i) i--; }"),
              "$Boolean_expected @ x < 5; $Boolean_expected @ x > 1; $Boolean_expected @ x == 1; "
              "$Boolean_expected @ x <= 5");
}

TEST_F(StatementCheckTest, UpdatesWithoutEffectAreWarned) {
    // Comma expressions occur in the parts of for loops: "i = 1, j" is warned
    // at j by the update check, "i, j = 1" at i by the comma rule.
    EXPECT_EQ(checkFunctions("void f() { i; for (i = 1, j; b; i, j = 1) ; for (i; b; j++) ; }"),
              "warning $Expression_does_not_have_any_effect @ i; "
              "warning $Expression_does_not_have_any_effect @ j; "
              "warning $Expression_does_not_have_any_effect @ i; "
              "warning $Expression_does_not_have_any_effect @ i");
}

// A call of a void function is a valid update, without effect here.
TEST_F(StatementCheckTest, UpdateMustHoldAValue) {
    EXPECT_EQ(checkFunctions("void v() { } void f() { x < 5; v(); }"),
              "$Invalid_assignment_expression @ x < 5; warning $Expression_does_not_have_any_effect @ v()");
}

TEST_F(StatementCheckTest, IterationNeedsARange) {
    EXPECT_EQ(checkFunctions("void f() { for (k : int[0,3]) i += k; for (k : const int) i++; }"),
              "$Range_expected @ const int");
}

// The loop variable is constant: the reader puts a const layer (without a
// range of its own) over the clock.
TEST_F(StatementCheckTest, IterationNeedsAnIntegerOrScalarSet) {
    EXPECT_EQ(checkFunctions("void h() { for (k : clock) i++; }"),
              "$Prefix_const_not_allowed_for_clocks @ *; $This_type_cannot_be_declared_const_or_meta @ clock; "
              "$Scalar_set_or_integer_expected @ *");
}

TEST_F(StatementCheckTest, Assertions) {
    EXPECT_EQ(checkFunctions("void f() { assert i++; assert x < 3; }"), "$Assertion_must_be_side-effect_free @ i++");
}

TEST_F(StatementCheckTest, LocalDeclarations) {
    EXPECT_EQ(checkFunctions("void f() { int l = i; int m = i++; int a[2] = { 1, 2 }; double d = 1; }"),
              "$Initialiser_must_be_side-effect_free @ i++; $Invalid_initialiser @ 1");
    functiondef_t& f = function("f");
    for (const variabledef_t& local : f.localVariables) {
        if (local.binding.spelling() != "a") continue;
        ASSERT_EQ(local.initialiser.nodeKind(), NK_LIST);
        EXPECT_EQ(local.initialiser.typeOf(), local.binding.declaredType());  // the normalised list
    }
}

TEST_F(StatementCheckTest, DynamicConstructsOnlyOnEdges) {
    declareDynamic("D");
    beginTemplate("D");
    endTemplate();
    EXPECT_EQ(checkFunctions("void f() { i = spawn D() + 1; j = 2; }"),
              "Dynamic constructs are only allowed on edges! @ i = spawn D() + 1");
}

TEST_F(StatementCheckTest, WriteAndReadSetsHoldOutsideVariablesOnly) {
    EXPECT_EQ(checkFunctions("int f(int p, int &q) { int l = p; g = 1; l = 2; q = j; return i + l; }"), "");
    EXPECT_EQ(names(function("f").changes), (std::vector<std::string>{"g"}));
    EXPECT_EQ(names(function("f").depends), (std::vector<std::string>{"g", "i", "j"}));
}

TEST_F(StatementCheckTest, CallsContributeTheCalleesSets) {
    EXPECT_EQ(checkFunctions("void a() { g = j; } void c() { a(); }"), "");
    EXPECT_EQ(names(function("c").changes), (std::vector<std::string>{"g"}));
    EXPECT_EQ(names(function("c").depends), (std::vector<std::string>{"a", "g", "j"}));  // a: the name called
}

TEST_F(StatementCheckTest, SetsAreComputedForFunctionsWithErrors) {
    EXPECT_EQ(checkFunctions("void f() { g = 1; while (x < 1) ; }"), "$Boolean_expected @ x < 1");
    EXPECT_EQ(names(function("f").changes), (std::vector<std::string>{"g"}));
}

}  // namespace
}  // namespace test_typecheck
