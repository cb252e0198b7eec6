/*
 * Tests edges and processes built through TestModel: edge printing and records, controllability of
 * edge lists, read and write sets, and what finalising a process derives. Each test adds processes
 * and edges and then calls finish. Channel bits, urgent edge lists, loop entries, extrapolation
 * bounds and live variables are then read off the locations. Channels are referred to by signed
 * numbers, positive to send and negative to receive, and are registered in a global channel table.
 * A model visitor and the hybrid clock check are covered at the end.
 */
#include "test_model.h"

#include "runtime/runtime_errors.h"

#include "base/exceptions.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// An edge prints as source->target followed by its guard, sync and update texts in braces. An
// indent of 2 puts two tabs both before the edge and after the opening brace.
TEST(EdgeText, PrintEdgeWritesProcessLocationsAndLabels) {
    TestModel m;
    Process* p = m.addProcess("P", {"idle", "busy"});
    Edge* e = m.edge(p, "idle", "busy");
    e->setGuard(ExpressionRef(), ExpressionRef(), "x > 1");
    e->setSync(ExpressionRef(), {}, "go?");
    e->setUpdate(ExpressionRef(), "y = 0");
    m.finish();
    std::ostringstream out;
    printEdge(e, out, 0);
    EXPECT_EQ(out.str(), "P.idle->P.busy { x > 1, go?, y = 0 }");
    std::ostringstream indented;
    printEdge(e, indented, 2);
    EXPECT_EQ(indented.str(), "\t\tP.idle->P.busy { \t\tx > 1, go?, y = 0 }");
    // printEdgeList writes one edge per line until it reaches the null, and Edge::print itself is
    // expected to throw Bug.
    Edge* list[] = {e, e, nullptr};
    std::ostringstream both;
    printEdgeList(both, list);
    EXPECT_EQ(both.str(), out.str() + "\n" + out.str() + "\n");
    EXPECT_THROW(e->print(out), Bug);
}

// Q is added second, so getProcess(1) returns it. With no records nothing is written; after two
// records the newer one (5) comes first, each record is led by 1, and each is closed by " ; ".
TEST(EdgeText, RecordsNewestFirst) {
    TestModel m;
    Process* p = m.addProcess("P", {"a"});
    m.addProcess("Q", {"a"});
    Process* q = m.system->getProcess(1);
    Edge* e = m.edge(q, "a", "a");
    m.finish();
    std::ostringstream none;
    e->writeRecords(none);
    EXPECT_EQ(none.str(), "");
    e->addRecord(4, {7, -1});
    e->addRecord(5, {});
    std::ostringstream out;
    e->writeRecords(out);
    EXPECT_EQ(out.str(), "1 5 ; 1 4 7 -1 ; ");
    (void)p;
}

// An empty list counts as all controllable, while one edge without the flag makes the mixed list
// fail. The count includes the terminating null.
TEST(EdgeLists, ControllableAndCount) {
    EdgeRef a(new Edge());
    EdgeRef b(new Edge());
    a->controllable = true;
    Edge* empty[] = {nullptr};
    Edge* mixed[] = {a.get(), b.get(), nullptr};
    Edge* good[] = {a.get(), a.get(), nullptr};
    EXPECT_TRUE(allControllable(empty));
    EXPECT_FALSE(allControllable(mixed));
    EXPECT_TRUE(allControllable(good));
    EXPECT_EQ(countNullTerminated(static_cast<Edge* const*>(mixed)), 3u);
}

// The guard reads v, and the clock copy reads y and writes x. x and y are expected at clock
// indices 1 and 2, after the unused reference clock 0.
TEST(EdgeSets, ReadsWritesAndClockUse) {
    TestModel m;
    Variable* x = m.system->addClock("x", 0.0, false);
    Variable* y = m.system->addClock("y", 0.0, false);
    Variable* v = m.system->addStateVariable("v", 0, 9, 0, false);
    Process* p = m.addProcess("P", {"a"});
    Edge* e = m.edge(p, "a", "a");
    e->setGuard(ExpressionRef(new VarEquals(v, 1)), ExpressionRef(), "");
    e->setUpdate(ExpressionRef(new ClockAssign(x, 0, y)), "");
    m.finish();
    EXPECT_EQ(e->getReads(), (VariableSet{v->getId(), y->getId()}));
    EXPECT_EQ(e->getWrites(), (VariableSet{x->getId()}));
    e->computeClockUse(*m.system);
    EXPECT_TRUE(e->usesClock(1));
    EXPECT_TRUE(e->usesClock(2));
    EXPECT_FALSE(e->usesClock(0));
}

