// Edges: select expansion, edges through branchpoints, the two guards,
// synchronisation channel sets and the origin records.
#include "compiled_model.h"

#include <gtest/gtest.h>

#include "compiler/no_state.h"
#include "runtime/clock_expr.h"
#include "runtime/edge.h"
#include "runtime/location.h"
#include "runtime/process.h"
#include "runtime/runtime_errors.h"

namespace bytecode_testing {
namespace {

using Records = std::vector<Edge::Record>;
using Labels = std::vector<std::pair<std::string, std::string>>;

// Copies the edge's records into a vector so that all of them compare in one expectation.
Records recordsOf(const Edge& edge) { return {edge.getRecords().begin(), edge.getRecords().end()}; }

// One template P with locations A (initial) and B, the given branchpoints
// and transitions.
System& compileP(CompiledModel& m, const std::string& globals, const std::string& transitions,
                 const std::string& branchpoints = "") {
    // Places branchpoints after the two locations and before the init element, and transitions
    // after it, then returns the compiled system.
    m.document(
        nta(globals,
            automaton("P", "", "", location("A") + location("B") + branchpoints + "<init ref=\"A\"/>" + transitions),
            "system P;"));
    return m.compile();
}

TEST(EdgeCompiler, SelectsExpandFirstSelectFastest) {
    CompiledModel m;
    // Two values of i times three of j make six copies of the second transition, plus one for the
    // first: seven edges.
    System& s = compileP(
        m, "int[0,9] v;",
        transition("A", "A") +
            transition("A", "B", {{"select", "i : int[0,1], j : int[0,2]"}, {"assignment", "v = 3 * j + i"}}));
    const std::vector<EdgeRef>& edges = s.getProcesses()[0]->getEdges();
    ASSERT_EQ(edges.size(), 7u);
    EXPECT_EQ(recordsOf(*edges[0]), (Records{{0, {}}})) << "no selects: one copy";
    // The select listed first varies fastest: i runs through 0 and 1 before j moves on.
    const std::vector<std::vector<int32_t>> order = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}};
    for (size_t k = 0; k < order.size(); ++k) {
        const Edge& e = *edges[k + 1];
        EXPECT_EQ(recordsOf(e), (Records{{1, order[k]}}));
        EXPECT_EQ(e.branchGroup, 0);
        // Each copy's update text has the select values put in: for i = 1, j = 2 it reads "v := 3
        // * 2 + 1".
        EXPECT_EQ(e.getUpdateText(), "v := 3 * " + std::to_string(order[k][1]) + " + " + std::to_string(order[k][0]));
    }
}

TEST(EdgeCompiler, AReversedSelectRangeCountsOnce) {
    CompiledModel m;
    // The bounds 2 and 1 are reversed, yet one edge results, with i taking the lower bound 2.
    System& s = compileP(m, "", transition("A", "B", {{"select", "i : int[2,1]"}}));
    const std::vector<EdgeRef>& edges = s.getProcesses()[0]->getEdges();
    ASSERT_EQ(edges.size(), 1u);
    EXPECT_EQ(recordsOf(*edges[0]), (Records{{0, {2}}}));
}

TEST(EdgeCompiler, EdgesIntoABranchpointCombineWithEachBranch) {
    CompiledModel m;
    // Edge 0 is A to A, edge 1 A to bp with i in 0..1, edge 2 bp to A and edge 3 bp to B with k in
    // 4..5; the two incoming choices times three outgoing choices (edge 2 once, edge 3 twice) give
    // six edges after edge 0.
    System& s = compileP(m, "int[0,9] v; int[0,9] w;",
                         transition("A", "A") +
                             transition("A", "bp", {{"select", "i : int[0,1]"}, {"assignment", "v = i"}}) +
                             transition("bp", "A", {{"probability", "2"}, {"assignment", "w = 1"}}) +
                             transition("bp", "B", {{"probability", "3"}, {"select", "k : int[4,5]"}}),
                         "<branchpoint id=\"bp\"/>");
    const std::vector<EdgeRef>& edges = s.getProcesses()[0]->getEdges();
    ASSERT_EQ(edges.size(), 7u);
    EXPECT_EQ(edges[0]->branchGroup, 0);
    // Per outgoing edge in template order: the incoming combinations
    // outside, the outgoing ones inside; the outgoing edge's record first.
    const Records expected[] = {{{2, {}}, {1, {0}}},  {{2, {}}, {1, {1}}},  {{3, {4}}, {1, {0}}},
                                {{3, {5}}, {1, {0}}}, {{3, {4}}, {1, {1}}}, {{3, {5}}, {1, {1}}}};
    // The incoming assignment comes first; an outgoing edge with no assignment shows as 1 after
    // the comma.
    const char* const updates[] = {"v := 0, w := 1", "v := 1, w := 1", "v := 0, 1",
                                   "v := 0, 1",      "v := 1, 1",      "v := 1, 1"};
    NoState none;
    for (size_t k = 0; k < 6; ++k) {
        const Edge& e = *edges[k + 1];
        EXPECT_EQ(recordsOf(e), expected[k]) << k;
        EXPECT_EQ(e.branchGroup, 2) << "the incoming edge's number plus one";
        EXPECT_EQ(e.getUpdateText(), updates[k]);
        const bool toA = expected[k].front().first == 2;
        // The weight is the outgoing edge's probability: 2 towards A, 3 towards B.
        EXPECT_EQ(e.getWeight()->evaluate(none), toA ? 2 : 3);
        EXPECT_EQ(e.getWeightText(), toA ? "2" : "3");
        EXPECT_EQ(e.getTarget()->getName(), toA ? "A" : "B");
        // The source is the incoming edge's source, so bp never appears as a source or target.
        EXPECT_EQ(e.getSource()->getName(), "A");
    }
}

