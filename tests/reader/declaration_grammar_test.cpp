// Builder calls and recovery of the declaration grammar.

#include "parse_helper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace test_reader;
using Calls = std::vector<std::string>;

namespace {

// Traces the exact calls and their source ranges for one declaration. "int" at 0..3 is pushed
// once. Each declarator duplicates it at the name's range. The size 3 is built before
// typeArrayOfSize, whose range 8..11 covers the brackets. Each brace element gets its own
// declFieldInit. The list of 3 spans the braces at 14..23, so declVar(b,true) ranges from the name
// to the list's end. typePop closes the whole statement, 0..24, semicolon included.
TEST(DeclarationGrammar, VariablesWithArrayAndBraceInitialiser) {
    Parsed p = parse("int a, b[3] = {1, 2, 3};", VESK::PART_DECLARATIONS);
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.calls, (Calls{
                           "typeInt(0) @0..3",
                           "typeDuplicate() @4..5",
                           "declVar(a,false) @4..5",
                           "typeDuplicate() @7..8",
                           "exprNar(3) @9..10",
                           "typeArrayOfSize(0) @8..11",
                           "exprNar(1) @15..16",
                           "declFieldInit() @15..16",
                           "exprNar(2) @18..19",
                           "declFieldInit() @18..19",
                           "exprNar(3) @21..22",
                           "declFieldInit() @21..22",
                           "declInitialieserList(3) @14..23",
                           "declVar(b,true) @7..23",
                           "typePop() @0..24",
                       }));
}

// typeNames are registered with the builder before parsing. names are the expected calls without
// their ranges, so these cases compare call order and arguments only.
struct DeclarationCase {
    const char* text;
    std::vector<std::string> typeNames;
    Calls names;
};

class DeclarationTable : public ::testing::TestWithParam<DeclarationCase> {};

TEST_P(DeclarationTable, BuilderCalls) {
    const DeclarationCase& c = GetParam();
    RecordingBuilder builder;
    // Registration changes how an identifier is read. With T registered, "int a[T][2]" yields
    // typeName(0,T) and typeArrayOfType. An unregistered N in "int[1,N]" is read as exprId(N)
    // instead.
    builder.typeNames.insert(c.typeNames.begin(), c.typeNames.end());
    Parsed p = parseWith(builder, c.text, VESK::PART_DECLARATIONS);
    EXPECT_EQ(p.result, 0) << c.text;
    EXPECT_EQ(p.names, c.names) << c.text;
}

