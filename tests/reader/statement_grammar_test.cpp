// Builder calls and recovery of functions and statements.

#include "parse_helper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace test_reader;
using Calls = std::vector<std::string>;

namespace {

// Wraps parse with VESK::PART_DECLARATIONS so most tests here pass only the source text; the
// parameter-part test calls parse directly and the parameterized test uses parseWith.
Parsed parseDeclarations(const std::string& text) { return parse(text, VESK::PART_DECLARATIONS); }

// Each entry in p.calls carries its source range as start..end offsets. Here "int" is 0..3 and
// declFuncBegin covers "int f" at 0..5. The literal 1 sits at 17..18, and the return statement
// spans "return 1;" at 10..19, so it is reported after its expression. The closing '}' gives
// declFuncEnd 20..21.
TEST(StatementGrammar, FunctionReturningAValue) {
    Parsed p = parseDeclarations("int f() { return 1; }");
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.calls, (Calls{"typeInt(0) @0..3", "declFuncBegin(f) @0..5", "exprNar(1) @17..18",
                              "returnStatement(true) @10..19", "declFuncEnd() @20..21"}));
}

// p.names holds the same calls without ranges. Each parameter's type comes first, then
// declParameter, and all of them precede declFuncBegin. The flag is true for the reference x. For
// y, the size 3 is read before typeArrayOfSize.
TEST(StatementGrammar, ParametersAreDeclaredBeforeTheFunction) {
    Parsed p = parseDeclarations("void f(int &x, int y[3]) {}");
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.names, (Calls{"typeVoid()", "typeInt(0)", "declParameter(x,true)", "typeInt(0)", "exprNar(3)",
                              "typeArrayOfSize(0)", "declParameter(y,false)", "declFuncBegin(f)", "declFuncEnd()"}));
}

// The inner if receives ifElse and ifEnd(true), with an empty range at offset 36, the end of
// "else". The outer if ends with ifEnd(false) and no range at all, so the else is bound to the
// inner if.
TEST(StatementGrammar, ElseBindsToTheNearestIf) {
    Parsed p = parseDeclarations("void f() { if (a) if (b) x = 1; else x = 2; }");
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.calls,
              (Calls{"typeVoid() @0..4", "declFuncBegin(f) @0..6", "ifBegin() @11..15", "exprId(a) @15..16",
                     "ifBegin() @18..22", "exprId(b) @22..23", "exprId(x) @25..26", "exprNar(1) @29..30",
                     "exprAssignment(45) @25..30", "exprStatement() @25..31", "ifElse() @32..36", "exprId(x) @37..38",
                     "exprNar(2) @41..42", "exprAssignment(45) @37..42", "exprStatement() @37..43",
                     "ifEnd(true) @36..36", "ifEnd(false) @none", "declFuncEnd() @44..45"}));
}

// One case per function body. The test supplies the fixed prologue and the closing declFuncEnd, so
// names lists only what lies between them.
struct BodyCase {
    const char* body;  // statements of a void function f
    Calls names;       // calls between declFuncBegin and declFuncEnd
};

class FunctionBodies : public ::testing::TestWithParam<BodyCase> {};

TEST_P(FunctionBodies, BuilderCalls) {
    const BodyCase& c = GetParam();
    RecordingBuilder builder;
    // Registering T as a type name makes "T b;" read as a declaration (typeName(0,T)) rather than
    // as an expression statement.
    builder.typeNames = {"T"};
    Parsed p = parseWith(builder, std::string("void f() {") + c.body + "}", VESK::PART_DECLARATIONS);
    EXPECT_EQ(p.result, 0) << c.body;
    Calls expected{"typeVoid()", "declFuncBegin(f)"};
    expected.insert(expected.end(), c.names.begin(), c.names.end());
    expected.push_back("declFuncEnd()");
    EXPECT_EQ(p.names, expected) << c.body;
}

// The cases show several orderings. Range loops read their bounds before typeBoundedInt and
// iterationBegin. All three C-style for header parts, joined by exprComma when there are several,
// are reported before forBegin. whileBegin comes before its condition, while doWhileBegin comes
// before the body. break and continue are read as plain identifiers in expression statements. Each
// local declarator is wrapped in typeDuplicate and typePop.
INSTANTIATE_TEST_SUITE_P(
    Statements, FunctionBodies,
    ::testing::Values(
        BodyCase{"for (i : int[0,3]) s += i;",
                 {"exprNar(0)", "exprNar(3)", "typeBoundedInt(0)", "iterationBegin(i)", "exprId(s)", "exprId(i)",
                  "exprAssignment(46)", "exprStatement()", "iterationEnd(i)"}},
        BodyCase{"for (i = 0; i < 3; i++) ;",
                 {"exprId(i)", "exprNar(0)", "exprAssignment(45)", "exprId(i)", "exprNar(3)", "exprBinary(17)",
                  "exprId(i)", "exprPostIncrement()", "forBegin()", "emptyStatement()", "forEnd()"}},
        BodyCase{"for (i = 0, j = 1; i < 3; i++, j++) { }",
                 {"exprId(i)", "exprNar(0)", "exprAssignment(45)", "exprId(j)", "exprNar(1)", "exprAssignment(45)",
                  "exprComma()", "exprId(i)", "exprNar(3)", "exprBinary(17)", "exprId(i)", "exprPostIncrement()",
                  "exprId(j)", "exprPostIncrement()", "exprComma()", "forBegin()", "blockStatementBegin()",
                  "blockStatementEnd()", "forEnd()"}},
        BodyCase{"while (x < 3) x++;",
                 {"whileBegin()", "exprId(x)", "exprNar(3)", "exprBinary(17)", "exprId(x)", "exprPostIncrement()",
                  "exprStatement()", "whileEnd()"}},
        BodyCase{
            "do x--; while (x);",
            {"doWhileBegin()", "exprId(x)", "exprPostDecrement()", "exprStatement()", "exprId(x)", "doWhileEnd()"}},
        BodyCase{"if (a) ; else ;",
                 {"ifBegin()", "exprId(a)", "emptyStatement()", "ifElse()", "emptyStatement()", "ifEnd(true)"}},
        BodyCase{"return; assert(x);", {"returnStatement(false)", "exprId(x)", "assertStatement()"}},
        BodyCase{"int a = 1; T b; typedef int I; a = b;",
                 {"typeInt(0)", "typeDuplicate()", "exprNar(1)", "declVar(a,true)", "typePop()", "typeName(0,T)",
                  "typeDuplicate()", "declVar(b,false)", "typePop()", "typeInt(0)", "typeDuplicate()", "declTypeDef(I)",
                  "typePop()", "exprId(a)", "exprId(b)", "exprAssignment(45)", "exprStatement()"}},
        BodyCase{"{ int x; x = 1; }",
                 {"blockStatementBegin()", "typeInt(0)", "typeDuplicate()", "declVar(x,false)", "typePop()",
                  "exprId(x)", "exprNar(1)", "exprAssignment(45)", "exprStatement()", "blockStatementEnd()"}},
        BodyCase{"break; continue;", {"exprId(break)", "exprStatement()", "exprId(continue)", "exprStatement()"}}));

