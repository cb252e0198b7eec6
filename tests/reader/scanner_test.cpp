// Tokens, values, ranges, line marks and lexical errors of the scanner.

#include "reader/keywords.h"
#include "reader/syntax.h"
#include "scan_helper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace test_reader;
using VESK::SYNTAX_NEW;
using VESK::SYNTAX_OLD;
using VESK::SYNTAX_PROPERTY;

namespace {

// One table row: the text, the syntax mask it is scanned under, the token codes it must give and
// the error messages it must record.
struct TokenCase {
    const char* input;
    int mask;
    std::vector<int> codes;
    std::vector<std::string> errors;  // without ranges
};

std::vector<std::string> messages(const RecordingBuilder& builder) {
    std::vector<std::string> result;
    // Cuts each message at its last " @", so "$Overflow @3..13" becomes "$Overflow"; when no " @"
    // is present, rfind gives npos and substr keeps the whole message.
    for (const std::string& e : builder.errors) result.push_back(e.substr(0, e.rfind(" @")));
    return result;
}

class TokenTable : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenTable, YieldsTokensAndErrors) {
    const TokenCase& c = GetParam();
    RecordingBuilder builder;
    std::vector<Token> tokens = scan(c.input, c.mask, builder);
    EXPECT_EQ(codes(tokens), c.codes) << "input: " << c.input;
    EXPECT_EQ(messages(builder), c.errors) << "input: " << c.input;
}

const std::vector<std::string> none;
const std::vector<std::string> unknown{"$Unknown_symbol"};