// Every dimension operand is emitted before any array call. For "int a[2][3]" both exprNar calls
// precede the two typeArrayOfSize calls. The type call's argument changes with the prefix: const
// int gives 1, meta int gives 8, a plain type gives 0. Struct fields push and pop their own type,
// and typeStruct(0,3) counts the fields y and z separately. Empty text yields no calls and result
// 0.
INSTANTIATE_TEST_SUITE_P(
    Declarations, DeclarationTable,
    ::testing::Values(
        DeclarationCase{
            "const int N = 5;", {}, {"typeInt(1)", "typeDuplicate()", "exprNar(5)", "declVar(N,true)", "typePop()"}},
        DeclarationCase{
            "urgent broadcast chan c;", {}, {"typeChannel(6)", "typeDuplicate()", "declVar(c,false)", "typePop()"}},
        DeclarationCase{"meta int m; const bool b = true; double d := 1.5;",
                        {},
                        {"typeInt(8)", "typeDuplicate()", "declVar(m,false)", "typePop()", "typeBool(1)",
                         "typeDuplicate()", "exprTrue()", "declVar(b,true)", "typePop()", "typeDouble(0)",
                         "typeDuplicate()", "exprDouble(1.5)", "declVar(d,true)", "typePop()"}},
        DeclarationCase{"hybrid clock x;", {}, {"typeClock(16)", "typeDuplicate()", "declVar(x,false)", "typePop()"}},
        DeclarationCase{"int a[T1][T2];",
                        {"T1", "T2"},
                        {"typeInt(0)", "typeDuplicate()", "typeName(0,T1)", "typeName(0,T2)", "typeArrayOfType(2)",
                         "typeArrayOfType(1)", "declVar(a,false)", "typePop()"}},
        DeclarationCase{"int a[2][3];",
                        {},
                        {"typeInt(0)", "typeDuplicate()", "exprNar(2)", "exprNar(3)", "typeArrayOfSize(0)",
                         "typeArrayOfSize(0)", "declVar(a,false)", "typePop()"}},
        DeclarationCase{"int a[T][2];",
                        {"T"},
                        {"typeInt(0)", "typeDuplicate()", "typeName(0,T)", "exprNar(2)", "typeArrayOfSize(1)",
                         "typeArrayOfType(1)", "declVar(a,false)", "typePop()"}},
        DeclarationCase{"typedef int[0,3] R, S[2];",
                        {},
                        {"exprNar(0)", "exprNar(3)", "typeBoundedInt(0)", "typeDuplicate()", "declTypeDef(R)",
                         "typeDuplicate()", "exprNar(2)", "typeArrayOfSize(0)", "declTypeDef(S)", "typePop()"}},
        DeclarationCase{"struct { int x; bool y, z; } s;",
                        {},
                        {"typeInt(0)", "typeDuplicate()", "structField(x)", "typePop()", "typeBool(0)",
                         "typeDuplicate()", "structField(y)", "typeDuplicate()", "structField(z)", "typePop()",
                         "typeStruct(0,3)", "typeDuplicate()", "declVar(s,false)", "typePop()"}},
        DeclarationCase{"const S v = { x: 1, y: 2 };",
                        {"S"},
                        {"typeName(1,S)", "typeDuplicate()", "exprNar(1)", "declFieldInit(x)", "exprNar(2)",
                         "declFieldInit(y)", "declInitialieserList(2)", "declVar(v,true)", "typePop()"}},
        DeclarationCase{
            "int[1,N] i; scalar[3] s;",
            {},
            {"exprNar(1)", "exprId(N)", "typeBoundedInt(0)", "typeDuplicate()", "declVar(i,false)", "typePop()",
             "exprNar(3)", "typeScalar(0)", "typeDuplicate()", "declVar(s,false)", "typePop()"}},
        DeclarationCase{
            "int A, E, U, W, R; T T;",
            {"T"},
            {"typeInt(0)", "typeDuplicate()", "declVar(A,false)", "typeDuplicate()", "declVar(E,false)",
             "typeDuplicate()", "declVar(U,false)", "typeDuplicate()", "declVar(W,false)", "typeDuplicate()",
             "declVar(R,false)", "typePop()", "typeName(0,T)", "typeDuplicate()", "declVar(T,false)", "typePop()"}},
        DeclarationCase{"", {}, {}}));

// Each expected error is a message with its range. result is 0 when the parser recovers and -1
// when it gives up.
struct SyntaxErrorCase {
    const char* text;
    std::vector<std::string> errors;  // with ranges
    int result;
};

class DeclarationErrors : public ::testing::TestWithParam<SyntaxErrorCase> {};

// In "int x" the input ends inside the declaration, so there is nothing to resynchronise on and
// the result is -1. The other cases reach a semicolon and return 0.
TEST_P(DeclarationErrors, ReportAndRecover) {
    const SyntaxErrorCase& c = GetParam();
    Parsed p = parse(c.text, VESK::PART_DECLARATIONS);
    EXPECT_EQ(p.errors, c.errors) << c.text;
    EXPECT_EQ(p.result, c.result) << c.text;
}

