// Builder calls of the query grammar: query lists, the query forms and the
// formulas of metric interval temporal logic.

#include "model/model_exceptions.h"
#include "parse_helper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace test_reader;
using Calls = std::vector<std::string>;

namespace {

// Query couples the reader's return value with the RecordingBuilder it filled, so a test can set
// failOn or typeNames on the builder before reading and then inspect calls, names() and errors
// afterwards.
struct Query {
    int result;
    RecordingBuilder builder;
};

// The result is stored unchanged: these tests expect 0 when the whole list is read and -1 once a
// syntax error stops it. The builder keeps every line recorded before the stop.
void readQuery(Query& query, const std::string& text) {
    query.result = VESK::readPropertyText(text.c_str(), query.builder);
}

// Adds each equality test as 0 or 1, so the result is the number of exact matches. The callers
// pass names(), so ranges do not affect the match; three "property()" lines give 3.
int count(const Calls& calls, const std::string& name) {
    int n = 0;
    for (const std::string& call : calls) n += call == name;
    return n;
}

// The calls come in postfix order: operands first, then the node built on them, and property()
// closes each formula. The blank line only separates the two queries, so the second formula's
// calls follow directly after the first property().
TEST(QueryGrammar, BlankLinesSeparateProperties) {
    Query q;
    readQuery(q, "E<> x > 3\n\nA[] not deadlock");
    EXPECT_EQ(q.result, 0);
    EXPECT_TRUE(q.builder.errors.empty());
    EXPECT_EQ(q.builder.names(), (Calls{
                                     "exprId(x)",
                                     "exprNar(3)",
                                     "exprBinary(22)",
                                     "exprUnary(56)",
                                     "property()",
                                     "exprDeadlock()",
                                     "exprUnary(30)",
                                     "exprUnary(59)",
                                     "property()",
                                 }));
}

// Leading, repeated and trailing newlines create no empty properties. The three non-blank lines
// give exactly three property() calls.
TEST(QueryGrammar, OnePropertyPerNonBlankLine) {
    Query q;
    readQuery(q, "\n\nE<> a\n\n\nA[] b\n\nA<> c\n");
    EXPECT_EQ(q.result, 0);
    EXPECT_EQ(count(q.builder.names(), "property()"), 3);
}

// "A[]+" is read as the single token T_AG_PLUS, whose range 0..4 covers all four characters. The
// reader returns -1, and no property is completed.
TEST(QueryGrammar, UnusedPathQuantifierIsASyntaxError) {
    Query q;
    readQuery(q, "A[]+ p");
    EXPECT_EQ(q.result, -1);
    EXPECT_EQ(q.builder.errors, Calls{"$syntax_error: $unexpected T_AG_PLUS @0..4"});
    EXPECT_EQ(count(q.builder.names(), "property()"), 0);
}

// With a dangling "+", the newline at 7..8 is the unexpected token. Reading stops there, so the
// second line is never parsed, and even the first query gets no property() call.
TEST(QueryGrammar, SyntaxErrorEndsTheQueryList) {
    Query q;
    readQuery(q, "E<> x +\nA[] y");
    EXPECT_EQ(q.result, -1);
    EXPECT_EQ(q.builder.errors, Calls{"$syntax_error: $unexpected '\\n' @7..8"});
    EXPECT_EQ(count(q.builder.names(), "property()"), 0);
}

// Each range is an offset into the text. The binary node spans from its left operand's start to
// its right operand's end (4..9). The quantifier's unary node and property() start at 0 and cover
// the whole query.
TEST(QueryGrammar, PropertyRangeCoversTheQuery) {
    Query q;
    //         0123456789
    readQuery(q, "E<> x > 3");
    EXPECT_EQ(q.builder.calls, (Calls{"exprId(x) @4..5", "exprNar(3) @8..9", "exprBinary(22) @4..9",
                                      "exprUnary(56) @0..9", "property() @0..9"}));
}

// Each QueryCase holds a query text and its expected names(), so a case fixes the order and
// arguments of the calls but not their ranges.
struct QueryCase {
    const char* text;
    Calls names;
};

class QueryForms : public ::testing::TestWithParam<QueryCase> {};

// Each parameter is read on its own. The text is streamed into every failure message, and the
// error list is printed too, so the failing case can be identified.
TEST_P(QueryForms, BuilderCalls) {
    const QueryCase& c = GetParam();
    Query q;
    readQuery(q, c.text);
    EXPECT_EQ(q.result, 0) << c.text;
    EXPECT_TRUE(q.builder.errors.empty()) << c.text << ::testing::PrintToString(q.builder.errors);
    EXPECT_EQ(q.builder.names(), c.names) << c.text;
}

// "and" yields the same calls as "&&". The bracketed A[a U b] and A[a W b] produce only a binary
// node, with no unary around it. Inside parentheses, "A[1]" is an indexed identifier (exprId,
// exprNar, exprArray), not a quantifier. "sat: S" records scenario(S) before exprScenario(S).
INSTANTIATE_TEST_SUITE_P(
    PathQuantifiers, QueryForms,
    ::testing::Values(
        QueryCase{"A<> a", {"exprId(a)", "exprUnary(58)", "property()"}},
        QueryCase{"E[] a", {"exprId(a)", "exprUnary(57)", "property()"}},
        QueryCase{"A[] (a && A<> b)",
                  {"exprId(a)", "exprId(b)", "exprUnary(58)", "exprBinary(10)", "exprUnary(59)", "property()"}},
        QueryCase{"A[] (a and A<> b)",
                  {"exprId(a)", "exprId(b)", "exprUnary(58)", "exprBinary(10)", "exprUnary(59)", "property()"}},
        QueryCase{"A[] (a && b)", {"exprId(a)", "exprId(b)", "exprBinary(10)", "exprUnary(59)", "property()"}},
        QueryCase{"a --> b", {"exprId(a)", "exprId(b)", "exprBinary(60)", "property()"}},
        QueryCase{"(A[1]) --> b",
                  {"exprId(A)", "exprNar(1)", "exprArray()", "exprId(b)", "exprBinary(60)", "property()"}},
        QueryCase{"A[a U b]", {"exprId(a)", "exprId(b)", "exprBinary(61)", "property()"}},
        QueryCase{"A[a W b]", {"exprId(a)", "exprId(b)", "exprBinary(62)", "property()"}},
        QueryCase{"A[]* a", {"exprId(a)", "exprUnary(63)", "property()"}},
        QueryCase{"E<>* a", {"exprId(a)", "exprUnary(64)", "property()"}},
        QueryCase{"Pmax a", {"exprId(a)", "exprUnary(66)", "property()"}},
        QueryCase{"sat: S", {"scenario(S)", "exprScenario(S)", "property()"}}));

// Without braces, exprTrue() is pushed first in the condition's place; with "{c}", exprId(c) takes
// that place. The listed expressions are then gathered by exprNary, whose count is 2 for "x, y"
// and 1 for "x".
INSTANTIATE_TEST_SUITE_P(SupremumAndInfimum, QueryForms,
                         ::testing::Values(QueryCase{"sup: x, y",
                                                     {"exprTrue()", "exprId(x)", "exprId(y)", "exprNary(101,2)",
                                                      "exprBinary(89)", "property()"}},
                                           QueryCase{"inf{c}: x",
                                                     {"exprId(c)", "exprId(x)", "exprNary(101,1)", "exprBinary(90)",
                                                      "property()"}}));

// The first Proba argument follows the bound form: "#<=5" gives 0, "<=5" gives 1, and "c<=5" gives
// 2, with exprId(c) pushed before the bound. For simulate, the run count, the expression count and
// the predicate flag are passed directly. The last argument is 3 for ": 3 : p" and 0 when no
// number is given.
INSTANTIATE_TEST_SUITE_P(
    Statistical, QueryForms,
    ::testing::Values(
        QueryCase{"Pr[#<=5](<> a)", {"exprNar(5)", "exprId(a)", "exprProbaQuantitative(0,76,false)", "property()"}},
        QueryCase{"Pr[<=5]([] a)", {"exprNar(5)", "exprId(a)", "exprProbaQuantitative(1,75,false)", "property()"}},
        QueryCase{"Pr[c<=5](<> a)",
                  {"exprId(c)", "exprNar(5)", "exprId(a)", "exprProbaQuantitative(2,76,false)", "property()"}},
        QueryCase{"Pr[<=5](a U b)",
                  {"exprNar(5)", "exprId(a)", "exprId(b)", "exprProbaQuantitative(1,76,true)", "property()"}},
        QueryCase{"Pr[<=5](<> a) >= 0.5",
                  {"exprNar(5)", "exprId(a)", "exprProbaQualitative(1,76,21,0.5)", "property()"}},
        QueryCase{"Pr[<=5]([] a) <= 0.25",
                  {"exprNar(5)", "exprId(a)", "exprProbaQualitative(1,75,18,0.25)", "property()"}},
        QueryCase{"Pr[<=5](<> a) >= Pr[#<=6]([] b)",
                  {"exprNar(5)", "exprId(a)", "exprNar(6)", "exprId(b)", "exprProbaCompare(1,76,0,75)", "property()"}},
        QueryCase{"simulate 10 [<=100] {x, y}",
                  {"exprNar(100)", "exprId(x)", "exprId(y)", "exprSimulate(10,1,2,false,0)", "property()"}},
        QueryCase{"simulate 10 [<=100] {x} : p",
                  {"exprNar(100)", "exprId(x)", "exprId(p)", "exprSimulate(10,1,1,true,0)", "property()"}},
        QueryCase{"simulate 10 [<=100] {x} : 3 : p",
                  {"exprNar(100)", "exprId(x)", "exprId(p)", "exprSimulate(10,1,1,true,3)", "property()"}},
        QueryCase{"E[<=10; 100](max: x)",
                  {"exprNar(10)", "exprNar(100)", "exprId(x)", "exprProbaExpected(1,max)", "property()"}}));

// Interval bounds become the integer arguments of the temporal node, while operands are built
// first. "<>[0,5] (X a)" shows the inner Next being made before Eventually. Each formula is closed
// by exprMitlProperty() before property().
INSTANTIATE_TEST_SUITE_P(
    TimedLogic, QueryForms,
    ::testing::Values(
        QueryCase{"Pr (a U[1,2] b)",
                  {"exprId(a)", "exprId(b)", "exprMitlUntil(1,2)", "exprMitlProperty()", "property()"}},
        QueryCase{"Pr (a R[0,3] b)",
                  {"exprId(a)", "exprId(b)", "exprMitlRelease(0,3)", "exprMitlProperty()", "property()"}},
        QueryCase{"Pr (X a)", {"exprId(a)", "exprMitlNext()", "exprMitlProperty()", "property()"}},
        QueryCase{"Pr (<>[0,5] (X a))",
                  {"exprId(a)", "exprMitlNext()", "exprMitlEventually(0,5)", "exprMitlProperty()", "property()"}},
        QueryCase{"Pr ([][2,4] a)", {"exprId(a)", "exprMitlAlways(2,4)", "exprMitlProperty()", "property()"}}));

// In "Pr (<>[3,5] a)", the range 3..8 starts at the opening parenthesis (offset 3) and ends just
// past the lower bound 3 (offset 7). It therefore stops before ",5] a)" rather than covering the
// whole formula.
TEST(QueryGrammar, TimedLogicEventuallyIsMarkedUpToItsLowerBound) {
    Query q;
    //         0         1
    //         0123456789012345
    readQuery(q, "Pr (<>[3,5] a)");
    EXPECT_TRUE(contains(q.builder.calls, "exprMitlEventually(3,5) @3..8"))
        << ::testing::PrintToString(q.builder.calls);
}

// The thrower runs after exprProbaExpected has been recorded. The reader turns the TypeException
// into a reported error and still returns 0. Both queries reach property(), so a refused builder
// call does not end the list the way a syntax error does.
TEST(QueryGrammar, RefusedExpectationIsRecordedAndTheQueryGoesOn) {
    Query q;
    q.builder.failOn["exprProbaExpected"] = [] { throw VESK::TypeException("min or max expected"); };
    readQuery(q, "E[<=10; 100](avg: x)\nE<> y");
    EXPECT_EQ(q.result, 0);
    ASSERT_EQ(q.builder.errors.size(), 1u);
    EXPECT_EQ(q.builder.errors[0].substr(0, q.builder.errors[0].rfind(" @")), "min or max expected");
    EXPECT_EQ(count(q.builder.names(), "property()"), 2);
}

// "const" and "select" arrive as plain exprId names joined by an exprBinary, so the query grammar
// does not reserve these words.
TEST(QueryGrammar, ModelKeywordsAreNamesInQueries) {
    Query q;
    readQuery(q, "E<> const + select");
    EXPECT_EQ(q.result, 0);
    EXPECT_EQ(q.builder.names(),
              (Calls{"exprId(const)", "exprId(select)", "exprBinary(0)", "exprUnary(56)", "property()"}));
}

}  // namespace