TEST(EdgeCompiler, ABranchpointAfterABranchpointIsACompileError) {
    CompiledModel m;
    // b1 leads only to b2, so the combined edge would still end in a branchpoint.
    m.document(nta("",
                   automaton("P", "", "",
                             location("A") + "<branchpoint id=\"b1\"/><branchpoint id=\"b2\"/><init ref=\"A\"/>" +
                                 transition("A", "b1") + transition("b1", "b2") + transition("b2", "A")),
                   "system P;"));
    try {
        m.compile();
        ADD_FAILURE() << "compiled an edge without a target location";
    } catch (const CompileError& e) {
        EXPECT_STREQ(e.what(), "$Edge_from_a_branchpoint_must_end_in_a_location");
    }
}

TEST(EdgeCompiler, SynchronisationsNameTheirChannels) {
    struct Row {
        const char* sync;
        std::set<int32_t> channels;
        const char* text;
    } rows[] = {
        {"", {}, "tau"}, {"c!", {3}, "c!"}, {"c?", {-3}, "c?"}, {"d[i]!", {1, 2}, "d[i]!"}, {"d[1]?", {-2}, "d[1]?"},
    };
    for (const Row& row : rows) {
        CompiledModel m;
        Labels labels;
        if (*row.sync != '\0') labels.emplace_back("synchronisation", row.sync);
        System& s = compileP(m, "chan d[2]; chan c; int[0,1] i;", transition("A", "B", labels));
        const Edge& e = *s.getProcesses()[0]->getEdges()[0];
        EXPECT_EQ(e.getChannels(), row.channels) << row.sync;
        EXPECT_EQ(e.getSyncText(), row.text);
        NoState none;
        // Only the rows whose channel is fixed by their text alone are evaluated: no
        // synchronisation gives 0 and c gives 3 or -3.
        if (*row.sync == '\0' || row.sync[0] == 'c') {
            const int32_t value = e.getSync()->evaluate(none);
            EXPECT_EQ(value, row.channels.empty() ? 0 : *row.channels.begin()) << row.sync;
        }
    }
}

TEST(EdgeCompiler, AChannelParameterNamesTheArgumentsChannel) {
    CompiledModel m;
    // Q's reference parameter c is bound to b, the second channel declared, so c? names channel
    // -2.
    m.document(nta("chan a, b;",
                   automaton("Q", "chan &c", "",
                             location("A") + "<init ref=\"A\"/>" + transition("A", "A", {{"synchronisation", "c?"}})),
                   "R = Q(b); system R;"));
    System& s = m.compile();
    EXPECT_EQ(s.getProcesses()[0]->getEdges()[0]->getChannels(), (std::set<int32_t>{-2}));
}

TEST(EdgeCompiler, AMixedGuardSplitsIntoDataAndClockGuard) {
    CompiledModel m;
    System& s = compileP(
        m, "clock x; int[0,3] n;",
        transition("A", "B", {{"guard", "x < 5 && n > 0"}}) + transition("A", "B", {{"guard", "n > 0"}}));
    const std::vector<EdgeRef>& edges = s.getProcesses()[0]->getEdges();
    ASSERT_EQ(edges.size(), 2u);
    const Edge& mixed = *edges[0];
    EXPECT_EQ(mixed.getGuardText(), "x < 5 && n > 0");
    // The edge keeps two guard objects: the data guard and the clock guard.
    EXPECT_NE(mixed.getDataGuard(), mixed.getGuard());
    EXPECT_EQ(mixed.getDataGuard()->reads.count(m.variable("n")->getId()), 1u) << "the whole guard is the data guard";
    auto* clock = dynamic_cast<ClockExpr*>(mixed.getGuard());
    ASSERT_NE(clock, nullptr) << "the clock guard is x < 5 alone";
    ASSERT_EQ(clock->getConstraints().size(), 1u);
    NoState none;
    // The constraint reads clock 1 minus clock 0 < 5, with x as clock 1.
    const Constraint& c = clock->getConstraints()[0];
    EXPECT_EQ(c.getI()->evaluate(none), 1);
    EXPECT_EQ(c.getJ()->evaluate(none), 0);
    EXPECT_EQ(c.getBound()->evaluate(none), 5);
    EXPECT_TRUE(c.isStrict());
    // The second guard has no clock conjunct, so its clock guard evaluates to 1.
    EXPECT_EQ(edges[1]->getGuard()->evaluate(none), 1) << "no clock conjunct: the constant 1";
    EXPECT_FALSE(s.flags.nonSymbolic);
}

