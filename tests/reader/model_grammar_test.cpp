// Builder calls and recovery of the model grammar: whole textual models,
// instantiations, the system line and the system section.

#include "parse_helper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace test_reader;
using Calls = std::vector<std::string>;

namespace {

// Reads a complete new-syntax model with readText, passing true as the syntax flag (the flag the
// other tests pass for the new grammar). The one declaration is bracketed by typeInt,
// typeDuplicate and typePop around declVar. The builder's calls follow the text in order, and
// documentComplete comes last only after the system line.
TEST(ModelGrammar, WholeModelEndsWithDocumentComplete) {
    RecordingBuilder builder;
    const int result = VESK::readText(
        "int x;\n"
        "process P() { state a; init a; }\n"
        "Q = P();\n"
        "system Q;",
        builder, true);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(builder.errors.empty()) << ::testing::PrintToString(builder.errors);
    EXPECT_EQ(builder.names(), (Calls{
                                   "typeInt(0)",
                                   "typeDuplicate()",
                                   "declVar(x,false)",
                                   "typePop()",
                                   "procBegin(P,true,,)",
                                   "procState(a,false,false)",
                                   "procStateInit(a)",
                                   "procEnd()",
                                   "instantiationBegin(Q,0,P)",
                                   "instantiationEnd(Q,0,P,0)",
                                   "process(Q)",
                                   "documentComplete()",
                               }));
}

// Without a system line the whole-text reader returns -1. Its first error starts with the
// syntax-error key, which the rfind(prefix, 0) == 0 prefix test checks, and documentComplete is
// never called.
TEST(ModelGrammar, ModelWithoutSystemLineIsASyntaxError) {
    RecordingBuilder builder;
    EXPECT_EQ(VESK::readText("int x;", builder, true), -1);
    ASSERT_FALSE(builder.errors.empty());
    EXPECT_EQ(builder.errors[0].rfind("$syntax_error", 0), 0u) << builder.errors[0];
    EXPECT_FALSE(contains(builder.names(), "documentComplete()"));
}

// Ranges are half-open offsets into the text. "int" is 3..6 and "int a" is 3..8, and both
// parameter calls come before instantiationBegin. The begin range 0..15 stops at the first
// argument, and the end range 0..21 reaches the ';' at 20. The second and fourth arguments of the
// instantiation calls count parameters (1) and arguments (2).
TEST(ModelGrammar, InstantiationDeclaresItsParametersBeforeItsArguments) {
    //                 0         1         2
    //                 012345678901234567890123456
    Parsed p = parse("P1(int a) := P(a, 2);", VESK::PART_INSTANTIATION);
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.calls, (Calls{
                           "typeInt(0) @3..6",
                           "declParameter(a,false) @3..8",
                           "instantiationBegin(P1,1,P) @0..15",
                           "exprId(a) @15..16",
                           "exprNar(2) @18..19",
                           "instantiationEnd(P1,1,P,2) @0..21",
                       }));
}

TEST(ModelGrammar, InstantiationWithEqualsAndEmptyParameters) {
    // Both "A() =" and a bare "B =" take zero parameters, and B's single argument makes the last
    // count of instantiationEnd 1.
    Parsed p = parse("A() = P(); B = P(1);", VESK::PART_INSTANTIATION);
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.names, (Calls{"instantiationBegin(A,0,P)", "instantiationEnd(A,0,P,0)", "instantiationBegin(B,0,P)",
                              "exprNar(1)", "instantiationEnd(B,0,P,1)"}));
}

TEST(ModelGrammar, SystemLinePriorities) {
    //                 0         1
    //                 0123456789012345678
    Parsed p = parse("system P < Q, R;", VESK::PART_SYSTEM);
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.calls, (Calls{
                           "process(P) @7..8",
                           "incProcPriority() @9..10",
                           "process(Q) @11..12",
                           "process(R) @14..15",
                       }));
}

TEST(ModelGrammar, SystemNameRefusedByTheBuilderIsRecordedAndTheListGoesOn) {
    RecordingBuilder builder;
    // The thrower ignores which name it is given, so both errors carry the same fixed text. Only
    // the ranges (7..8 for Q, 10..11 for R) show that the second name was offered as well.
    builder.failOn["process"] = [] { throw VESK::TypeException("$No_such_process: Q"); };
    Parsed p = parseWith(builder, "system Q, R;", VESK::PART_SYSTEM);
    // A TypeException from the builder is recorded as an error rather than ending the parse, so
    // the result stays 0.
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.errors, (Calls{"$No_such_process: Q @7..8", "$No_such_process: Q @10..11"}));
}

TEST(ModelGrammar, SystemPartMayHoldDeclarationsBeforeTheSystemLine) {
    // The system part also accepts a variable declaration and an instantiation, reported in the
    // same order as in a whole model, before its system line.
    Parsed p = parse("int x; R = P(); system R;", VESK::PART_SYSTEM);
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.names, (Calls{"typeInt(0)", "typeDuplicate()", "declVar(x,false)", "typePop()",
                              "instantiationBegin(R,0,P)", "instantiationEnd(R,0,P,0)", "process(R)"}));
}

