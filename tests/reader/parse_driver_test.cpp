// Parse drivers: positions, refused parts, and a clean reader after failures.

#include "model/model_exceptions.h"
#include "parse_helper.h"
#include "reader/abstract_builder.h"
#include "reader/not_supported_exception.h"
#include "reader/scanner_input.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

using namespace test_reader;
using Calls = std::vector<std::string>;

namespace {

TEST(ParseDrivers, FragmentPositionsCarryThePath) {
    RecordingBuilder builder;
    // One position mark is recorded per line, each carrying the fragment's path "doc/path". The
    // second mark's offset is 2, the first character after "x\n".
    parseWith(builder, "x\n+ y", VESK::PART_EXPRESSION);
    ASSERT_EQ(builder.lineMarks.size(), 2u);
    EXPECT_EQ(builder.lineMarks[0].path, "doc/path");
    EXPECT_EQ(builder.lineMarks[0].line, 1);
    EXPECT_EQ(builder.lineMarks[1].path, "doc/path");
    EXPECT_EQ(builder.lineMarks[1].line, 2);
    EXPECT_EQ(builder.lineMarks[1].offset, 2);
}

TEST(ParseDrivers, ReadTextUsesAnEmptyPath) {
    RecordingBuilder builder;
    // readText gives its positions an empty path.
    VESK::readText("int x;", builder, true);
    ASSERT_FALSE(builder.lineMarks.empty());
    EXPECT_EQ(builder.lineMarks[0].path, "");
}

// One text per document part that only its own sub-grammar accepts.
struct PartText {
    // Numeric document part index passed straight to the reader.
    int part;
    const char* text;
};

TEST(ParseDrivers, EveryDocumentPartSelectsItsSubGrammar) {
    // Each pair is a part index and a text; every text must parse cleanly as its part in the new
    // grammar. The old-grammar list below covers a subset of the parts. Queries go through
    // readPropertyText rather than a part number.
    const std::vector<PartText> newParts = {
        {0, "system P;"},    {1, "int x;"},        {2, "int x;"}, {3, "P1 = P();"},    {4, "system P;"},
        {5, "int a, int b"}, {6, "x < 1"},         {7, "1 : 2"},  {8, "i : int[0,1]"}, {9, "x < 1"},
        {10, "c!"},          {11, "x = 1, y = 2"}, {12, "x + 1"}, {13, "x, y"},        {15, "process P() { }"},
        {16, "3"},           {17, "L(1)"},         {18, "m"},     {19, "x = 1"},       {20, "x > 1"}};
    for (const PartText& c : newParts) {
        Parsed p = parse(c.text, c.part, true);
        EXPECT_EQ(p.result, 0) << c.part;
        EXPECT_TRUE(p.errors.empty()) << c.part << ::testing::PrintToString(p.errors);
    }
    const std::vector<PartText> oldParts = {
        {0, "system P;"},         {1, "const N 1;"},   {2, "const N 1;"},    {3, "P1 := P();"},
        {5, "int a, b; const c"}, {6, "x < 1, y < 2"}, {9, "x =< 1, y < 2"}, {11, "x := 1"}};
    for (const PartText& c : oldParts) {
        Parsed p = parse(c.text, c.part, false);
        EXPECT_EQ(p.result, 0) << c.part;
        EXPECT_TRUE(p.errors.empty()) << c.part << ::testing::PrintToString(p.errors);
    }
    RecordingBuilder query;
    EXPECT_EQ(VESK::readPropertyText("E<> x", query), 0);
    EXPECT_TRUE(query.errors.empty());
}

TEST(ParseDrivers, PartOutOfRangeHasNoStartToken) {
    // Indices outside the known parts select no sub-grammar, so the first token is already
    // unexpected and the result is -1, for 21 as for -1.
    Parsed p = parse("x", 21);
    EXPECT_EQ(p.result, -1);
    EXPECT_EQ(messages(p), Calls{"$syntax_error: $unexpected T_ID"});
    EXPECT_EQ(parse("x", -1).result, -1);
}

TEST(ParseDrivers, ReadsFromAFile) {
    // The file is written, then rewound so that reading starts at its first byte. It holds no
    // valid model, so the reader returns -1 with one error.
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fputs("whatever", file);
    std::rewind(file);
    RecordingBuilder builder;
    EXPECT_EQ(VESK::readTextFile(file, builder, true), -1);
    EXPECT_EQ(builder.errors.size(), 1u);
    std::fclose(file);
    // The next text parse is not disturbed by the file buffer.
    EXPECT_EQ(parse("1 + 2", VESK::PART_EXPRESSION).names, (Calls{"exprNar(1)", "exprNar(2)", "exprBinary(0)"}));
}

TEST(ParseDrivers, TypeExceptionIsReportedAtTheActionsRangeAndParsingGoesOn) {
    RecordingBuilder builder;
    // The message contains "%s", and the recorded error keeps it verbatim, so the builder's text
    // is not expanded as a format. Each failing identifier is reported at its own range and the
    // binary expression is still built.
    builder.failOn["exprId"] = [] { throw VESK::TypeException("$Unknown_identifier: 100%s"); };
    Parsed p = parseWith(builder, "x + y", VESK::PART_EXPRESSION);
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.errors, (Calls{"$Unknown_identifier: 100%s @0..1", "$Unknown_identifier: 100%s @4..5"}));
    EXPECT_EQ(p.names.back(), "exprBinary(0)");
}

// The calls of a clean parse of "int b[2];".
const Calls cleanDeclaration{"typeInt(0)",         "typeDuplicate()",  "exprNar(2)",
                             "typeArrayOfSize(0)", "declVar(b,false)", "typePop()"};

