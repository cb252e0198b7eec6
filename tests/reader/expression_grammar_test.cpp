// Builder calls, precedence and recovery of the expression grammar.

#include "parse_helper.h"
#include "reader/grammar.hpp"
#include "reader/parse_context.h"
#include "reader/scanner_input.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace test_reader;
using Calls = std::vector<std::string>;

namespace {

// One table row: the expression text, and the builder call names it must produce, in order.
struct ExpressionCase {
    const char* text;
    Calls names;
};

class ExpressionTable : public ::testing::TestWithParam<ExpressionCase> {};

// Each row is parsed as a bare expression with T registered as a type name, which lets the exists
// row read T as a type. The recorded names must match the row's list exactly, and the parse must
// succeed.
TEST_P(ExpressionTable, BuilderCallsInPostOrder) {
    const ExpressionCase& c = GetParam();
    RecordingBuilder builder;
    builder.typeNames = {"T"};
    Parsed p = parseWith(builder, c.text, VESK::PART_EXPRESSION);
    EXPECT_EQ(p.result, 0) << c.text;
    EXPECT_EQ(p.names, c.names) << c.text;
}

// The builder receives operands before their operator, so the call order reveals the nesting. A
// conditional is built before an assignment to its left, and an assignment may be its middle or
// else branch. Runs of identifiers followed by operators in reverse order show tighter right-hand
// binding, and "a - b - c" shows left association. imply produces the same calls as not followed
// by or. -2147483648 is a single literal. Postfix ++ binds tighter than unary minus. deadlock and
// numOf are plain identifiers here.
INSTANTIATE_TEST_SUITE_P(
    Precedence, ExpressionTable,
    ::testing::Values(
        ExpressionCase{"a = b ? c : d",
                       {"exprId(a)", "exprId(b)", "exprId(c)", "exprId(d)", "exprInlineIf()", "exprAssignment(45)"}},
        ExpressionCase{"a ? b : c = d",
                       {"exprId(a)", "exprId(b)", "exprId(c)", "exprId(d)", "exprAssignment(45)", "exprInlineIf()"}},
        ExpressionCase{"a ? b = 1 : c",
                       {"exprId(a)", "exprId(b)", "exprNar(1)", "exprAssignment(45)", "exprId(c)", "exprInlineIf()"}},
        ExpressionCase{"a || b = c", {"exprId(a)", "exprId(b)", "exprBinary(11)", "exprId(c)", "exprAssignment(45)"}},
        ExpressionCase{"a = b += c",
                       {"exprId(a)", "exprId(b)", "exprId(c)", "exprAssignment(46)", "exprAssignment(45)"}},
        ExpressionCase{"a or b && c", {"exprId(a)", "exprId(b)", "exprId(c)", "exprBinary(10)", "exprBinary(11)"}},
        ExpressionCase{"x imply y or z",
                       {"exprId(x)", "exprUnary(30)", "exprId(y)", "exprBinary(11)", "exprId(z)", "exprBinary(11)"}},
        ExpressionCase{
            "a | b ^ c & d == e < f <? g << h + i * j",
            {"exprId(a)", "exprId(b)", "exprId(c)", "exprId(d)", "exprId(e)", "exprId(f)", "exprId(g)", "exprId(h)",
             "exprId(i)", "exprId(j)", "exprBinary(2)", "exprBinary(0)", "exprBinary(8)", "exprBinary(13)",
             "exprBinary(17)", "exprBinary(19)", "exprBinary(5)", "exprBinary(7)", "exprBinary(6)"}},
        ExpressionCase{"a - b - c", {"exprId(a)", "exprId(b)", "exprBinary(1)", "exprId(c)", "exprBinary(1)"}},
        ExpressionCase{"a < b < c", {"exprId(a)", "exprId(b)", "exprBinary(17)", "exprId(c)", "exprBinary(17)"}},
        ExpressionCase{"a != b >= c / d % e >? f >> g xor h",
                       {"exprId(a)", "exprId(b)", "exprId(c)", "exprId(d)", "exprBinary(3)", "exprId(e)",
                        "exprBinary(4)", "exprId(f)", "exprId(g)", "exprBinary(9)", "exprBinary(14)", "exprBinary(21)",
                        "exprBinary(20)", "exprId(h)", "exprBinary(12)"}},
        ExpressionCase{"-a * b", {"exprId(a)", "exprUnary(1)", "exprId(b)", "exprBinary(2)"}},
        ExpressionCase{"-f(x)", {"exprId(f)", "exprCallBegin()", "exprId(x)", "exprCallEnd(1)", "exprUnary(1)"}},
        ExpressionCase{"!x'", {"exprId(x)", "exprUnary(15)", "exprUnary(30)"}},
        ExpressionCase{"not a > b", {"exprId(a)", "exprUnary(30)", "exprId(b)", "exprBinary(22)"}},
        ExpressionCase{"+x", {"exprId(x)", "exprUnary(0)"}}, ExpressionCase{"-2147483648", {"exprNar(-2147483648)"}},
        ExpressionCase{"-a++", {"exprId(a)", "exprPostIncrement()", "exprUnary(1)"}},
        ExpressionCase{"++a[i] + b--",
                       {"exprId(a)", "exprId(i)", "exprArray()", "exprPreIncrement()", "exprId(b)",
                        "exprPostDecrement()", "exprBinary(0)"}},
        ExpressionCase{"--s.f", {"exprId(s)", "exprDot(f)", "exprPreDecrement()"}},
        ExpressionCase{"x'", {"exprId(x)", "exprUnary(15)"}},
        ExpressionCase{"(a + b) * c", {"exprId(a)", "exprId(b)", "exprBinary(0)", "exprId(c)", "exprBinary(2)"}},
        ExpressionCase{"true && false || deadlock",
                       {"exprTrue()", "exprFalse()", "exprBinary(10)", "exprId(deadlock)", "exprBinary(11)"}},
        ExpressionCase{"f()", {"exprId(f)", "exprCallBegin()", "exprCallEnd(0)"}},
        ExpressionCase{"f(1, 2)", {"exprId(f)", "exprCallBegin()", "exprNar(1)", "exprNar(2)", "exprCallEnd(2)"}},
        ExpressionCase{
            "cos(x) + pow(x, 2.5) + floor(ln(y))",
            {"exprId(x)", "exprBuiltinFunction1(34)", "exprId(x)", "exprDouble(2.5)", "exprBuiltinFunction2(42)",
             "exprBinary(0)", "exprId(y)", "exprBuiltinFunction1(41)", "exprBuiltinFunction1(44)", "exprBinary(0)"}},
        ExpressionCase{"sin(a) * exp(b) * log(c) * sqrt(d) * random(e) * fabs(f) * ceil(g)",
                       {"exprId(a)",
                        "exprBuiltinFunction1(35)",
                        "exprId(b)",
                        "exprBuiltinFunction1(37)",
                        "exprBinary(2)",
                        "exprId(c)",
                        "exprBuiltinFunction1(36)",
                        "exprBinary(2)",
                        "exprId(d)",
                        "exprBuiltinFunction1(38)",
                        "exprBinary(2)",
                        "exprId(e)",
                        "exprBuiltinFunction1(39)",
                        "exprBinary(2)",
                        "exprId(f)",
                        "exprBuiltinFunction1(40)",
                        "exprBinary(2)",
                        "exprId(g)",
                        "exprBuiltinFunction1(43)",
                        "exprBinary(2)"}},
        ExpressionCase{"a -= b *= c /= d %= e &= f |= g ^= h <<= i >>= j := k",
                       {"exprId(a)",          "exprId(b)",          "exprId(c)",          "exprId(d)",
                        "exprId(e)",          "exprId(f)",          "exprId(g)",          "exprId(h)",
                        "exprId(i)",          "exprId(j)",          "exprId(k)",          "exprAssignment(45)",
                        "exprAssignment(55)", "exprAssignment(54)", "exprAssignment(53)", "exprAssignment(52)",
                        "exprAssignment(51)", "exprAssignment(49)", "exprAssignment(48)", "exprAssignment(50)",
                        "exprAssignment(47)"}},
        ExpressionCase{"forall (i : int[0,3]) a[i] && b",
                       {"exprNar(0)", "exprNar(3)", "typeBoundedInt(0)", "exprForAllBegin(i)", "exprId(a)", "exprId(i)",
                        "exprArray()", "exprId(b)", "exprBinary(10)", "exprForAllEnd(i)"}},
        ExpressionCase{
            "exists (i : T) i == 1",
            {"typeName(0,T)", "exprExistsBegin(i)", "exprId(i)", "exprNar(1)", "exprBinary(19)", "exprExistsEnd(i)"}},
        ExpressionCase{"sum (i : scalar[2]) i",
                       {"exprNar(2)", "typeScalar(0)", "exprSumBegin(i)", "exprId(i)", "exprSumEnd(i)"}},
        ExpressionCase{"sum (i : P) i.x + 1",
                       {"exprId(P)", "exprSumDynamicBegin(i,P)", "exprId(i)", "exprSumDynamicEnd(i)", "exprDot(x)",
                        "exprNar(1)", "exprBinary(0)"}},
        ExpressionCase{"forall (i : P) (i.x) && b",
                       {"exprId(P)", "exprForAllDynamicBegin(i,P)", "exprId(i)", "exprDot(x)",
                        "exprForAllDynamicEnd(i)", "exprId(b)", "exprBinary(10)"}},
        ExpressionCase{
            "exists (i : P) (i.x)",
            {"exprId(P)", "exprExistsAllDynamicBegin(i,P)", "exprId(i)", "exprDot(x)", "exprExistsAllDynamicEnd(i)"}},
        ExpressionCase{"spawn P(1)", {"exprId(P)", "exprNar(1)", "exprSpawn(1)"}},
        ExpressionCase{"exit()", {"exprExit()"}},
        ExpressionCase{"numOf(P)", {"exprId(numOf)", "exprCallBegin()", "exprId(P)", "exprCallEnd(1)"}},
        ExpressionCase{"A + E + U + W + R",
                       {"exprId(A)", "exprId(E)", "exprBinary(0)", "exprId(U)", "exprBinary(0)", "exprId(W)",
                        "exprBinary(0)", "exprId(R)", "exprBinary(0)"}}));

TEST(ExpressionGrammar, RangesOfImplyAndCalls) {
    // Each recorded call ends with its text range. f's call starts at f (8) and ends past the
    // closing parenthesis (12). The binary built for imply carries the empty range 7..7 at the end
    // of the keyword.
    Parsed p = parse("x imply f(y)", VESK::PART_EXPRESSION);
    EXPECT_EQ(p.calls, (Calls{"exprId(x) @0..1", "exprUnary(30) @0..1", "exprId(f) @8..9", "exprCallBegin() @8..10",
                              "exprId(y) @10..11", "exprCallEnd(1) @8..12", "exprBinary(11) @7..7"}));
}

TEST(ExpressionGrammar, PowRangeLeavesOutTheClosingParenthesis) {
    // "pow(a, b)" is nine characters long, but the builtin's range is 0..8 and stops before the
    // closing parenthesis.
    Parsed p = parse("pow(a, b)", VESK::PART_EXPRESSION);
    EXPECT_EQ(p.calls.back(), "exprBuiltinFunction2(42) @0..8");
}

TEST(ExpressionGrammar, OldSyntaxReadsBuiltinNamesAsCalls) {
    // The third argument false selects the older syntax. There cos is no builtin, so it reads as
    // an identifier followed by an ordinary one-argument call.
    Parsed p = parse("cos(x)", VESK::PART_EXPRESSION, false);
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.names, (Calls{"exprId(cos)", "exprCallBegin()", "exprId(x)", "exprCallEnd(1)"}));
}

