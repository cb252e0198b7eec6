// Builder calls and recovery of the template grammar: template declarations
// written as text and the label fragments of the XML reader.

#include "parse_helper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace test_reader;
using Calls = std::vector<std::string>;

namespace {

// Ranges are half-open offsets into the text: procBegin covers the header through '{' (0..13),
// procStateInit covers "init a;" (26..33), the edge begin covers "a -> b" (40..46), its end runs
// through "{ }" but not the semicolon (40..50), and procEnd spans from just after the opening
// brace to the end of input (13..53).
TEST(TemplateGrammar, TemplateCallsInOrderWithRanges) {
    //                 0         1         2         3         4         5
    //                 0123456789012345678901234567890123456789012345678901234
    Parsed p = parse("process P() { state a, b; init a; trans a -> b { }; }", VESK::PART_PROCESS);
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.calls, (Calls{
                           "procBegin(P,true,,) @0..13",
                           "procState(a,false,false) @20..21",
                           "procState(b,false,false) @23..24",
                           "procStateInit(a) @26..33",
                           "procEdgeBegin(a,b,true,) @40..46",
                           "procEdgeEnd(a,b) @40..50",
                           "procEnd() @13..53",
                       }));
}

// T is registered as a type name so "j : T" parses as typeName(0,T).
TEST(TemplateGrammar, EveryPieceOfATemplateBody) {
    RecordingBuilder builder;
    builder.typeNames.insert("T");
    Parsed p = parseWith(builder,
                         "process P(int n) {\n"
                         "  clock x;\n"
                         "  state s0 {x < n}, s1 [2 : 3], s2;\n"
                         "  branch b;\n"
                         "  commit s0; urgent s1, s2; commit s2;\n"
                         "  init s0;\n"
                         "  trans s0 -> s1 { select i : int[0,1], j : T; guard x > i; sync c!;"
                         " assign x = 0, n++; },\n"
                         "        s1 -u-> b { sync c?; },\n"
                         "        b -> s2 [3];\n"
                         "}",
                         VESK::PART_PROCESS);
    EXPECT_EQ(p.result, 0);
    EXPECT_TRUE(p.errors.empty());
    // Parameters precede procBegin, so they are pending when the template opens; each declared
    // variable is bracketed by typeDuplicate and typePop.
    EXPECT_EQ(p.names, (Calls{
                           "typeInt(0)",
                           "declParameter(n,false)",
                           "procBegin(P,true,,)",
                           "typeClock(0)",
                           "typeDuplicate()",
                           "declVar(x,false)",
                           "typePop()",
                           "exprId(x)",
                           "exprId(n)",
                           "exprBinary(17)",
                           "procState(s0,true,false)",
                           "exprNar(2)",
                           "exprNar(3)",
                           "exprBinary(16)",
                           "procState(s1,false,true)",
                           "procState(s2,false,false)",
                           "procBranchpoint(b)",
                           "procStateCommit(s0)",
                           "procStateUrgent(s1)",
                           "procStateUrgent(s2)",
                           "procStateCommit(s2)",
                           "procStateInit(s0)",
                           "procEdgeBegin(s0,s1,true,)",
                           "exprNar(0)",
                           "exprNar(1)",
                           "typeBoundedInt(0)",
                           "procSelect(i)",
                           "typeName(0,T)",
                           "procSelect(j)",
                           "exprId(x)",
                           "exprId(i)",
                           "exprBinary(22)",
                           "procGuard()",
                           "exprId(c)",
                           "procSync(1)",
                           "exprId(x)",
                           "exprNar(0)",
                           "exprAssignment(45)",
                           "exprId(n)",
                           "exprPostIncrement()",
                           "exprComma()",
                           "procUpdate()",
                           "procEdgeEnd(s0,s1)",
                           "procEdgeBegin(s1,b,false,)",
                           "exprId(c)",
                           "procSync(0)",
                           "procEdgeEnd(s1,b)",
                           "procEdgeBegin(b,s2,true,)",
                           "exprNar(3)",
                           "procProb()",
                           "procEdgeEnd(b,s2)",
                           "procEnd()",
                       }));
}

// In this text the arrow "->" sits at 39..40, so procProb's range covers the arrow rather than the
// bracketed weight at 44..46.
TEST(TemplateGrammar, WeightedTransitionMarksItsArrowForTheWeight) {
    //                 0         1         2         3
    //                 01234567890123456789012345678901234567
    Parsed p = parse("process P() { state a; init a; trans a -> a [2]; }", VESK::PART_PROCESS);
    EXPECT_EQ(p.result, 0);
    EXPECT_TRUE(contains(p.calls, "procProb() @39..41")) << ::testing::PrintToString(p.calls);
}