// Channel bits and urgent edge lists of the source locations.
class ProcessChannels : public ::testing::Test {
protected:
    void SetUp() override {
        // Channels 1 and 2 are plain, 3 is urgent, 4 is urgent broadcast and 5 is broadcast,
        // numbered in the order they are added.
        for (int c = 1; c <= 2; ++c) addChannel(false, false, "c" + std::to_string(c));
        addChannel(true, false, "urgent3");
        addChannel(true, true, "ubcast4");
        addChannel(false, true, "bcast5");
        p = m.addProcess("P", {"a", "b", "c", "d"});
    }
    // Every sync edge leads back to location a, so a collects all incoming sync edges.
    Edge* sync(const std::string& from, std::set<int32_t> channels) {
        Edge* e = m.edge(p, from, "a");
        e->setSync(ExpressionRef(), channels, "");
        return e;
    }
    TestModel m;
    Process* p = nullptr;
};

TEST_F(ProcessChannels, UrgentReceiveSetsBitsAndJoinsUrgentEdges) {
    Edge* e = sync("a", {-3});
    m.finish();
    Location* a = m.at("P.a");
    // An urgent receive sets the receive bit in both the general and the urgent channel sets, and
    // lists the edge as urgent at its source.
    EXPECT_TRUE(a->getChannels().hasReceive(3));
    EXPECT_TRUE(a->getUrgentChannels().hasReceive(3));
    EXPECT_FALSE(a->getChannels().hasSend(3));
    ASSERT_EQ(a->getUrgentEdges().size(), 1u);
    EXPECT_EQ(a->getUrgentEdges()[0], e);
    EXPECT_EQ(e->getProcess(), p);
    p->finalise(*m.system, false, true);  // a second finalise rebuilds, not appends
    EXPECT_EQ(a->getUrgentEdges().size(), 1u);
    EXPECT_EQ(p->getOutgoing(0).size(), 1u);
}

// An urgent broadcast send leaves no channel bits at b and goes to b's urgent broadcast list,
// while the receiving edge at c joins neither urgent list. The plain send and receive at d set no
// urgent bits. All three sync edges end at a, so a has three incoming edges.
TEST_F(ProcessChannels, UrgentBroadcastSendAndReceive) {
    Edge* send = sync("b", {4});
    sync("c", {-4});
    sync("d", {1, -2, 5});
    m.finish();
    Location* b = m.at("P.b");
    Location* c = m.at("P.c");
    Location* d = m.at("P.d");
    EXPECT_FALSE(b->getChannels().any());
    ASSERT_EQ(b->getUrgentBroadcastEdges().size(), 1u);
    EXPECT_EQ(b->getUrgentBroadcastEdges()[0], send);
    EXPECT_TRUE(c->getUrgentBroadcastEdges().empty());
    EXPECT_TRUE(c->getUrgentEdges().empty());
    EXPECT_TRUE(d->getChannels().hasSend(1));
    EXPECT_TRUE(d->getChannels().hasReceive(2));
    EXPECT_FALSE(d->getUrgentChannels().any());
    EXPECT_TRUE(d->getUrgentEdges().empty());
    EXPECT_EQ(p->getOutgoing(3).size(), 1u);
    EXPECT_EQ(p->getIncoming(0).size(), 3u);
}

// An edge without a sync sets no channel bits and joins no urgent list at either end.
TEST_F(ProcessChannels, NoChannelsNoBits) {
    m.edge(p, "a", "b");
    m.finish();
    for (const char* name : {"P.a", "P.b"}) {
        EXPECT_FALSE(m.at(name)->getChannels().any());
        EXPECT_TRUE(m.at(name)->getUrgentEdges().empty());
        EXPECT_TRUE(m.at(name)->getUrgentBroadcastEdges().empty());
    }
}

// Channel sets start empty and are allocated on the first add. Input channel 33 leaves 2 in word 1
// (bit 1, since 33 = 32 + 1), and output channel 1 leaves 2 in word 0. The CSP sets stay empty.
TEST(ProcessIoChannels, SetsAllocatedOnFirstUse) {
    TestModel m;
    for (int c = 0; c < 40; ++c) addChannel(false, false, "c");
    Process* p = m.addProcess("P", {"a"});
    EXPECT_TRUE(p->getInputChannels().empty());
    p->addInputChannel(33);
    p->addOutputChannel(1);
    ASSERT_EQ(p->getInputChannels().size(), 2u);
    EXPECT_EQ(p->getInputChannels()[1], 2u);
    EXPECT_EQ(p->getOutputChannels()[0], 2u);
    EXPECT_TRUE(p->getCspChannels().empty());
}

