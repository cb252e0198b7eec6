// Builder calls and recovery of the old textual syntax.

#include "parse_helper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace test_reader;
using Calls = std::vector<std::string>;

namespace {

// The reader's syntax flag is false here, which selects the old grammar; true is what the
// new-syntax tests pass.
constexpr bool oldSyntax = false;

// Same as parse but always with the old grammar, so every test in this file reads old syntax.
Parsed parseOld(const std::string& text, int part) { return parse(text, part, oldSyntax); }

// Keeps only the calls whose name starts with "procEdge", in order; rfind(..., 0) == 0 is a prefix
// test.
Calls edgeCalls(const Calls& names) {
    Calls edges;
    for (const std::string& call : names)
        if (call.rfind("procEdge", 0) == 0) edges.push_back(call);
    return edges;
}

// "const" (0..5) pushes one type that is duplicated for N at 6 and for M at 11, and popped once
// over the whole 0..22. Each declVar range runs from its name to the end of its initialiser. M's
// "[2]" is 12..15 and its brace list 16..22.
TEST(OldSyntaxGrammar, ConstantsInOrder) {
    //                    0         1         2
    //                    01234567890123456789012
    Parsed p = parseOld("const N 5, M[2] {1, 2};", VESK::PART_DECLARATIONS);
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.calls, (Calls{
                           "typeInt(1) @0..5",
                           "typeDuplicate() @6..7",
                           "exprNar(5) @8..9",
                           "declVar(N,true) @6..9",
                           "typeDuplicate() @11..12",
                           "exprNar(2) @13..14",
                           "typeArrayOfSize(0) @12..15",
                           "exprNar(1) @17..18",
                           "declFieldInit() @17..18",
                           "exprNar(2) @20..21",
                           "declFieldInit() @20..21",
                           "declInitialieserList(2) @16..22",
                           "declVar(M,true) @11..22",
                           "typePop() @0..22",
                       }));
}

TEST(OldSyntaxGrammar, NewStyleConstantIsASyntaxError) {
    // The old grammar rejects a type after "const" with a single error and neither its type nor
    // its constant reaches the builder. Recovery still declares the following "int y".
    Parsed p = parseOld("const int N = 5; int y;", VESK::PART_DECLARATIONS);
    EXPECT_EQ(messages(p), Calls{"$syntax_error: $unexpected T_INT"});
    EXPECT_FALSE(contains(p.names, "typeInt(1)"));
    EXPECT_FALSE(contains(p.names, "declVar(N,true)"));
    EXPECT_TRUE(contains(p.names, "declVar(y,false)"));
}

TEST(OldSyntaxGrammar, ParameterGroupsBeforeTheTemplate) {
    // Names in an "int" group share one pushed type, duplicated per name and popped at the ';'.
    // The "const" group instead gets a fresh typeInt(1) per name with no duplicate or pop. All
    // parameters arrive before procBegin.
    Parsed p = parseOld("process P(int a, b; const c) { state s; init s; }", VESK::PART_DECLARATIONS);
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.names, (Calls{
                           "typeInt(0)",
                           "typeDuplicate()",
                           "declParameter(a,true)",
                           "typeDuplicate()",
                           "declParameter(b,true)",
                           "typePop()",
                           "typeInt(1)",
                           "declParameter(c,false)",
                           "procBegin(P,true,,)",
                           "procState(s,false,false)",
                           "procStateInit(s)",
                           "procEnd()",
                       }));
}