TEST(ModelGrammar, BrokenSystemLineResynchronises) {
    // The empty name after "P," yields a single message. Parsing then picks up at the IO section,
    // whose declIO still arrives.
    Parsed p = parse("system P, ; IO Q { a }", VESK::PART_SYSTEM);
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(messages(p).size(), 1u);
    EXPECT_TRUE(contains(p.names, "declIO(Q,0,1)"));
}

struct SectionCase {
    const char* text;
    int part;
    Calls names;
};

// Each case parses one text as the given part with a builder that knows "T" as a type name. It
// expects a clean parse whose call names match exactly.
class ModelSections : public ::testing::TestWithParam<SectionCase> {};

TEST_P(ModelSections, BuilderCalls) {
    const SectionCase& c = GetParam();
    RecordingBuilder builder;
    // Without this entry "T" in the gantt case would not be a type name, so typeName(0,T) would
    // not be produced.
    builder.typeNames.insert("T");
    Parsed p = parseWith(builder, c.text, c.part);
    EXPECT_EQ(p.result, 0) << c.text;
    EXPECT_TRUE(p.errors.empty()) << c.text << ::testing::PrintToString(p.errors);
    EXPECT_EQ(p.names, c.names) << c.text;
}

// In the IO case, declIO's second argument equals the parameter count and its third the entry
// count: P has no parameters and three entries, Q one and one. A progress entry with "g :" reports
// true, a plain one false. In the gantt case a plain entry's ganttStart follows its expressions,
// while a "for" entry's ganttStart precedes its select type. Channel priorities pass their
// separator, ',' or '<', to addChanPriority.
INSTANTIATE_TEST_SUITE_P(
    Sections, ModelSections,
    ::testing::Values(
        SectionCase{"system P; IO P { a!, b[1]?, c } IO Q(int i) { d }",
                    VESK::PART_SYSTEM,
                    {"process(P)", "exprId(a)", "exprSync(1)", "exprId(b)", "exprNar(1)", "exprArray()", "exprSync(0)",
                     "exprId(c)", "exprSync(2)", "declIO(P,0,3)", "typeInt(0)", "declParameter(i,false)", "exprId(d)",
                     "exprSync(2)", "declIO(Q,1,1)"}},
        SectionCase{"system P; progress { x; g : y; }",
                    VESK::PART_SYSTEM,
                    {"process(P)", "exprId(x)", "declProgress(false)", "exprId(g)", "exprId(y)", "declProgress(true)"}},
        SectionCase{
            "system P; gantt { G(i : int[0,1]) : a -> b, for (j : T) c -> d; H : e -> f; }",
            VESK::PART_SYSTEM,
            {"process(P)",         "ganttDeclStart(G)", "exprNar(0)",          "exprNar(1)",   "typeBoundedInt(0)",
             "ganttDeclSelect(i)", "exprId(a)",         "exprId(b)",           "ganttStart()", "ganttEntryEnd()",
             "ganttStart()",       "typeName(0,T)",     "ganttEntrySelect(j)", "exprId(c)",    "exprId(d)",
             "ganttEntryEnd()",    "ganttDeclEnd()",    "ganttDeclStart(H)",   "exprId(e)",    "exprId(f)",
             "ganttStart()",       "ganttEntryEnd()",   "ganttDeclEnd()"}},
        SectionCase{"chan priority a, b[1] < default;",
                    VESK::PART_DECLARATIONS,
                    {"exprId(a)", "beginChanPriority()", "exprId(b)", "exprNar(1)", "exprArray()", "addChanPriority(,)",
                     "defaultChanPriority()", "addChanPriority(<)"}},
        SectionCase{"dynamic D(int a);",
                    VESK::PART_DECLARATIONS,
                    {"typeInt(0)", "declParameter(a,false)", "declDynamicTemplate(D)"}},
        SectionCase{"before_update { x = 1 } after_update { y++, z }",
                    VESK::PART_DECLARATIONS,
                    {"exprId(x)", "exprNar(1)", "exprAssignment(45)", "beforeUpdate()", "exprId(y)",
                     "exprPostIncrement()", "exprId(z)", "exprComma()", "afterUpdate()"}},
        SectionCase{"process P() { } chan c; P1 = P();",
                    VESK::PART_DECLARATIONS,
                    {"procBegin(P,true,,)", "procEnd()", "typeChannel(0)", "typeDuplicate()", "declVar(c,false)",
                     "typePop()", "instantiationBegin(P1,0,P)", "instantiationEnd(P1,0,P,0)"}}));

TEST(ModelGrammar, ChannelPriorityRanges) {
    //                 0         1         2
    //                 0123456789012345678901234
    Parsed p = parse("chan priority a < default;", VESK::PART_DECLARATIONS);
    EXPECT_EQ(p.calls, (Calls{"exprId(a) @14..15", "beginChanPriority() @14..15", "defaultChanPriority() @18..25",
                              "addChanPriority(<) @14..25"}));
}

TEST(ModelGrammar, BrokenChannelPriorityResynchronises) {
    // The missing first channel gives one message, and the following "int x;" is still declared
    // after recovery.
    Parsed p = parse("chan priority < a; int x;", VESK::PART_DECLARATIONS);
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(messages(p).size(), 1u);
    EXPECT_TRUE(contains(p.names, "declVar(x,false)"));
}

}  // namespace