// The self-loop makes init a loop entry. lost and b form a cycle that the walk from init never
// reaches, so neither is marked.
TEST(ProcessLoops, SelfLoopAndUnreachableLocations) {
    TestModel m;
    Process* p = m.addProcess("P", {"init", "a", "lost", "b"});
    m.edge(p, "init", "init");
    m.edge(p, "init", "a");
    m.edge(p, "lost", "b");
    m.edge(p, "b", "lost");
    m.finish();
    EXPECT_TRUE(m.at("P.init")->isLoopEntry());
    EXPECT_FALSE(m.at("P.a")->isLoopEntry());
    EXPECT_FALSE(m.at("P.b")->isLoopEntry());
    EXPECT_FALSE(m.at("P.lost")->isLoopEntry());
}

TEST(ProcessLoops, DepthFirstOrderDecidesTheEntry) {
    // init -> a -> b -> a, and init -> b: the walk enters a first, so a closes
    // the cycle; b is reached on the path init a b.
    TestModel m;
    Process* p = m.addProcess("P", {"init", "a", "b"});
    m.edge(p, "init", "a");
    m.edge(p, "a", "b");
    m.edge(p, "b", "a");
    m.edge(p, "init", "b");
    m.finish();
    EXPECT_TRUE(m.at("P.a")->isLoopEntry());
    EXPECT_FALSE(m.at("P.b")->isLoopEntry());
    EXPECT_FALSE(m.at("P.init")->isLoopEntry());
}

// The model is a single cycle of 150000 locations. finish(false) leaves the work to the explicit
// finalise call, and the test passes only if that call reaches the end of the chain and marks l0
// as the entry.
TEST(ProcessLoops, LongChainDoesNotExhaustTheStack) {
    TestModel m;
    const int n = 150000;
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back("l" + std::to_string(i));
    Process* p = m.addProcess("P", names);
    for (int i = 0; i + 1 < n; ++i) m.edge(p, names[i], names[i + 1]);
    m.edge(p, names[n - 1], names[0]);
    m.finish(false);
    p->finalise(*m.system, false, false);
    EXPECT_TRUE(m.at("P.l0")->isLoopEntry());
    EXPECT_FALSE(m.at("P.l1")->isLoopEntry());
}

// After finish(false), a finalise call with true as its last argument still builds the outgoing
// edge lists, but computes no loop entry, live variable or clock bound.
TEST(ProcessAnalysis, SkipAnalysisComputesNothing) {
    TestModel m;
    m.system->addClock("x", 0.0, false);
    Variable* v = m.system->addStateVariable("v", 0, 9, 0, false);
    Process* p = m.addProcess("P", {"a", "b"});
    Edge* e = m.edge(p, "a", "a");
    e->setGuard(ExpressionRef(new VarEquals(v, 1)), clockBound(1, 0, dbm::boundLe(5)), "");
    m.finish(false);
    p->finalise(*m.system, false, true);
    EXPECT_FALSE(m.at("P.a")->isLoopEntry());
    EXPECT_TRUE(m.at("P.a")->getLiveVariables().empty());
    EXPECT_EQ(m.at("P.a")->getExtrapolation().getUpperBound(1), ExtrapolationInfo::kMinusInfinity);
    EXPECT_EQ(p->getOutgoing(0).size(), 1u);
}