TEST(EdgeCompiler, AClockGuardBeyondTheBoundRangeIsACompileError) {
    CompiledModel m;
    try {
        // far may be as large as 2000000000, so x <= far must be rejected as a clock bound.
        compileP(m, "clock x; int[0,2000000000] far;", transition("A", "B", {{"guard", "x <= far && far > 0"}}));
        ADD_FAILURE() << "accepted a bound of 2000000000";
    } catch (const CompileError& e) {
        EXPECT_STREQ(e.what(), "$Out_of_range_clock_constraint");
    }
}

TEST(EdgeCompiler, AGuardOverADoubleServesAsBothGuards) {
    CompiledModel m;
    System& s = compileP(m, "clock x; double d = 1.5;", transition("A", "B", {{"guard", "x < d"}}));
    const Edge& e = *s.getProcesses()[0]->getEdges()[0];
    // A clock compared with a double cannot be split, so one object serves as both guards and
    // marks the system as not symbolic.
    EXPECT_EQ(e.getGuard(), e.getDataGuard());
    EXPECT_TRUE(e.getGuard()->involvesClocks);
    EXPECT_TRUE(s.flags.nonSymbolic);
    // Only the edge's source location is marked as having a double guard.
    EXPECT_TRUE(e.getSource()->hasDoubleGuard());
    EXPECT_FALSE(e.getTarget()->hasDoubleGuard());
}

TEST(EdgeCompiler, EdgesMadeWithoutLabelsTakeTheConstantOne) {
    CompiledModel m;
    m.document(nta("int[0,3] n;", automaton("P", "", "", location("A") + "<init ref=\"A\"/>"), "system P;"));
    VESK::templatedef_t& p = model_testing::templateOf(m.parsed, "P");
    // The edge is added straight to the parsed template with empty expressions, bypassing the
    // label text.
    VESK::edgedef_t& edge = p.declareEdge(p.locations.front().binding, p.locations.front().binding, true, "");
    edge.guard = VESK::expression_t();
    edge.assign = VESK::expression_t();
    edge.prob = VESK::expression_t();
    System& s = m.compile();
    const Edge& e = *s.getProcesses()[0]->getEdges()[0];
    NoState none;
    EXPECT_EQ(e.getWeight()->evaluate(none), 1);
    EXPECT_EQ(e.getGuard()->evaluate(none), 1);
    EXPECT_EQ(e.getSyncText(), "tau");
}

}  // namespace
}  // namespace bytecode_testing

namespace bytecode_testing {
namespace {

// A cycle in the priority declarations of a model with processes: the
// closure puts the cycle's smallest channel above itself, and the message
// names the first such pair (channel numbers; 0 is the default level).
TEST(ChannelPriorityFaults, TheMessageNamesTheConflictingChannels) {
    struct Row {
        const char* declarations;
        const char* message;
    } rows[] = {
        {"chan a, b, c; chan priority a < b; chan priority c < b; chan priority b < a;",
         "$Inconsistent_priorities_for_channels 1 $and 1"},
        {"chan a, b, c; chan priority b < c; chan priority c < b;", "$Inconsistent_priorities_for_channels 2 $and 2"},
        {"chan a; chan priority default < a; chan priority a < default;",
         "$Inconsistent_priorities_for_channels 0 $and 0"},
    };
    // Each row is compiled into a fresh model; the edge with a! gives the template an edge that
    // uses channel a.
    for (const Row& row : rows) {
        CompiledModel m;
        try {
            compileP(m, row.declarations, transition("A", "B", {{"synchronisation", "a!"}}));
            ADD_FAILURE() << "accepted " << row.declarations;
        } catch (const CompileError& e) {
            EXPECT_STREQ(e.what(), row.message) << row.declarations;
            // A priority conflict has no place in the text, so the error covers the whole text at
            // position 0.
            EXPECT_EQ(e.getPosition(), std::make_pair(0, kWholeText));
        }
    }
}

}  // namespace
}  // namespace bytecode_testing