// The rows show that the mask decides what a word means: "const" is T_OLDCONST, T_CONST or a plain
// T_ID depending on the syntax. The rows also show that 2147483648 gives T_POS_NEG_MAX even with a
// leading zero, that one more overflows, that "0x1F" is a natural followed by an identifier, and
// that "1." and ".5" are not floating numbers. Blank lines give '\n' only in property syntax, one
// per line of spaces between them, and a lone '\r' is an unknown symbol while "\r\n" is one line
// break.
INSTANTIATE_TEST_SUITE_P(
    Scanner, TokenTable,
    ::testing::Values(
        TokenCase{"007", SYNTAX_NEW, {T_NAT}, none}, TokenCase{"02147483648", SYNTAX_NEW, {T_POS_NEG_MAX}, none},
        TokenCase{"2147483648", SYNTAX_NEW, {T_POS_NEG_MAX}, none},
        TokenCase{"2147483649", SYNTAX_NEW, {T_ERROR}, {"$Overflow"}},
        TokenCase{"99999999999999999999999", SYNTAX_NEW, {T_ERROR}, {"$Overflow"}},
        TokenCase{"1.", SYNTAX_NEW, {T_NAT, '.'}, none}, TokenCase{".5", SYNTAX_NEW, {'.', T_NAT}, none},
        TokenCase{"1e5 2.5E-1", SYNTAX_NEW, {T_FLOATING, T_FLOATING}, none},
        TokenCase{"0x1F", SYNTAX_NEW, {T_NAT, T_ID}, none}, TokenCase{"const", SYNTAX_OLD, {T_OLDCONST}, none},
        TokenCase{"const", SYNTAX_NEW, {T_CONST}, none}, TokenCase{"const", SYNTAX_PROPERTY, {T_ID}, none},
        TokenCase{"$x", SYNTAX_NEW, {T_ERROR, T_ID}, unknown}, TokenCase{"x$#1", SYNTAX_NEW, {T_ID}, none},
        TokenCase{"A AB A[] A[]+ A [ ]", SYNTAX_PROPERTY, {'A', T_ID, T_AG, T_AG_PLUS, 'A', '[', ']'}, none},
        TokenCase{"E<> E[] A<> U W R", SYNTAX_NEW, {T_EF, T_EG, T_AF, 'U', 'W', 'R'}, none},
        TokenCase{"a-u->b", SYNTAX_NEW, {T_ID, T_UNCONTROL_ARROW, T_ID}, none},
        TokenCase{"a-->b->c", SYNTAX_PROPERTY, {T_ID, T_LEADSTO, T_ID, T_ARROW, T_ID}, none},
        TokenCase{"=< =>", SYNTAX_OLD, {T_LEQ, T_GEQ}, none}, TokenCase{"=<", SYNTAX_NEW, {T_ERROR}, unknown},
        TokenCase{"=>", SYNTAX_PROPERTY, {T_ERROR}, unknown},
        TokenCase{":= =", SYNTAX_PROPERTY, {T_ASSIGNMENT, T_ASSIGNMENT}, none},
        TokenCase{"+= -= *= /= %= |= &= ^= <<= >>=",
                  SYNTAX_NEW,
                  {T_ASSPLUS, T_ASSMINUS, T_ASSMULT, T_ASSDIV, T_ASSMOD, T_ASSOR, T_ASSAND, T_ASSXOR, T_ASSLSHIFT,
                   T_ASSRSHIFT},
                  none},
        TokenCase{"<? >? << >> || && /\\ \\/ & ! != ==",
                  SYNTAX_NEW,
                  {T_MIN, T_MAX, T_LSHIFT, T_RSHIFT, T_BOOL_OR, T_BOOL_AND, T_MITL_AND, T_MITL_OR, '&', T_EXCLAM, T_NEQ,
                   T_EQ},
                  none},
        TokenCase{"[] <> # ++ --", SYNTAX_PROPERTY, {T_BOX, T_DIAMOND, T_HASH, T_INCREMENT, T_DECREMENT}, none},
        TokenCase{". , ; : { } [ ] ( ) ? ' \\",
                  SYNTAX_NEW,
                  {'.', ',', ';', ':', '{', '}', '[', ']', '(', ')', '?', '\'', '\\'},
                  none},
        TokenCase{"\"", SYNTAX_NEW, {T_ERROR}, unknown}, TokenCase{"a\rb", SYNTAX_NEW, {T_ID, T_ERROR, T_ID}, unknown},
        TokenCase{"\x80", SYNTAX_NEW, {T_ERROR}, unknown}, TokenCase{"a\r\nb", SYNTAX_NEW, {T_ID, T_ID}, none},
        TokenCase{"a\n\nb", SYNTAX_PROPERTY, {T_ID, '\n', T_ID}, none},
        TokenCase{"a\n \nb", SYNTAX_PROPERTY, {T_ID, '\n', '\n', T_ID}, none},
        TokenCase{"a\r\n\r\nb", SYNTAX_PROPERTY, {T_ID, '\n', T_ID}, none},
        TokenCase{"a\n\nb", SYNTAX_NEW, {T_ID, T_ID}, none},
        TokenCase{"switch break continue case M", SYNTAX_NEW, {T_ID, T_ID, T_ID, T_ID, T_ID}, none},
        TokenCase{"control refinement", SYNTAX_PROPERTY, {T_ID, T_ID}, none},
        TokenCase{"deadlock sup Pr", SYNTAX_NEW, {T_ID, T_ID, T_ID}, none},
        TokenCase{"deadlock sup Pr Pmax X numOf",
                  SYNTAX_PROPERTY,
                  {T_DEADLOCK, T_SUP, T_PROBA, T_PMAX, T_MITL_NEXT, T_NUMOF},
                  none},
        TokenCase{"cos forall spawn", SYNTAX_OLD, {T_ID, T_ID, T_ID}, none},
        TokenCase{"cos forall spawn", SYNTAX_NEW, {T_COS, T_FORALL, T_SPAWN}, none},
        TokenCase{"and or not imply xor", SYNTAX_NEW, {T_KW_AND, T_KW_OR, T_KW_NOT, T_KW_IMPLY, T_KW_XOR}, none},
        TokenCase{"xor", SYNTAX_PROPERTY, {T_ID}, none}, TokenCase{"a // comment\nb", SYNTAX_NEW, {T_ID, T_ID}, none},
        TokenCase{"a /* x * / */ b", SYNTAX_NEW, {T_ID, T_ID}, none},
        TokenCase{"a /* open", SYNTAX_NEW, {T_ID}, {"$Comment_not_closed"}},
        TokenCase{"a \\  \n b", SYNTAX_PROPERTY, {T_ID, T_ID}, none}));

// Leading zeros are dropped ("007" is 7, "000" is 0), the largest int32 value is still kept as a
// number, and "1e5" is read as the floating value 100000.
TEST(Scanner, NaturalValues) {
    RecordingBuilder builder;
    std::vector<Token> tokens = scan("007 000 2147483647 1e5", SYNTAX_NEW, builder);
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[0].number, 7);
    EXPECT_EQ(tokens[1].number, 0);
    EXPECT_EQ(tokens[2].number, 2147483647);
    EXPECT_DOUBLE_EQ(tokens[3].floating, 100000.0);
}

// The range starts at the 2 after "ab " (offset 3) and covers the ten digits of 2147483649, so it
// ends at 13.
TEST(Scanner, ErrorsAreReportedAtTheLexeme) {
    RecordingBuilder builder;
    scan("ab 2147483649", SYNTAX_NEW, builder);
    ASSERT_EQ(builder.errors, std::vector<std::string>{"$Overflow @3..13"});
}

TEST(Scanner, UnclosedCommentIsReportedAtTheLastLexeme) {
    RecordingBuilder builder;
    std::vector<Token> tokens = scan("x /* ab", SYNTAX_NEW, builder);
    EXPECT_EQ(codes(tokens), std::vector<int>{T_ID});
    EXPECT_EQ(builder.errors, std::vector<std::string>{"$Comment_not_closed @6..7"});
    // The next text is scanned in the normal condition again.
    RecordingBuilder next;
    EXPECT_EQ(codes(scan("y", SYNTAX_NEW, next)), std::vector<int>{T_ID});
}

