// Statement builder driven by the real grammar: declaration texts read into
// a parsed system, checking that the builder and the readers agree on the
// calling order (stacks and frames balanced) and on the diagnostics.
#include "parse_helper.h"

#include "reader/parse_drivers.h"
#include "reader/statement_builder.h"
#include "reader/syntax.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VESK {
namespace {

using test_reader::DeclaringBuilder;

// Reads declaration text through the real grammar into a DeclaringBuilder that writes into system.
class GrammarTest : public ::testing::Test {
protected:
    std::vector<std::string> read(const std::string& text) {
        // Earlier diagnostics are discarded so that each call returns only the messages of its own
        // text, in the order they were recorded.
        system.discardErrors();
        readFragment(text.c_str(), builder, true, PART_DECLARATIONS, "/nta/declaration");
        // When reading is done, both stacks must be empty and only the global frame may be left.
        // This proves that every begin call was matched by its end call, even when the text had
        // faults.
        EXPECT_TRUE(builder.fragmentStack().empty()) << text;
        EXPECT_TRUE(builder.typeFragmentStack().empty()) << text;
        EXPECT_EQ(builder.frameCount(), 1u) << text;
        std::vector<std::string> messages;
        for (const diagnostic_t& d : system.errorList()) messages.push_back(d.message);
        return messages;
    }

    // Finds a name in the global scope; the test fails if it is absent, and a default binding is
    // returned.
    binding_t global(const std::string& name) {
        binding_t found;
        EXPECT_TRUE(system.globalDeclarations().scope.lookup(name, found)) << name;
        return found;
    }

    TimedAutomataSystem system;
    DeclaringBuilder builder{system};
};

TEST_F(GrammarTest, DeclarationsWithArraysStructuresTypedefsAndInitialisers) {
    EXPECT_EQ(read("const int N = 3;\n"
                   "typedef int[0,N-1] id_t;\n"
                   "int a[4] = { 1, 2, 3, 4 };\n"
                   "id_t b[N];\n"
                   "struct { int x; bool y; } s = { 1, true };\n"
                   "clock c[2];\n"),
              std::vector<std::string>{});
    EXPECT_TRUE(global("a").declaredType().hasKind(NK_ARRAY));
    EXPECT_TRUE(global("s").declaredType().hasKind(NK_RECORD));
    const type_t b = global("b").declaredType();
    ASSERT_EQ(b.kindCode(), NK_ARRAY);
    // The element type of b stays a label that names id_t instead of being replaced by the range
    // it stands for.
    EXPECT_EQ(b.child(0).kindCode(), NK_LABEL);
    EXPECT_EQ(b.child(0).childLabel(0), "id_t");
}

TEST_F(GrammarTest, FunctionsWithTheirBodies) {
    EXPECT_EQ(read("int x;\n"
                   "int f(int &r, int v) {\n"
                   "  int i;\n"
                   "  for (i = 0; i < v; i++) { r = r + i; }\n"
                   "  while (false) x++;\n"
                   "  do { x--; } while (x > 0);\n"
                   "  for (k : int[0,3]) { x = k; }\n"
                   "  if (v > 1) return 1; else { return 2; }\n"
                   "}\n"
                   "void g() { assert(x == 0); }\n"),
              std::vector<std::string>{});
    // f is declared before g, so it is the first entry in the function list.
    const functiondef_t& f = system.globalDeclarations().functions.front();
    ASSERT_NE(f.body, nullptr);
    // for, while, do-while, ranged for and if; `int i` is a declaration
    EXPECT_EQ(f.body->statements.size(), 5u);
    // f always returns because the final if returns in both branches.
    EXPECT_TRUE(f.body->alwaysReturns());
}

// f's if has no else, so f records both the recursion and the missing return. g and h then each
// record one mismatch between a return and the declared return type.
TEST_F(GrammarTest, FunctionFaultsAreRecorded) {
    EXPECT_EQ(read("int f(int n) { if (n > 0) return f(n - 1); }\n"
                   "void g() { return 1; }\n"
                   "int h() { return; }\n"),
              (std::vector<std::string>{"$Recursion_is_not_allowed", "$Return_statement_expected",
                                        "$return_with_a_value_in_function_returning_void",
                                        "$return_with_no_value_in_function_returning_non-void"}));
}

// Each faulty declaration records one message and reading goes on, so the last line is still
// declared as bool. The two typedefs of T on one line record the duplicate instead of throwing out
// of the reader.
TEST_F(GrammarTest, DeclarationFaultsAreRecordedAndReadingGoesOn) {
    EXPECT_EQ(read("int y = zz;\n"
                   "struct { clock c; } s;\n"
                   "bool a[bool];\n"
                   "typedef int T; typedef bool T;\n"
                   "const int K;\n"
                   "bool ok = forall (i : int[0,3]) i < 2;\n"),
              (std::vector<std::string>{"$Unknown_identifier: zz", "$Invalid_type_in_structure",
                                        "$Array_must_be_defined_over_an_integer_range_or_a_scalar_set",
                                        "$Duplicate_definition_of T", "$Constants_must_have_an_initialiser"}));
    EXPECT_EQ(global("ok").declaredType().kindCode(), NK_BOOL);
}

// Q is declared as a defined dynamic template that has an int v, so p.v resolves inside sum,
// forall and exists over Q.
TEST_F(GrammarTest, QuantifiersOverDynamicTemplates) {
    templatedef_t& q = system.declareDynamicTemplate("Q", scope_t::makeRoot());
    q.isDefined = 1;
    q.declarations.scope.declare("v", type_t::makePrimitive(NK_INT), nullptr);
    EXPECT_EQ(read("int n = sum (p : Q) (p.v);\n"), std::vector<std::string>{});
    EXPECT_EQ(read("bool a = forall (p : Q) (p.v > 1);\n"), std::vector<std::string>{});
    // The inner exists binds its own p over Q, which shadows the outer p inside its parentheses.
    EXPECT_EQ(read("bool b = forall (p : Q) (exists (p : Q) (p.v > 0) && p.v > 1);\n"), std::vector<std::string>{});
    // An unknown template name records two messages: one from the identifier lookup and one from
    // the quantifier.
    EXPECT_EQ(read("bool c = forall (p : Zz) (true);\n"),
              (std::vector<std::string>{"$Unknown_identifier: Zz", "Unknown dynamic template Zz used in for all"}));
}

}  // namespace
}  // namespace VESK