TEST(OldSyntaxGrammar, TemplateBodyWithInvariantsGuardsAndShorthand) {
    // The invariant braces of s0 are built and joined before procState(s0,...), whose second
    // argument is true there and false for s1. The old "=<" comparison and ":=" assignment are
    // accepted. The edge "-> s0" with no source takes s0, the first source of the trans list.
    Parsed p = parseOld(
        "process P() {\n"
        "  clock x, y; chan c;\n"
        "  state s0 {x < 3, y < 2}, s1;\n"
        "  commit s1;\n"
        "  init s0;\n"
        "  trans s0 -> s1 { guard x >= 1, y =< 2; sync c!; assign x := 0; },\n"
        "        -> s0 { };\n"
        "}",
        VESK::PART_DECLARATIONS);
    EXPECT_EQ(p.result, 0);
    EXPECT_TRUE(p.errors.empty()) << ::testing::PrintToString(p.errors);
    EXPECT_EQ(p.names, (Calls{
                           "procBegin(P,true,,)",
                           "typeClock(0)",
                           "typeDuplicate()",
                           "declVar(x,false)",
                           "typeDuplicate()",
                           "declVar(y,false)",
                           "typePop()",
                           "typeChannel(0)",
                           "typeDuplicate()",
                           "declVar(c,false)",
                           "typePop()",
                           "exprId(x)",
                           "exprNar(3)",
                           "exprBinary(17)",
                           "exprId(y)",
                           "exprNar(2)",
                           "exprBinary(17)",
                           "exprBinary(10)",
                           "procState(s0,true,false)",
                           "procState(s1,false,false)",
                           "procStateCommit(s1)",
                           "procStateInit(s0)",
                           "procEdgeBegin(s0,s1,true,)",
                           "exprId(x)",
                           "exprNar(1)",
                           "exprBinary(21)",
                           "exprId(y)",
                           "exprNar(2)",
                           "exprBinary(18)",
                           "exprBinary(10)",
                           "procGuard()",
                           "exprId(c)",
                           "procSync(1)",
                           "exprId(x)",
                           "exprNar(0)",
                           "exprAssignment(45)",
                           "procUpdate()",
                           "procEdgeEnd(s0,s1)",
                           "procEdgeBegin(s0,s0,true,)",
                           "procEdgeEnd(s0,s0)",
                           "procEnd()",
                       }));
}

TEST(OldSyntaxGrammar, ShorthandTransitionsContinueFromTheFirstSource) {
    Parsed p = parseOld(
        "process P() { state a, b, c; init a;"
        " trans a -> b { guard g; }, -> c { }; }",
        VESK::PART_DECLARATIONS);
    EXPECT_EQ(p.result, 0);
    // The second edge, written without a source, gets "a" from the first edge even though its
    // target is c.
    EXPECT_EQ(edgeCalls(p.names),
              (Calls{"procEdgeBegin(a,b,true,)", "procEdgeEnd(a,b)", "procEdgeBegin(a,c,true,)", "procEdgeEnd(a,c)"}));
    EXPECT_TRUE(contains(p.names, "procGuard()"));
}

TEST(OldSyntaxGrammar, TemplateAndEdgeRanges) {
    //                    0         1         2         3         4         5
    //                    0123456789012345678901234567890123456789012345678901234567
    Parsed p = parseOld("process P() { state a; init a; trans a -> a { }; }", VESK::PART_DECLARATIONS);
    EXPECT_TRUE(contains(p.calls, "procBegin(P,true,,) @0..13"));
    EXPECT_TRUE(contains(p.calls, "procEdgeBegin(a,a,true,) @37..43"));
    // The end of an edge and of a template leave their closing brace out.
    EXPECT_TRUE(contains(p.calls, "procEdgeEnd(a,a) @37..45")) << ::testing::PrintToString(p.calls);
    EXPECT_TRUE(contains(p.calls, "procEnd() @13..48"));
}

TEST(OldSyntaxGrammar, WholeModel) {
    RecordingBuilder builder;
    // Same model as the new-syntax whole-model test but with ":=", and it produces an identical
    // call list.
    const int result = VESK::readText(
        "int x;\n"
        "process P() { state a; init a; }\n"
        "Q := P();\n"
        "system Q;",
        builder, oldSyntax);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(builder.errors.empty()) << ::testing::PrintToString(builder.errors);
    EXPECT_EQ(builder.names(),
              (Calls{"typeInt(0)", "typeDuplicate()", "declVar(x,false)", "typePop()", "procBegin(P,true,,)",
                     "procState(a,false,false)", "procStateInit(a)", "procEnd()", "instantiationBegin(Q,0,P)",
                     "instantiationEnd(Q,0,P,0)", "process(Q)", "documentComplete()"}));
}