// "struct s;" reports at 7..8, the name where '{' was expected. For "int $x;" the lexer's
// unknown-symbol message and the parser's T_ERROR share the range 4..5.
INSTANTIATE_TEST_SUITE_P(
    Declarations, DeclarationErrors,
    ::testing::Values(
        SyntaxErrorCase{"struct s; int y;", {"$syntax_error: $unexpected T_ID, $expecting '{' @7..8"}, 0},
        SyntaxErrorCase{"int x", {"$syntax_error: $unexpected $end, $expecting ';' $or ',' @4..5"}, -1},
        SyntaxErrorCase{"int x = ; int y;", {"$syntax_error: $unexpected ';' @8..9"}, 0},
        SyntaxErrorCase{"broadcast urgent chan c;", {"$syntax_error: $unexpected T_URGENT @10..16"}, 0},
        SyntaxErrorCase{"const clock x;", {"$syntax_error: $unexpected T_CLOCK @6..11"}, 0},
        SyntaxErrorCase{"int $x;", {"$Unknown_symbol @4..5", "$syntax_error: $unexpected T_ERROR @4..5"}, 0},
        // The single letter never becomes a type name: E starts an
        // instantiation, which then lacks its assignment.
        SyntaxErrorCase{
            "typedef int[0,3] E; E x;", {"$syntax_error: $unexpected T_ID, $expecting T_ASSIGNMENT @22..23"}, 0}));

// The broken initialiser discards x's declaration entirely rather than declaring x without a
// value. Parsing resumes after the semicolon, so y is declared.
TEST(DeclarationGrammar, ErrorBeforeSemicolonStillDeclaresWhatFollows) {
    Parsed p = parse("int x = ; int y;", VESK::PART_DECLARATIONS);
    EXPECT_EQ(p.errors.size(), 1u);
    EXPECT_TRUE(contains(p.names, "declVar(y,false)"));
    EXPECT_FALSE(contains(p.names, "declVar(x,true)"));
}

// The broken body still yields a record, with 0 fields and 0 as its first argument even though
// const was written. s is then declared with no initialiser.
TEST(DeclarationGrammar, BadRecordBodyBecomesAnEmptyRecordWithoutPrefix) {
    Parsed p = parse("const struct { int ; } s;", VESK::PART_DECLARATIONS);
    EXPECT_EQ(p.result, 0);
    EXPECT_TRUE(contains(p.names, "typeStruct(0,0)"));
    EXPECT_TRUE(contains(p.names, "declVar(s,false)"));
}

// A bracket whose content fails adds no dimension, so a is declared as a plain int. The one error
// does not stop b.
TEST(DeclarationGrammar, BadBracketBuildsNoDimension) {
    Parsed p = parse("int a[+]; int b;", VESK::PART_DECLARATIONS);
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.errors.size(), 1u);
    EXPECT_FALSE(contains(p.names, "typeArrayOfSize(0)"));
    EXPECT_TRUE(contains(p.names, "declVar(a,false)"));
    EXPECT_TRUE(contains(p.names, "declVar(b,false)"));
}

// messages strips the ranges, so only the text of the single error is compared.
TEST(DeclarationGrammar, BadTypedefIsSkippedToItsSemicolon) {
    Parsed p = parse("typedef 3; int b;", VESK::PART_DECLARATIONS);
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(messages(p), Calls{"$syntax_error: $unexpected T_NAT"});
    EXPECT_TRUE(contains(p.names, "declVar(b,false)"));
}

// The first parse stops inside a bracket that holds a type name and returns -1. The argument of
// typeArrayOfSize depends on earlier dimensions, as typeArrayOfSize(1) after a type-name dimension
// shows. A fresh parse with a new builder must therefore start again from 0.
TEST(DeclarationGrammar, ArrayDepthDoesNotLeakFromAnAbandonedParse) {
    RecordingBuilder first;
    first.typeNames = {"T"};
    EXPECT_EQ(parseWith(first, "int a[T", VESK::PART_DECLARATIONS).result, -1);
    RecordingBuilder second;
    Parsed p = parseWith(second, "int b[2];", VESK::PART_DECLARATIONS);
    EXPECT_TRUE(contains(p.names, "typeArrayOfSize(0)"));
}

// The instantiation part accepts a plain declaration and gives the same calls as the declaration
// part.
TEST(DeclarationGrammar, InstantiationPartReadsDeclarations) {
    Parsed p = parse("int x;", VESK::PART_INSTANTIATION);
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.names, (Calls{"typeInt(0)", "typeDuplicate()", "declVar(x,false)", "typePop()"}));
}

}  // namespace