TEST(TemplateGrammar, AnEmptyBodyDeclaresATemplateWithoutLocations) {
    Parsed p = parse("process P() { }", VESK::PART_PROCESS);
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.names, (Calls{"procBegin(P,true,,)", "procEnd()"}));
}

// A body with a local declaration but no states is refused; rfind with position 0 checks that the
// first message starts with $syntax_error.
TEST(TemplateGrammar, ABodyOfOnlyLocalDeclarationsIsASyntaxError) {
    Parsed p = parse("process P() { int x; }", VESK::PART_PROCESS);
    ASSERT_FALSE(p.errors.empty());
    EXPECT_EQ(messages(p)[0].rfind("$syntax_error", 0), 0u) << messages(p)[0];
}

// A transition without a source takes the last source that had a label block; L2 -> L0 [1] has
// only a weight, so the final "-> L1" still starts from L0.
TEST(TemplateGrammar, ShorthandContinuesFromTheLastSourceWithABody) {
    Parsed p = parse(
        "process P() { state L0, L1, L2; init L0;"
        " trans L0 -> L1 { }, -> L2 { }, L2 -> L0 [1], -> L1 { }; }",
        VESK::PART_PROCESS);
    EXPECT_EQ(p.result, 0);
    Calls edges;
    for (const std::string& call : p.names)
        if (call.rfind("procEdge", 0) == 0) edges.push_back(call);
    EXPECT_EQ(edges, (Calls{
                         "procEdgeBegin(L0,L1,true,)",
                         "procEdgeEnd(L0,L1)",
                         "procEdgeBegin(L0,L2,true,)",
                         "procEdgeEnd(L0,L2)",
                         // the weighted transition does not move the source
                         "procEdgeBegin(L2,L0,true,)",
                         "procEdgeEnd(L2,L0)",
                         "procEdgeBegin(L0,L1,true,)",
                         "procEdgeEnd(L0,L1)",
                     }));
}

// The two parses use separate builders, yet the source-less "-u-> a" in the second continues from
// q of the first, because the weighted a -> a [1] does not replace it.
TEST(TemplateGrammar, LastSourceCarriesOverToTheNextFragment) {
    RecordingBuilder first;
    parseWith(first, "process P() { state q; init q; trans q -> q { }; }", VESK::PART_PROCESS);
    Parsed p = parse("process R() { state a; init a; trans a -> a [1], -u-> a { }; }", VESK::PART_PROCESS);
    EXPECT_TRUE(contains(p.names, "procEdgeBegin(q,a,false,)")) << ::testing::PrintToString(p.names);
    EXPECT_TRUE(contains(p.names, "procEdgeEnd(q,a)"));
}

// The broken invariant gives one message but a is still declared, without the invariant flag, and
// parsing goes on to b with result 0.
TEST(TemplateGrammar, LocationWithABrokenInvariantIsStillDeclared) {
    Parsed p = parse("process P() { state a {x < }, b; init a; }", VESK::PART_PROCESS);
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(messages(p).size(), 1u);
    EXPECT_TRUE(contains(p.names, "procState(a,false,false)")) << ::testing::PrintToString(p.names);
    EXPECT_TRUE(contains(p.names, "procState(b,false,false)"));
}

// The stray 2 after the guard expression is reported, but procGuard and procEdgeEnd still come and
// the result stays 0.
TEST(TemplateGrammar, BrokenGuardIsStillDelivered) {
    Parsed p = parse("process P() { state a; init a; trans a -> a { guard x > 1 2; }; }", VESK::PART_PROCESS);
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(messages(p), Calls{"$syntax_error: $unexpected T_NAT"});
    EXPECT_TRUE(contains(p.names, "procGuard()"));
    EXPECT_TRUE(contains(p.names, "procEdgeEnd(a,a)"));
}

// Each bad token gives one error; names before it in the same list are still delivered, and
// parsing resumes after the semicolon through to procEnd.
TEST(TemplateGrammar, ErrorsInFlagsAndStatesResynchroniseAtTheSemicolon) {
    Parsed p = parse("process P() { state 1; commit a, b, 1; urgent a, b, 2; init a; }", VESK::PART_PROCESS);
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.errors.size(), 3u) << ::testing::PrintToString(p.errors);
    EXPECT_EQ(p.names.back(), "procEnd()");
    for (const char* call : {"procStateCommit(b)", "procStateUrgent(b)", "procStateInit(a)"})
        EXPECT_TRUE(contains(p.names, call)) << call;
}

// part selects which fragment of the grammar parses text; names lists the expected calls without
// ranges, and result the expected parse result.
struct LabelCase {
    const char* text;
    int part;
    Calls names;
    int result;
};

class LabelFragments : public ::testing::TestWithParam<LabelCase> {};