TEST(OldSyntaxGrammar, TopLevelErrorContinuesInTheInstantiations) {
    RecordingBuilder builder;
    // A broken declaration drops "int y" with it. The instantiation and system line are still
    // read, the result is 0 and documentComplete is still the last call.
    const int result = VESK::readText("int x = ; int y; Q := P(); system Q;", builder, oldSyntax);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(builder.errors.size(), 1u) << ::testing::PrintToString(builder.errors);
    EXPECT_FALSE(contains(builder.names(), "declVar(y,false)"));
    EXPECT_TRUE(contains(builder.names(), "instantiationEnd(Q,0,P,0)"));
    EXPECT_TRUE(contains(builder.names(), "process(Q)"));
    EXPECT_EQ(builder.names().back(), "documentComplete()");
}

TEST(OldSyntaxGrammar, NewSyntaxWordsAreNamesAndOldKeywordsAreNot) {
    // Each of these words is an ordinary identifier in the old grammar and is declared without
    // error. "branch" and "const" instead each cause exactly one error.
    Parsed names = parseOld("int cos, forall, select, struct, typedef, meta;", VESK::PART_DECLARATIONS);
    EXPECT_EQ(names.result, 0);
    EXPECT_TRUE(names.errors.empty());
    for (const char* name : {"cos", "forall", "select", "struct", "typedef", "meta"})
        EXPECT_TRUE(contains(names.names, std::string("declVar(") + name + ",false)")) << name;

    EXPECT_EQ(parseOld("int branch;", VESK::PART_DECLARATIONS).errors.size(), 1u);
    EXPECT_EQ(parseOld("int const;", VESK::PART_DECLARATIONS).errors.size(), 1u);
}

struct HeaderCase {
    const char* text;
    const char* begin;
};

// Each header is broken in a different place, yet the template is still opened, its body is read
// and procEnd is the final call. A missing name appears as "_".
class OldHeaderErrors : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(OldHeaderErrors, StillOpenTheTemplate) {
    const HeaderCase& c = GetParam();
    Parsed p = parseOld(c.text, VESK::PART_DECLARATIONS);
    EXPECT_EQ(p.result, 0) << c.text;
    EXPECT_EQ(p.errors.size(), 1u) << c.text;
    EXPECT_TRUE(contains(p.names, c.begin)) << c.text << ::testing::PrintToString(p.names);
    EXPECT_TRUE(contains(p.names, "procStateInit(s)")) << c.text;
    EXPECT_EQ(p.names.back(), "procEnd()") << c.text;
}

INSTANTIATE_TEST_SUITE_P(Headers, OldHeaderErrors,
                         ::testing::Values(HeaderCase{"process 3 { state s; init s; }", "procBegin(_,true,,)"},
                                           HeaderCase{"process P x { state s; init s; }", "procBegin(P,true,,)"},
                                           HeaderCase{"process P() x { state s; init s; }", "procBegin(P,true,,)"},
                                           HeaderCase{"process P(int) { state s; init s; }", "procBegin(P,true,,)"}));

TEST(OldSyntaxGrammar, BrokenConjunctOfAnInvariantIsDroppedAtItsComma) {
    // The comparison "x < 1" is built before the stray number. No conjunction call follows,
    // because the rest up to the comma is dropped and nothing follows the comma.
    Parsed p = parseOld("x < 1 2,", VESK::PART_INVARIANT);
    EXPECT_EQ(messages(p), Calls{"$syntax_error: $unexpected T_NAT"});
    EXPECT_EQ(p.result, 0);
    EXPECT_TRUE(contains(p.names, "exprBinary(17)"));
    EXPECT_FALSE(contains(p.names, "exprBinary(10)"));
}

TEST(OldSyntaxGrammar, BrokenGuardStillDeliversItsConjunction) {
    // The missing comma between b and c gives one error, but procGuard is still called, so the
    // guard reaches the builder.
    Parsed p = parseOld("process P() { state s; init s; trans s -> s { guard a, b c; }; }", VESK::PART_DECLARATIONS);
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(messages(p), Calls{"$syntax_error: $unexpected T_ID, $expecting ';' $or ','"});
    EXPECT_TRUE(contains(p.names, "procGuard()"));
}

struct OldPartCase {
    const char* text;
    int part;
    Calls names;
};

// Each case reads one document part in the old grammar and expects an exact, error-free call list.
class OldDocumentParts : public ::testing::TestWithParam<OldPartCase> {};