// The token text is cut to 4000 characters, but the error range still covers all 4001 read
// characters (0..4001). A name of exactly 4000 characters is kept whole and records nothing.
TEST(Scanner, LongIdentifierIsCutAndReported) {
    const std::string name(4001, 'n');
    RecordingBuilder builder;
    std::vector<Token> tokens = scan(name.c_str(), SYNTAX_NEW, builder);
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].code, T_ID);
    EXPECT_EQ(tokens[0].text, std::string(4000, 'n'));
    EXPECT_EQ(builder.errors, std::vector<std::string>{"$Identifier_is_too_long._Limit_length_is_4000. @0..4001"});

    RecordingBuilder exact;
    const std::string limit(4000, 'm');
    EXPECT_EQ(scan(limit.c_str(), SYNTAX_NEW, exact)[0].text, limit);
    EXPECT_TRUE(exact.errors.empty());
}

// A name becomes T_TYPENAME only when builder.typeNames holds it; "U2" is not listed and "switch"
// is not reserved in SYNTAX_NEW, so both stay T_ID.
TEST(Scanner, TypeNamesComeFromTheBuilder) {
    RecordingBuilder builder;
    builder.typeNames = {"T"};
    std::vector<Token> tokens = scan("T U2 switch", SYNTAX_NEW, builder);
    EXPECT_EQ(codes(tokens), (std::vector<int>{T_TYPENAME, T_ID, T_ID}));
    EXPECT_EQ(tokens[0].text, "T");
}

TEST(Scanner, RangesAndLineMarks) {
    RecordingBuilder builder;
    std::vector<Token> tokens = scan("ab  cd\n\nef", SYNTAX_NEW, builder);
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0].start, 0);
    EXPECT_EQ(tokens[0].end, 2);
    EXPECT_EQ(tokens[1].start, 4);
    EXPECT_EQ(tokens[2].start, 8);
    ASSERT_EQ(builder.lineMarks.size(), 2u);
    EXPECT_EQ(builder.lineMarks[0].line, 1);
    EXPECT_EQ(builder.lineMarks[1].line, 3);
    EXPECT_EQ(builder.lineMarks[1].offset, 8);
    EXPECT_EQ(builder.lineMarks[1].position, builder.base + 8);
}

TEST(Scanner, LineContinuationCountsALine) {
    RecordingBuilder builder;
    scan("a \\ \t\nb", SYNTAX_NEW, builder);
    ASSERT_EQ(builder.lineMarks.size(), 2u);
    EXPECT_EQ(builder.lineMarks[1].line, 2);
}

// With first.base at 10, for example, "abc" adds 3 and the start of the second fragment adds 1, so
// second.base is 14.
TEST(Scanner, GlobalPositionGrowsAcrossFragments) {
    RecordingBuilder first;
    scan("abc", SYNTAX_NEW, first);
    RecordingBuilder second;
    scan("x", SYNTAX_NEW, second);
    // One step per fragment started plus every character scanned.
    EXPECT_EQ(second.base, first.base + 3 + 1);
}

// Lookup uses the given length: "int" with length 2 looks up "in", which finds nothing, and "Int"
// differs in case. Every entry is found again by its full length as that exact table entry.
// reservedInSyntax depends on the mask: "Pmax" and "control" are reserved only in property syntax,
// and "int" already in the old syntax.
TEST(Keywords, TableAndReservation) {
    EXPECT_EQ(VESK::keywordCount, 80u);
    const VESK::Keyword* k = VESK::lookupKeyword("before_update", 13);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->token, T_BEFORE);
    EXPECT_EQ(VESK::lookupKeyword("Int", 3), nullptr);
    EXPECT_EQ(VESK::lookupKeyword("int", 2), nullptr);
    for (const VESK::Keyword& entry : VESK::keywordTable)
        EXPECT_EQ(VESK::lookupKeyword(entry.word, std::string(entry.word).size()), &entry);
    EXPECT_TRUE(VESK::reservedInSyntax("control", SYNTAX_PROPERTY));
    EXPECT_FALSE(VESK::reservedInSyntax("control", SYNTAX_NEW));
    EXPECT_TRUE(VESK::reservedInSyntax("int", SYNTAX_OLD));
    EXPECT_FALSE(VESK::reservedInSyntax("switch", SYNTAX_NEW));
    EXPECT_FALSE(VESK::reservedInSyntax("Pmax", SYNTAX_NEW));
    EXPECT_TRUE(VESK::reservedInSyntax("Pmax", SYNTAX_PROPERTY));
}

}  // namespace