TEST_P(LabelFragments, BuilderCalls) {
    const LabelCase& c = GetParam();
    RecordingBuilder builder;
    builder.typeNames.insert("T");
    Parsed p = parseWith(builder, c.text, c.part);
    EXPECT_EQ(p.result, c.result) << c.text;
    EXPECT_EQ(p.names, c.names) << c.text;
}

// Direction ! gives procSync(1), ? gives 0 and none gives 2; a stray identifier before the
// direction is reported while the sync is still delivered with that direction.
INSTANTIATE_TEST_SUITE_P(
    Labels, LabelFragments,
    ::testing::Values(
        LabelCase{"c!", VESK::PART_SYNC, {"exprId(c)", "procSync(1)"}, 0},
        LabelCase{"c[i]?", VESK::PART_SYNC, {"exprId(c)", "exprId(i)", "exprArray()", "procSync(0)"}, 0},
        LabelCase{"c", VESK::PART_SYNC, {"exprId(c)", "procSync(2)"}, 0},
        LabelCase{"c d !", VESK::PART_SYNC, {"exprId(c)", "error($syntax_error: $unexpected T_ID)", "procSync(1)"}, 0},
        LabelCase{"c d ?", VESK::PART_SYNC, {"exprId(c)", "error($syntax_error: $unexpected T_ID)", "procSync(0)"}, 0},
        LabelCase{"a = 1, b = 2",
                  VESK::PART_ASSIGNMENT,
                  {"exprId(a)", "exprNar(1)", "exprAssignment(45)", "exprId(b)", "exprNar(2)", "exprAssignment(45)",
                   "exprComma()", "procUpdate()"},
                  0},
        LabelCase{"x > 2", VESK::PART_INVARIANT, {"exprId(x)", "exprNar(2)", "exprBinary(22)"}, 0},
        LabelCase{"2 : 3", VESK::PART_EXPONENTIAL_RATE, {"exprNar(2)", "exprNar(3)", "exprBinary(16)"}, 0},
        LabelCase{"5", VESK::PART_EXPONENTIAL_RATE, {"exprNar(5)"}, 0},
        LabelCase{"i : int[0,2], j : T",
                  VESK::PART_SELECT,
                  {"exprNar(0)", "exprNar(2)", "typeBoundedInt(0)", "procSelect(i)", "typeName(0,T)", "procSelect(j)"},
                  0},
        LabelCase{"x < 3", VESK::PART_GUARD, {"exprId(x)", "exprNar(3)", "exprBinary(17)", "procGuard()"}, 0},
        LabelCase{"2", VESK::PART_PROBABILITY, {"exprNar(2)", "procProb()"}, 0},
        LabelCase{"int x; void f() { }",
                  VESK::PART_LOCAL_DECLARATIONS,
                  {"typeInt(0)", "typeDuplicate()", "declVar(x,false)", "typePop()", "typeVoid()", "declFuncBegin(f)",
                   "declFuncEnd()"},
                  0}));

// The expression "x + y" is complete, so z at offset 6..7 is the one reported error, the result is
// -1, and the error is the last recorded call, with no label call after it.
TEST(TemplateGrammar, GarbageAfterACompleteLabelIsReportedAloneAndNothingIsDelivered) {
    for (int part : {VESK::PART_GUARD, VESK::PART_INVARIANT, VESK::PART_PROBABILITY, VESK::PART_ASSIGNMENT,
                     VESK::PART_EXPRESSION, VESK::PART_CONDITION}) {
        Parsed p = parse("x + y z w", part);
        EXPECT_EQ(p.result, -1) << part;
        EXPECT_EQ(p.errors, Calls{"$syntax_error: $unexpected T_ID @6..7"}) << part;
        EXPECT_EQ(p.names.back(), "error($syntax_error: $unexpected T_ID)") << part;
    }
}

// In this text "i : int[0,2]" spans 0..12; this parse registers no type names, so T is unknown.
TEST(TemplateGrammar, SelectLabelRanges) {
    //                 0123456789012345678
    Parsed p = parse("i : int[0,2], j : T", VESK::PART_SELECT);
    EXPECT_TRUE(contains(p.calls, "procSelect(i) @0..12")) << ::testing::PrintToString(p.calls);
    // T is no type name here: the select list is broken after j.
    EXPECT_EQ(p.result, -1);
}

// The sync call's range takes in the direction sign as well as the name, 0..3 against the name's
// 0..1.
TEST(TemplateGrammar, SyncLabelRangeCoversTheDirection) {
    Parsed p = parse("c !", VESK::PART_SYNC);
    EXPECT_EQ(p.calls, (Calls{"exprId(c) @0..1", "procSync(1) @0..3"}));
}

}  // namespace