// a --(x <= 5, v == 1)--> b --(x := 0; reads w)--> c --(x >= 7)--> a
TEST(ProcessAnalysis, MaximalConstantsAndLiveVariablesFollowTheEdges) {
    TestModel m;
    Variable* x = m.system->addClock("x", 0.0, false);
    Variable* v = m.system->addStateVariable("v", 0, 9, 0, false);
    Variable* w = m.system->addStateVariable("w", 0, 9, 0, false);
    // Clock x has index 1, after the reference clock 0.
    const int32_t cx = 1;
    Process* p = m.addProcess("P", {"a", "b", "c"});
    Edge* ab = m.edge(p, "a", "b");
    ab->setGuard(ExpressionRef(new VarEquals(v, 1)), clockBound(cx, 0, dbm::boundLe(5)), "");
    Edge* bc = m.edge(p, "b", "c");
    bc->setUpdate(ExpressionRef(new ClockAssign(x, 0)), "");
    bc->setGuard(ExpressionRef(new VarEquals(w, 2)), ExpressionRef(), "");
    Edge* ca = m.edge(p, "c", "a");
    // 0 - x <= -7 is the guard x >= 7.
    ca->setGuard(ExpressionRef(), clockBound(0, cx, dbm::boundLe(-7)), "");
    Edge* bb = m.edge(p, "b", "b");
    bb->setUpdate(ExpressionRef(new SetVar(v, 3)), "");
    m.finish();
    // a: own bound 5; c's lower bound 7 is reset on b->c, so it reaches
    // neither b nor a.
    EXPECT_EQ(m.at("P.a")->getExtrapolation().getUpperBound(cx), 5);
    EXPECT_EQ(m.at("P.c")->getExtrapolation().getLowerBound(cx), 7);
    EXPECT_EQ(m.at("P.b")->getExtrapolation().getLowerBound(cx), ExtrapolationInfo::kMinusInfinity);
    EXPECT_EQ(m.at("P.a")->getExtrapolation().getLowerBound(cx), ExtrapolationInfo::kMinusInfinity);
    // Live: a reads v; b reads w and, through c -> a, v is live at c and b
    // (b's self-loop writes v, but b -> c -> a reads it first).
    EXPECT_TRUE(m.at("P.a")->getLiveVariables().count(v->getId()));
    EXPECT_TRUE(m.at("P.c")->getLiveVariables().count(v->getId()));
    EXPECT_TRUE(m.at("P.b")->getLiveVariables().count(w->getId()));
    EXPECT_TRUE(m.at("P.b")->getLiveVariables().count(v->getId()));
    // w is live at a as well, because a -> b leads straight to the guard on b -> c that reads it.
    EXPECT_TRUE(m.at("P.a")->getLiveVariables().count(w->getId()));
}

// With clockCopies set, x := y on a -> b carries b's bound x <= 9 back to y at a. x itself is
// overwritten on that edge, so it has no bound at a.
TEST(ProcessAnalysis, ClockCopiesCarryBoundsToTheCopiedClock) {
    TestModel m;
    Variable* x = m.system->addClock("x", 0.0, false);
    Variable* y = m.system->addClock("y", 0.0, false);
    Process* p = m.addProcess("P", {"a", "b"});
    Edge* ab = m.edge(p, "a", "b");
    ab->setUpdate(ExpressionRef(new ClockAssign(x, 0, y)), "");
    Edge* bb = m.edge(p, "b", "b");
    bb->setGuard(ExpressionRef(), clockBound(1, 0, dbm::boundLe(9)), "");
    m.system->flags.clockCopies = true;
    m.finish();
    EXPECT_EQ(m.at("P.b")->getExtrapolation().getUpperBound(1), 9);
    EXPECT_EQ(m.at("P.a")->getExtrapolation().getUpperBound(1), ExtrapolationInfo::kMinusInfinity);
    EXPECT_EQ(m.at("P.a")->getExtrapolation().getUpperBound(2), 9);
}

// A visitor that writes down what it visits.
struct ModelOrder : ModelVisitor {
    // Records one line per visit so the visiting order can be compared afterwards.
    void visitSystem(System*) override { seen.push_back("system"); }
    void visitProcess(Process* p) override { seen.push_back("process " + p->getName()); }
    void visitLocation(Location* l) override { seen.push_back("location " + l->getName()); }
    void visitEdge(Edge* e) override { seen.push_back("edge " + e->getSource()->getName()); }
    std::vector<std::string> seen;
};

// Each process's locations come first, then its edges, then the process itself; the system is
// visited last.
TEST(ModelVisitorOrder, LocationsThenEdgesThenProcessThenSystem) {
    TestModel m;
    Process* p = m.addProcess("P", {"a", "b"});
    Process* q = m.addProcess("Q", {"c"});
    m.edge(p, "b", "a");
    m.edge(q, "c", "c");
    m.finish();
    ModelOrder order;
    m.system->accept(order);
    EXPECT_EQ(order.seen, (std::vector<std::string>{"location a", "location b", "edge b", "process P", "location c",
                                                    "edge c", "process Q", "system"}));
}

// x is hybrid and has a bound at a, so the location check throws before any edge clock use is
// computed. Once x is no longer hybrid, the check passes and clock use is filled in.
TEST(ProcessHybrid, LocationErrorStopsBeforeEdges) {
    TestModel m;
    Variable* x = m.system->addClock("x", 0.0, false);
    x->setHybrid(true);
    Process* p = m.addProcess("P", {"a"});
    Edge* e = m.edge(p, "a", "a");
    e->setGuard(ExpressionRef(), clockBound(1, 0, dbm::boundLe(3)), "");
    m.finish();
    EXPECT_THROW(m.system->checkHybridClocks(), RuntimeException);
    EXPECT_TRUE(e->getClockUse().empty());
    x->setHybrid(false);
    m.system->checkHybridClocks();
    EXPECT_FALSE(e->getClockUse().empty());
}

}  // namespace