TEST_P(OldDocumentParts, BuilderCalls) {
    const OldPartCase& c = GetParam();
    Parsed p = parseOld(c.text, c.part);
    EXPECT_EQ(p.result, 0) << c.text;
    EXPECT_TRUE(p.errors.empty()) << c.text << ::testing::PrintToString(p.errors);
    EXPECT_EQ(p.names, c.names) << c.text;
}

// The parameters part needs no trailing ';' after its last group. A guard part may hold an old
// ":=" assignment as a conjunct. An assignment part joins its updates with exprComma before
// procUpdate, where a guard joins with a binary call.
INSTANTIATE_TEST_SUITE_P(
    Parts, OldDocumentParts,
    ::testing::Values(OldPartCase{"int x; const N 1;",
                                  VESK::PART_LOCAL_DECLARATIONS,
                                  {"typeInt(0)", "typeDuplicate()", "declVar(x,false)", "typePop()", "typeInt(1)",
                                   "typeDuplicate()", "exprNar(1)", "declVar(N,true)", "typePop()"}},
                      OldPartCase{"P1 := P(1);",
                                  VESK::PART_INSTANTIATION,
                                  {"instantiationBegin(P1,0,P)", "exprNar(1)", "instantiationEnd(P1,0,P,1)"}},
                      OldPartCase{"system P, Q;", VESK::PART_SYSTEM, {"process(P)", "process(Q)"}},
                      OldPartCase{"int a[2]; const b, c",
                                  VESK::PART_PARAMETERS,
                                  {"typeInt(0)", "typeDuplicate()", "exprNar(2)", "typeArrayOfSize(0)",
                                   "declParameter(a,true)", "typePop()", "typeInt(1)", "declParameter(b,false)",
                                   "typeInt(1)", "declParameter(c,false)"}},
                      OldPartCase{"x < 1, y < 2",
                                  VESK::PART_INVARIANT,
                                  {"exprId(x)", "exprNar(1)", "exprBinary(17)", "exprId(y)", "exprNar(2)",
                                   "exprBinary(17)", "exprBinary(10)"}},
                      OldPartCase{"x => 1, y =< 2",
                                  VESK::PART_GUARD,
                                  {"exprId(x)", "exprNar(1)", "exprBinary(21)", "exprId(y)", "exprNar(2)",
                                   "exprBinary(18)", "exprBinary(10)", "procGuard()"}},
                      OldPartCase{"x =< 2, x := 1",
                                  VESK::PART_GUARD,
                                  {"exprId(x)", "exprNar(2)", "exprBinary(18)", "exprId(x)", "exprNar(1)",
                                   "exprAssignment(45)", "exprBinary(10)", "procGuard()"}},
                      OldPartCase{"x := 1, y := 2",
                                  VESK::PART_ASSIGNMENT,
                                  {"exprId(x)", "exprNar(1)", "exprAssignment(45)", "exprId(y)", "exprNar(2)",
                                   "exprAssignment(45)", "exprComma()", "procUpdate()"}},
                      OldPartCase{"c?", VESK::PART_SYNC, {"exprId(c)", "procSync(0)"}}));

TEST(OldSyntaxGrammar, GuardRangeCoversTheWholeConjunction) {
    //                    0123456789012345
    Parsed p = parseOld("x =< 2, x := 1", VESK::PART_GUARD);
    EXPECT_TRUE(contains(p.calls, "exprBinary(10) @0..14"));
    EXPECT_TRUE(contains(p.calls, "procGuard() @0..14"));
}

TEST(OldSyntaxGrammar, OldComparisonsAreUnknownInTheNewSyntax) {
    // In the new grammar "=<" at 2..4 is first an unknown symbol and then an unexpected error
    // token, both reported at 2..4. No guard is delivered and the result is -1.
    Parsed p = parse("x =< 2, x := 1", VESK::PART_GUARD);
    EXPECT_EQ(messages(p), (Calls{"$Unknown_symbol", "$syntax_error: $unexpected T_ERROR"}));
    EXPECT_EQ(p.errors[0].substr(p.errors[0].rfind(" @")), " @2..4");
    EXPECT_EQ(p.errors[1].substr(p.errors[1].rfind(" @")), " @2..4");
    EXPECT_FALSE(contains(p.names, "procGuard()"));
    EXPECT_EQ(p.result, -1);
}

}  // namespace