// Runs after a failure to show that no scanner or parser state was left behind: a fresh parse of
// "int b[2];" must give exactly the clean call list.
void expectNextParseIsClean() {
    RecordingBuilder builder;
    Parsed p = parseWith(builder, "int b[2];", VESK::PART_DECLARATIONS);
    EXPECT_EQ(p.result, 0);
    EXPECT_TRUE(p.errors.empty());
    EXPECT_EQ(p.names, cleanDeclaration);
}

TEST(ParseDrivers, OtherBuilderExceptionsLeaveTheParseButNotABrokenReader) {
    RecordingBuilder builder;
    builder.typeNames = {"T"};
    // An exception type other than TypeException is not recorded but passes out of the parse to
    // the caller.
    builder.failOn["typeName"] = [] { throw std::runtime_error("builder failure"); };
    EXPECT_THROW(parseWith(builder, "int a[T][2]; int c;", VESK::PART_DECLARATIONS), std::runtime_error);
    expectNextParseIsClean();
}

TEST(ParseDrivers, BuilderFailureWhileReportingASyntaxErrorLeavesTheParse) {
    class FailingReports : public RecordingBuilder {
    public:
        // The error report itself throws, so the parse ends at the first syntax error.
        void reportError(const std::string&) override { throw std::runtime_error("no report"); }
    } builder;
    EXPECT_THROW(parseWith(builder, "int x = ; int y;", VESK::PART_DECLARATIONS), std::runtime_error);
    // Nothing after the failed report reached the builder.
    EXPECT_FALSE(contains(builder.names(), "declVar(y,false)"));
    expectNextParseIsClean();
}

TEST(ParseDrivers, RefusalOfAnAbstractBuilderLeavesTheParse) {
    // Only position, report and a few property calls are overridden. The first declaration's
    // typeInt falls through to the base builder, which refuses it with NotSupportedException.
    class Refusing : public VESK::AbstractBuilder {
    public:
        void recordPosition(uint32_t, int32_t, int32_t, const std::string&) override {}
        void reportError(const std::string&) override {}
        void reportWarning(const std::string&) override {}
        void exprProbaQuantitative(int32_t, int32_t, bool) override {}
        void exprMitlEventually(int32_t, int32_t) override {}
        void exprMitlAlways(int32_t, int32_t) override {}
        void exprSimulate(int32_t, int32_t, uint32_t, bool, int32_t) override {}
    } refusing;
    try {
        VESK::readFragment("int x; int y;", refusing, true, VESK::PART_DECLARATIONS, "");
        FAIL() << "no refusal";
    } catch (const VESK::NotSupportedException& e) {
        EXPECT_STREQ(e.what(), "typeInt is not supported");
    }
    expectNextParseIsClean();
}

TEST(ParseDrivers, ExceptionFromTheScannersBuilderCallsLeavesACleanScanner) {
    RecordingBuilder builder;
    // The lookup is made while "longer_name" is scanned, so the exception leaves from inside the
    // scanner.
    builder.failOn["isTypeName"] = [] { throw std::runtime_error("lookup failure"); };
    EXPECT_THROW(parseWith(builder, "int longer_name;", VESK::PART_DECLARATIONS), std::runtime_error);
    expectNextParseIsClean();

    // A failure inside a block comment must not leave the scanner in the
    // comment condition for the next text.
    RecordingBuilder inComment;
    int marks = 0;
    // Positions are marked per line, so the counter lets the first mark pass and throws on the
    // second, the line break inside the block comment.
    inComment.failOn["recordPosition"] = [&marks] {
        if (++marks == 2) throw std::runtime_error("index failure");
    };
    EXPECT_THROW(parseWith(inComment, "/* a\n b */ int c;", VESK::PART_DECLARATIONS), std::runtime_error);
    expectNextParseIsClean();
}

TEST(ParseDrivers, ScannerInputFailureIsATypeExceptionAndLeavesACleanReader) {
    // Opened for writing only, so the scanner's read fails.
    std::FILE* file = std::fopen("/dev/null", "w");  // reading it fails
    ASSERT_NE(file, nullptr);
    RecordingBuilder builder;
    // The scanner is driven directly here rather than through a reader entry point, so its input
    // must be closed by hand afterwards.
    VESK::scannerOpenFile(file);
    try {
        VESK::runParser(builder, true, VESK::PART_EXPRESSION, "");
        // ADD_FAILURE, unlike FAIL, does not return, so the input and file are still closed below.
        ADD_FAILURE() << "no exception";
    } catch (const VESK::TypeException& e) {
        EXPECT_STREQ(e.what(), "input in flex scanner failed");
    }
    VESK::scannerCloseInput();
    std::fclose(file);
    expectNextParseIsClean();
}

// Parses a deeply nested expression on a thread with a small stack: the
// parser stacks must not need hundreds of kilobytes of automatic storage.
void* parseDeeply(void* out) {
    // 190 nested parentheses around one identifier.
    const std::string deep = std::string(190, '(') + "x" + std::string(190, ')');
    *static_cast<int*>(out) = parse(deep, VESK::PART_EXPRESSION).result;
    return nullptr;
}

TEST(ParseDrivers, DeepParseFitsASmallThreadStack) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // A 128 KiB stack; a parser that keeps large stacks in automatic storage would overflow it.
    pthread_attr_setstacksize(&attributes, 128 * 1024);
    // Starts non-zero so the check fails if the thread never writes its result.
    int result = 1;
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, parseDeeply, &result), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_EQ(result, 0);
}

}  // namespace