TEST(ExpressionGrammar, OldSyntaxComparisonLexemes) {
    // In the older syntax "=<" and "=>" read as comparison operators, and && binds looser than
    // both.
    Parsed p = parse("a =< b && c => d", VESK::PART_EXPRESSION, false);
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.names, (Calls{"exprId(a)", "exprId(b)", "exprBinary(18)", "exprId(c)", "exprId(d)", "exprBinary(21)",
                              "exprBinary(10)"}));
    // The same "=<" with the current syntax is an unknown symbol at 2..4, and the parse fails with
    // -1.
    Parsed q = parse("a =< b", VESK::PART_EXPRESSION, true);
    // The unexpected token is reported where the expression could go on.
    EXPECT_EQ(q.errors, (Calls{"$Unknown_symbol @2..4", "$syntax_error: $unexpected T_ERROR @2..4"}));
    EXPECT_EQ(q.result, -1);
}

TEST(ExpressionGrammar, ParserMessagesTranslateToKeys) {
    // Known parser phrases map to $-keys piece by piece, with the %s placeholders kept. Text that
    // matches no phrase comes back unchanged.
    EXPECT_STREQ(VESK::translateParserMessage("syntax error: cannot back up"), "$syntax_error: $cannot_back_up");
    EXPECT_STREQ(VESK::translateParserMessage("syntax error, unexpected %s, expecting %s or %s or %s"),
                 "$syntax_error: $unexpected %s, $expecting %s $or %s $or %s");
    EXPECT_STREQ(VESK::translateParserMessage("something else"), "something else");
}