// ')' is at offset 23, so iterationEnd gets 24..24. '{' at 25 gives blockStatementBegin 25..26,
// and blockStatementEnd reuses the end of '{' as the empty range 26..26, not the offset of '}'.
TEST(StatementGrammar, BlockRangesAndIterationRange) {
    Parsed p = parseDeclarations("void f() { for (i : int) { } }");
    EXPECT_TRUE(p.errors.empty());
    // iterationEnd is marked with the empty range at the end of ')'.
    EXPECT_TRUE(contains(p.calls, "iterationEnd(i) @24..24"));
    EXPECT_TRUE(contains(p.calls, "blockStatementBegin() @25..26"));
    EXPECT_TRUE(contains(p.calls, "blockStatementEnd() @26..26"));
}

// Result stays 0 even with a syntax error. The misplaced "int y;" is dropped without declaring y,
// reading resumes at "z = 2;", and the block still closes.
TEST(StatementGrammar, DeclarationAfterAStatementIsASyntaxError) {
    Parsed p = parseDeclarations("void f() { { x = 1; int y; z = 2; } }");
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(messages(p), Calls{"$syntax_error: $unexpected T_INT"});
    EXPECT_FALSE(contains(p.names, "declVar(y,false)"));
    EXPECT_TRUE(contains(p.names, "exprId(z)"));
    EXPECT_TRUE(contains(p.names, "blockStatementEnd()"));
}

// After the error at ';', reading continues with "y = 1;". The function still closes, and the
// global z that follows it is declared normally.
TEST(StatementGrammar, BadStatementIsSkippedToItsSemicolon) {
    Parsed p = parseDeclarations("void f() { x = ; y = 1; } int z;");
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(messages(p), Calls{"$syntax_error: $unexpected ';'"});
    EXPECT_TRUE(contains(p.names, "exprAssignment(45)"));
    EXPECT_TRUE(contains(p.names, "declFuncEnd()"));
    EXPECT_TRUE(contains(p.names, "declVar(z,false)"));
}

TEST(StatementGrammar, ErrorNotBeforeASemicolonEndsTheFunction) {
    Parsed p = parseDeclarations("void f() { x = 1 int y; }");
    // The function ends at the error; the rest is read as declarations.
    const Calls& n = p.names;
    // Comparing the two iterators checks the order of the calls, not just that both occur.
    auto end = std::find(n.begin(), n.end(), "declFuncEnd()");
    auto y = std::find(n.begin(), n.end(), "declVar(y,false)");
    ASSERT_NE(end, n.end());
    ASSERT_NE(y, n.end());
    EXPECT_LT(end, y);
    EXPECT_EQ(messages(p)[0], "$syntax_error: $unexpected T_INT");
}

// Each broken header yields exactly one error. Neither loop produces an end call, and for never
// produces forBegin. The statement after the while header is still read.
TEST(StatementGrammar, BadLoopHeadersAndParameterListsAreSkipped) {
    Parsed loops = parseDeclarations("void f() { for (;) x = 1; while (+) y = 2; }");
    EXPECT_EQ(loops.result, 0);
    EXPECT_EQ(loops.errors.size(), 2u);
    EXPECT_FALSE(contains(loops.names, "forBegin()"));
    // whileBegin runs as soon as '(' is read, before the header's error.
    EXPECT_FALSE(contains(loops.names, "forEnd()"));
    EXPECT_FALSE(contains(loops.names, "whileEnd()"));
    EXPECT_TRUE(contains(loops.names, "exprId(y)"));

    // A parameter type without a name fails at ')', yet f is still opened.
    Parsed params = parseDeclarations("void f(int) { }");
    EXPECT_EQ(params.result, 0);
    EXPECT_EQ(messages(params), Calls{"$syntax_error: $unexpected ')'"});
    EXPECT_TRUE(contains(params.names, "declFuncBegin(f)"));
}

// The parameter part reads a bare list with no function around it. const shows up as the argument
// 1 of typeBool, where the plain int gives typeInt(0).
TEST(StatementGrammar, ParameterDocumentPart) {
    Parsed p = parse("int &a, const bool b[2]", VESK::PART_PARAMETERS);
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.names, (Calls{"typeInt(0)", "declParameter(a,true)", "typeBool(1)", "exprNar(2)", "typeArrayOfSize(0)",
                              "declParameter(b,false)"}));
}

}  // namespace