TEST(ExpressionGrammar, ErrorAlternatives) {
    // All three faults are recovered, so the result is 0. The bad index and the bad parenthesised
    // term each record an error and a false constant, and no exprArray call follows the index. The
    // call with bad arguments records its error and ends with zero arguments.
    Parsed p = parse("a[+] + (*) + f(,*)", VESK::PART_EXPRESSION);
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.names, (Calls{"exprId(a)", "error($syntax_error: $unexpected ']')", "exprFalse()",
                              "error($syntax_error: $unexpected T_MULT)", "exprFalse()", "exprBinary(0)", "exprId(f)",
                              "exprCallBegin()", "error($syntax_error: $unexpected T_MULT)", "exprCallEnd(0)",
                              "exprBinary(0)"}));
}

// A syntax error that nothing in the fragment recovers from ends the parse
// at the error: the rest of the fragment is not scanned, so its lexical
// errors are not reported, and the fragment's callback is not called.
struct UnrecoveredCase {
    // Used as the suffix of the generated test name.
    const char* name;
    int part;  // PART_PROPERTY: read as a query text
    const char* text;
    Calls errors;
};

// Makes gtest print a failing case as its quoted text.
void PrintTo(const UnrecoveredCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class UnrecoveredError : public ::testing::TestWithParam<UnrecoveredCase> {};

TEST_P(UnrecoveredError, EndsTheParseAtTheError) {
    const UnrecoveredCase& c = GetParam();
    RecordingBuilder builder;
    // Query texts go through readPropertyText, which lets the query cases share this test. Every
    // other part goes through parseWith.
    const int result = c.part == VESK::PART_PROPERTY ? VESK::readPropertyText(c.text, builder)
                                                     : parseWith(builder, c.text, c.part).result;
    EXPECT_EQ(result, -1);
    EXPECT_EQ(builder.errors, c.errors);
    // No fragment callback may run after an unrecovered error.
    for (const char* callback : {"procGuard()", "procUpdate()", "property()"})
        EXPECT_FALSE(contains(builder.names(), callback)) << callback;
}

// Expected errors for the '@' at offset 6, shared by one row.
const Calls kAtSign6{"$Unknown_symbol @6..7", "$syntax_error: $unexpected T_ERROR @6..7"};

// In each row, only the first bad token is reported. Later overflowing literals and open comments
// raise nothing, because scanning stops there. With "=<" the current syntax gives an unknown
// symbol of two characters. The parenthesised row recovers, so the overflow at 10..20 is reported
// as well. A bad query start reports the whole "A[]+" token at 0..4. The lambda names each test
// after the row's name field.
INSTANTIATE_TEST_SUITE_P(
    Fragments, UnrecoveredError,
    ::testing::Values(
        UnrecoveredCase{"guard_overflow_after_error",
                        VESK::PART_GUARD,
                        "tries =< 2 && tries > 2147483649",
                        {"$Unknown_symbol @6..8", "$syntax_error: $unexpected T_ERROR @6..8"}},
        UnrecoveredCase{"guard_error_inside_an_operator",
                        VESK::PART_GUARD,
                        "x < @ 2147483649",
                        {"$Unknown_symbol @4..5", "$syntax_error: $unexpected T_ERROR @4..5"}},
        UnrecoveredCase{"assignment_open_comment_after_error", VESK::PART_ASSIGNMENT, "x = 0 @ tries = 0 /* open",
                        kAtSign6},
        UnrecoveredCase{"assignment_list_second_element",
                        VESK::PART_ASSIGNMENT,
                        "x = 0, y = 1 @ 2147483649",
                        {"$Unknown_symbol @13..14", "$syntax_error: $unexpected T_ERROR @13..14"}},
        UnrecoveredCase{"invariant_second_unknown_symbol",
                        VESK::PART_INVARIANT,
                        "x <= 5 @ x @",
                        {"$Unknown_symbol @7..8", "$syntax_error: $unexpected T_ERROR @7..8"}},
        // The parentheses recover, so the scan goes on to the literal; the
        // error it yields during the recovery countdown is not reported.
        UnrecoveredCase{"guard_after_recovery_in_parentheses",
                        VESK::PART_GUARD,
                        "(x @ 1) + 2147483649",
                        {"$Unknown_symbol @3..4", "$syntax_error: $unexpected T_ERROR @3..4", "$Overflow @10..20"}},
        UnrecoveredCase{
            "query_start", VESK::PART_PROPERTY, "A[]+ p 2147483649", {"$syntax_error: $unexpected T_AG_PLUS @0..4"}},
        UnrecoveredCase{"query_open_comment_after_error",
                        VESK::PART_PROPERTY,
                        "E<> @ x /* open",
                        {"$Unknown_symbol @4..5", "$syntax_error: $unexpected T_ERROR @4..5"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExpressionGrammar, OutOfRangeLiterals) {
    // 2147483648 is one past the int range and scans as a token the grammar does not accept. This
    // holds on its own and after a binary minus, while the table accepts -2147483648 as a unary
    // prefix literal.
    EXPECT_EQ(messages(parse("2147483648", VESK::PART_EXPRESSION)), Calls{"$syntax_error: $unexpected T_POS_NEG_MAX"});
    EXPECT_EQ(messages(parse("a - 2147483648", VESK::PART_EXPRESSION)),
              Calls{"$syntax_error: $unexpected T_POS_NEG_MAX"});
}

TEST(ExpressionGrammar, GuardThatEndsEarly) {
    // A guard with no right operand fails at the end of the input, at 2..3, and procGuard is never
    // called.
    Parsed p = parse("x <", VESK::PART_GUARD);
    EXPECT_EQ(p.result, -1);
    EXPECT_EQ(p.errors, Calls{"$syntax_error: $unexpected $end @2..3"});
    EXPECT_FALSE(contains(p.names, "procGuard()"));
}

TEST(ExpressionGrammar, LabelPartsCallTheirOperationAfterTheBody) {
    struct Case {
        int part;
        const char* text;
        Calls names;
    };
    // Each part's callback runs after its body, with the range of the whole text. The invariant
    // has no callback of its own, and its last call is the comparison. Comma lists fold left, so
    // for "a, b, c" the second comma spans 0..7.
    const std::vector<Case> cases = {
        {VESK::PART_GUARD, "x < 2", {"exprId(x)", "exprNar(2)", "exprBinary(17) @0..5", "procGuard() @0..5"}},
        {VESK::PART_INVARIANT, "x <= 2", {"exprId(x)", "exprNar(2)", "exprBinary(18) @0..6"}},
        {VESK::PART_ASSIGNMENT,
         "a, b, c",
         {"exprId(a)", "exprId(b)", "exprComma() @0..4", "exprId(c)", "exprComma() @0..7", "procUpdate() @0..7"}},
        {VESK::PART_PROBABILITY, "3", {"exprNar(3)", "procProb() @0..1"}},
        {VESK::PART_UPDATE, "x = 1", {"exprId(x)", "exprNar(1)", "exprAssignment(45) @0..5", "procLscUpdate() @0..5"}},
        {VESK::PART_CONDITION, "x", {"exprId(x)", "procCondition() @0..1"}},
        {VESK::PART_EXPRESSION_LIST, "1, 2", {"exprNar(1)", "exprNar(2)", "exprComma() @0..4"}},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.text, c.part);
        EXPECT_EQ(p.result, 0) << c.text;
        // Compare with ranges only where the expectation gives one.
        ASSERT_EQ(p.calls.size(), c.names.size()) << c.text;
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            // Only expected entries that contain " @" are compared against the ranged call text;
            // the others are compared by name alone.
            const bool withRange = c.names[i].find(" @") != std::string::npos;
            EXPECT_EQ(withRange ? p.calls[i] : p.names[i], c.names[i]) << c.text;
        }
    }
    // In the older syntax ":=" gives the same assignment call as "=" and ends with procUpdate.
    Parsed old = parse("a := 1", VESK::PART_ASSIGNMENT, false);
    EXPECT_EQ(old.names, (Calls{"exprId(a)", "exprNar(1)", "exprAssignment(45)", "procUpdate()"}));
}

TEST(ExpressionGrammar, DeepNestingExhaustsTheParserStacks) {
    const std::string deep = std::string(200, '(') + "x" + std::string(200, ')');
    // 200 nested parentheses overflow the parser stacks. The only message is $memory_exhausted,
    // and the result is -1.
    Parsed p = parse(deep, VESK::PART_EXPRESSION);
    EXPECT_EQ(p.result, -1);
    EXPECT_EQ(messages(p), Calls{"$memory_exhausted"});

    const std::string fine = std::string(150, '(') + "x" + std::string(150, ')');
    // 150 levels still parse without errors, so the limit lies between 150 and 200.
    Parsed q = parse(fine, VESK::PART_EXPRESSION);
    EXPECT_EQ(q.result, 0);
    EXPECT_TRUE(q.errors.empty());
}

// Runs the grammar directly with the query syntax, for the forms whose
// keywords exist only there.
Parsed parseQueryExpression(const char* text) {
    RecordingBuilder builder;
    VESK::ParseContext& context = VESK::parseContext();
    // The scanner must be opened before the start token is chosen and before vesk_parse runs, and
    // it is closed again after the parse.
    VESK::scannerOpenText(text);
    VESK::selectStartToken(VESK::PART_EXPRESSION, true);
    // The property syntax mask enables the keywords that exist only in queries, such as foreach
    // and the numOf and deadlock forms below.
    context.syntaxMask = VESK::SYNTAX_PROPERTY;
    context.builder = &builder;
    context.texts.reset();
    VESK::startFragmentPositions(builder, "");
    const int result = vesk_parse();
    // The parse context is shared and reached through parseContext(), while the builder is local.
    // Clearing the pointer keeps it from pointing at a destroyed builder once this function
    // returns.
    context.builder = nullptr;
    VESK::scannerCloseInput();
    // Fills the same four fields that parse returns, in the same order.
    return {result, builder.calls, builder.names(), builder.errors};
}

TEST(ExpressionGrammar, QuerySyntaxForms) {
    Parsed numOf = parseQueryExpression("numOf(P) > 1");
    EXPECT_EQ(numOf.result, 0);
    // With the query syntax, numOf(P) yields exprNumOf instead of an identifier and a call. The
    // comparison spans the whole text, 0..12.
    EXPECT_EQ(numOf.calls,
              (Calls{"exprId(P) @0..5", "exprNumOf() @0..8", "exprNar(1) @11..12", "exprBinary(22) @0..12"}));
    Parsed foreach = parseQueryExpression("foreach (p : P) p.x");
    EXPECT_EQ(foreach.names, (Calls{"exprId(P)", "exprForeachDynamicBegin(p,P)", "exprId(p)",
                                    "exprForeachDynamicEnd(p)", "exprDot(x)"}));
    Parsed names = parseQueryExpression("sup + inf + deadlock");
    // In queries, deadlock becomes exprDeadlock, while sup and inf remain ordinary identifiers.
    EXPECT_EQ(names.names, (Calls{"exprId(sup)", "exprId(inf)", "exprBinary(0)", "exprDeadlock()", "exprBinary(0)"}));
}

}  // namespace
