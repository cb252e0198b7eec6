/*
 * Checks the transition filter, which turns one symbolic state into a batch of successors. It
 * covers internal moves, handshakes on ordinary channels, broadcasts and, in CSP mode,
 * synchronisations over a channel's whole alphabet. Each test builds a FilterModel, finishes it
 * and feeds a state through an Enumerator, which wires the filter to a Recorder and reads back the
 * transition texts of one put. Every batch ends with the marker "|", which hands the state on. The
 * tests also cover the committed-location rule, the edge counts the sync buffers must hold,
 * overflow of broadcast combinations, and whether the state returns to the model's pool after a
 * normal end or an exception.
 */
#include "filter_testing.h"

#include "explore/transition_filter.h"
#include "explore/transition_filter_csp.h"

#include "base/exceptions.h"
#include "runtime/runtime_errors.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

using Texts = std::vector<std::string>;

// A transition filter over the model's System feeding a Recorder.
template <typename Filter = TransitionFilter>
struct Enumerator {
    // The order matters: initialise throws Bug unless the System was sent first (see
    // InitialiseNeedsASystem), and the recorder is connected only once the filter is set up.
    explicit Enumerator(FilterModel& model) : recorder(model), filter(Filter::create()) {
        pipeline::send<pipeline::keys::kSystem>(*filter, model.system.get());
        filter->initialise();
        filter->connect(&recorder);
    }
    // The batch of one state; the recorder gives the state back afterwards.
    Texts batch(SymbolicState* state) {
        // Cleared first so that the result holds only this put's successors, with the marker last.
        recorder.texts.clear();
        filter->put(state);
        // Done before returning, so a test sees the pool as it stands once the batch is over, as
        // the pool size of 1 in NothingEnabledGivesOnlyTheMarker shows.
        recorder.releaseStates();
        return recorder.texts;
    }
    Recorder recorder;
    std::unique_ptr<Filter> filter;
};

TEST(TransitionFilter, NothingEnabledGivesOnlyTheMarker) {
    FilterModel m;
    Process* p = m.addProcess("P", {"a", "b"});
    Variable* x = m.system->addStateVariable("x", 0, 5, 0, false);
    // x starts at 0, so the guard x == 1 fails in the initial state and no move is enabled.
    m.internal(p, "a", "b", "t")->setGuard(ExpressionRef(new VarEquals(x, 1)), ExpressionRef(), "x == 1");
    m.finish();
    Enumerator<> e(m);
    SymbolicState* s = m.initial();
    // An empty batch still carries the marker, and the marker's entry carries the state itself.
    EXPECT_EQ(e.batch(s), Texts({"|"}));
    EXPECT_EQ(e.recorder.entries.back().state, s);
    EXPECT_EQ(m.system->getPoolSize(), 1u);
}

// Internal moves come first as the scan meets them, then channel by channel;
// a handshake never pairs a sender with a receiver of its own process.
TEST(TransitionFilter, BatchOrder) {
    FilterModel m;
    const int32_t a = m.channel("a");
    const int32_t b = m.channel("b");
    Process* p = m.addProcess("P", {"l", "m"});
    Process* q = m.addProcess("Q", {"l", "m"});
    m.send(p, "l", "m", b, "P!b");
    m.receive(p, "l", "m", b, "P?b");
    m.internal(p, "l", "m", "P.t");
    m.receive(q, "l", "m", a, "Q?a");
    m.send(q, "l", "m", a, "Q!a");
    m.receive(q, "l", "m", b, "Q?b");
    m.internal(q, "l", "m", "Q.t");
    m.send(p, "l", "m", a, "P!a");
    m.finish();
    Enumerator<> e(m);
    // Trace: P.t then Q.t in process order, then channel a before b; P!b gets only Q?b because P?b
    // is P's own, and Q!a finds no receiver on a in P.
    EXPECT_EQ(e.batch(m.initial()), Texts({"P.t", "Q.t", "P!a Q?a", "P!b Q?b", "|"}));
}

TEST(TransitionFilter, HandshakesPairEverySenderWithEveryOtherReceiver) {
    FilterModel m;
    const int32_t c = m.channel("c");
    Process* p = m.addProcess("P", {"l", "m"});
    Process* q = m.addProcess("Q", {"l", "m"});
    Process* r = m.addProcess("R", {"l", "m"});
    m.send(p, "l", "m", c, "P!1");
    m.receive(p, "l", "m", c, "P?");
    m.send(p, "l", "m", c, "P!2");
    m.receive(q, "l", "m", c, "Q?");
    m.send(r, "l", "m", c, "R!");
    m.finish();
    Enumerator<> e(m);
    // Senders come in process and edge order, each with its receivers in order: P!1 and P!2 skip
    // P's own P? and pair only with Q?, while R! pairs with both.
    EXPECT_EQ(e.batch(m.initial()), Texts({"P!1 Q?", "P!2 Q?", "R! P?", "R! Q?", "|"}));
}

TEST(TransitionFilter, HandshakeWithoutReceiverIsNotOffered) {
    FilterModel m;
    const int32_t c = m.channel("c");
    Process* p = m.addProcess("P", {"l", "m"});
    m.addProcess("Q", {"l"});
    m.send(p, "l", "m", c, "P!");
    m.finish();
    Enumerator<> e(m);
    // Q has no receiving edge on c, so P! has nobody to pair with and only the marker is left.
    EXPECT_EQ(e.batch(m.initial()), Texts({"|"}));
}

// Two receiving processes with two receiving edges each: four combinations,
// the first process's choice varying fastest; the sender's own receiving
// edge never takes part.
TEST(TransitionFilter, BroadcastCombinations) {
    FilterModel m;
    const int32_t b = m.channel("b", true);
    Process* s = m.addProcess("S", {"l", "m"});
    Process* q = m.addProcess("Q", {"l", "m"});
    Process* r = m.addProcess("R", {"l", "m"});
    m.send(s, "l", "m", b, "S!");
    m.receive(s, "l", "m", b, "S?");
    m.receive(q, "l", "m", b, "Q?1");
    m.receive(q, "l", "m", b, "Q?2");
    m.receive(r, "l", "m", b, "R?1");
    m.receive(r, "l", "m", b, "R?2");
    m.finish();
    Enumerator<> e(m);
    // 2 × 2 = 4 combinations; S? never joins because it belongs to the sender's process.
    EXPECT_EQ(e.batch(m.initial()), Texts({"S! Q?1 R?1", "S! Q?2 R?1", "S! Q?1 R?2", "S! Q?2 R?2", "|"}));
    // The buffers are indexed by channel id minus one; all five receiving edges on b count, S?
    // included, against one sending edge.
    EXPECT_EQ(e.filter->getBuffers().receiveCapacity(b - 1), 5u);
    EXPECT_EQ(e.filter->getBuffers().sendCapacity(b - 1), 1u);
}

TEST(TransitionFilter, BroadcastWithoutReceiversFiresAlone) {
    FilterModel m;
    const int32_t b = m.channel("b", true);
    Process* s = m.addProcess("S", {"l", "m"});
    Process* q = m.addProcess("Q", {"l", "m"});
    Variable* x = m.system->addStateVariable("x", 0, 5, 0, false);
    m.send(s, "l", "m", b, "S!");
    m.receive(q, "l", "m", b, "Q?")->setGuard(ExpressionRef(new VarEquals(x, 1)), ExpressionRef(), "x == 1");
    m.finish();
    Enumerator<> e(m);
    // x is 0, so Q?'s guard fails and the broadcast goes out with no receiver.
    EXPECT_EQ(e.batch(m.initial()), Texts({"S!", "|"}));
    SymbolicState* one = m.initial();
    // Setting x to 1 enables Q?, which then joins the same broadcast.
    x->setValue(*one, 1);
    EXPECT_EQ(e.batch(one), Texts({"S! Q?", "|"}));
}

// P sits in a committed location, Q and R do not.
class CommittedState : public ::testing::Test {
protected:
    void SetUp() override {
        c = m.channel("c");
        b = m.channel("b", true);
        // The third list names committed locations, so P starts committed at c.
        p = m.addProcess("P", {"c", "m"}, {"c"});
        q = m.addProcess("Q", {"l", "m"});
        r = m.addProcess("R", {"l", "m"});
    }
    FilterModel m;
    int32_t c = 0;
    int32_t b = 0;
    Process* p = nullptr;
    Process* q = nullptr;
    Process* r = nullptr;
};

TEST_F(CommittedState, OnlyMovesOfCommittedProcesses) {
    m.internal(p, "c", "m", "P.t");
    m.internal(q, "l", "m", "Q.t");
    m.receive(p, "c", "m", c, "P?");
    m.send(q, "l", "m", c, "Q!");
    m.receive(r, "l", "m", c, "R?");
    m.finish();
    Enumerator<> e(m);
    // P.t and Q! P? involve P; Q.t and Q! R? do not, so they are dropped.
    EXPECT_EQ(e.batch(m.initial()), Texts({"P.t", "Q! P?", "|"}));
}

TEST_F(CommittedState, BroadcastNeedsACommittedParticipant) {
    m.send(q, "l", "m", b, "Q!");
    m.send(r, "l", "m", b, "R!");
    m.receive(p, "c", "m", b, "P?");
    m.receive(r, "l", "m", b, "R?");
    m.finish();
    Enumerator<> e(m);
    // R's broadcast leaves P out only when P has no receiving edge; here both
    // senders reach P, so both broadcasts are offered.
    EXPECT_EQ(e.batch(m.initial()), Texts({"Q! P? R?", "R! P?", "|"}));
}

TEST_F(CommittedState, BroadcastWithoutCommittedParticipantIsNotOffered) {
    m.send(q, "l", "m", b, "Q!");
    m.receive(r, "l", "m", b, "R?");
    m.internal(p, "c", "m", "P.t");
    m.finish();
    Enumerator<> e(m);
    // Q!'s only receiver is R, and neither is committed, so only P's internal move remains.
    EXPECT_EQ(e.batch(m.initial()), Texts({"P.t", "|"}));
}

// 32 processes with two receiving edges each: 2^32 combinations.
TEST(TransitionFilter, BroadcastOverflowNamesTheChannel) {
    FilterModel m;
    const int32_t b = m.channel("many", true);
    Process* s = m.addProcess("S", {"l", "m"});
    // This internal move comes out before the broadcast is counted, so it reaches the recorder
    // before the exception.
    m.internal(s, "l", "m", "S.t");
    m.send(s, "l", "m", b, "S!");
    for (int i = 0; i < 32; ++i) {
        Process* q = m.addProcess("Q" + std::to_string(i), {"l"});
        // Each Qi adds two receiving edges on the channel, doubling the count: 2^32 after all 32
        // processes.
        m.receive(q, "l", "l", b, "a");
        m.receive(q, "l", "l", b, "b");
    }
    m.finish();
    Enumerator<> e(m);
    SymbolicState* state = m.initial();
    try {
        e.filter->put(state);
        FAIL() << "no overflow";
    } catch (const SuccessorException& error) {
        EXPECT_STREQ(error.what(), "$Combinatorial_explosion_caused_overflow");
        // The error names the channel, not an edge or a process.
        EXPECT_STREQ(error.getTransition(), "many");
        ASSERT_NE(error.getState(), nullptr);
        // The state text includes S's location l.
        EXPECT_NE(std::string(error.getState()).find("S.l"), std::string::npos);
    }
    // The internal move went out before; nothing of the broadcast did, and the
    // state went back to the pool.
    e.recorder.forget();
    EXPECT_EQ(e.recorder.texts, Texts({"S.t"}));
    EXPECT_EQ(m.system->getPoolSize(), 1u);
}

// 65536 * 65537 wraps to 65536, not below the previous product: the overflow
// is still caught.
TEST(TransitionFilter, OverflowThatWrapsAboveThePreviousProductIsCaught) {
    FilterModel m;
    const int32_t b = m.channel("wide", true);
    Process* s = m.addProcess("S", {"l", "m"});
    m.send(s, "l", "m", b, "S!");
    Process* q = m.addProcess("Q", {"l"});
    Process* r = m.addProcess("R", {"l"});
    for (int i = 0; i < 65536; ++i) m.receive(q, "l", "l", b, "q");
    // Q and R give 65536 and 65537 receiving edges; 65536 × 65537 = 4294967296 + 65536, which
    // modulo 2^32 is 65536, the same as the product after Q alone.
    for (int i = 0; i < 65537; ++i) m.receive(r, "l", "l", b, "r");
    m.finish();
    Enumerator<> e(m);
    EXPECT_THROW(e.filter->put(m.initial()), SuccessorException);
    // Nothing was emitted: there is no internal move, and the broadcast fails before any of it
    // goes out.
    EXPECT_TRUE(e.recorder.texts.empty());
    EXPECT_EQ(m.system->getPoolSize(), 1u);
}

// A sink that throws at its n-th successor.
class ThrowingSink : public pipeline::Sink<Successor> {
public:
    explicit ThrowingSink(int n) : n_(n) {}
    // n_ counts down once per successor; with n = 1 the first put throws, with n = 2 the second.
    bool put(Successor*) override {
        if (--n_ == 0) throw CannotEvaluateExpression("downstream", 0, kWholeText);
        return true;
    }

private:
    int n_;
};

TEST(TransitionFilter, ExceptionBeforeTheMarkerReleasesTheState) {
    FilterModel m;
    Process* p = m.addProcess("P", {"l", "m"});
    m.internal(p, "l", "m", "t");
    m.finish();
    std::unique_ptr<TransitionFilter> filter(TransitionFilter::create());
    pipeline::send<pipeline::keys::kSystem>(*filter, m.system.get());
    filter->initialise();
    ThrowingSink first(1);
    filter->connect(&first);
    // The model has one internal edge, so the first successor is t and the sink throws there,
    // before the marker; the filter returns the state, giving a pool size of 1.
    EXPECT_THROW(filter->put(m.initial()), CannotEvaluateExpression);
    EXPECT_EQ(m.system->getPoolSize(), 1u);
    // At the marker the state belongs downstream: the filter leaves it alone.
    ThrowingSink atMarker(2);
    // With n = 2 the throw comes at the second successor, which is the marker.
    filter->connect(&atMarker);
    SymbolicState* state = m.initial();
    EXPECT_THROW(filter->put(state), CannotEvaluateExpression);
    // Pool size 0: once the marker was handed on the filter did not return the state, so the test
    // releases it itself.
    EXPECT_EQ(m.system->getPoolSize(), 0u);
    state->release();
}

TEST(TransitionFilter, InitialiseNeedsASystem) {
    std::unique_ptr<TransitionFilter> filter(TransitionFilter::create());
    // No System was sent, so initialise throws Bug.
    EXPECT_THROW(filter->initialise(), Bug);
}

// A process of a dynamic template has a slot after the static ones; the
// buffers have room for its edges too.
TEST(TransitionFilter, DynamicProcessSlotsAreCovered) {
    FilterModel m;
    const int32_t b = m.channel("b", true);
    Process* s = m.addProcess("S", {"l", "m"});
    m.send(s, "l", "m", b, "S!");
    m.finish();
    Process* d = m.addDynamicProcess("D", {"l", "m"});
    m.receive(d, "l", "m", b, "D?1");
    m.receive(d, "l", "m", b, "D?2");
    m.send(d, "l", "m", b, "D!");
    m.finishDynamic(d);
    Enumerator<> e(m);
    // D?1 and D?2 make two receivers, and S! and D! make two senders, on top of the static S.
    EXPECT_EQ(e.filter->getBuffers().receiveCapacity(b - 1), 2u);
    EXPECT_EQ(e.filter->getBuffers().sendCapacity(b - 1), 2u);
    SymbolicState* state = m.initial();
    // Slot 0 holds S, slot 1 the dynamic D.
    ASSERT_EQ(state->getSlotCount(), 2);
    state->setLocation(1, m.at("D.l"));
    // S! broadcasts to each of D's receiving edges in turn, and D! fires alone because S has no
    // receiver.
    EXPECT_EQ(e.batch(state), Texts({"S! D?1", "S! D?2", "D!", "|"}));
}

TEST(SyncEdgeBuffers, AppendBeyondTheRoomGrowsAndKeepsEverything) {
    SyncEdgeBuffers buffers;
    // The layout gives only a small initial room; the five senders on channel 0 and seven
    // receivers on channel 1 below exceed it.
    buffers.layout({1, 0}, {0, 1});
    std::vector<EdgeRef> edges;
    for (int i = 0; i < 12; ++i) edges.emplace_back(new Edge());
    buffers.addReceiver(1, edges[0].get());
    for (int i = 1; i < 6; ++i) buffers.addSender(0, edges[i].get());
    for (int i = 6; i < 12; ++i) buffers.addReceiver(1, edges[i].get());
    ASSERT_EQ(buffers.senders(0).size(), 5u);
    ASSERT_EQ(buffers.receivers(1).size(), 7u);
    EXPECT_TRUE(buffers.senders(1).empty());
    EXPECT_TRUE(buffers.receivers(0).empty());
    for (int i = 1; i < 6; ++i) EXPECT_EQ(buffers.senders(0)[i - 1], edges[i].get());
    EXPECT_EQ(buffers.receivers(1)[0], edges[0].get());
    // Receivers appended later follow edges[0]: edges[6..11] sit at indices 1..6.
    for (int i = 6; i < 12; ++i) EXPECT_EQ(buffers.receivers(1)[i - 5], edges[i].get());
    // clear empties the lists but keeps the grown room, so sendCapacity stays at 5 or more.
    buffers.clear();
    EXPECT_TRUE(buffers.senders(0).empty());
    EXPECT_GE(buffers.sendCapacity(0), 5u);
}

// Three processes have channel s in their CSP alphabet, two have t; u is in
// one alphabet only and behaves as an internal move.
class CspModel : public ::testing::Test {
protected:
    void SetUp() override {
        s = m.channel("s");
        t = m.channel("t");
        u = m.channel("u");
        m.system->flags.syncMode = VESK::SyncStyle::Csp;
        p = m.addProcess("P", {"l", "m"});
        q = m.addProcess("Q", {"l", "m"});
        r = m.addProcess("R", {"l", "m"});
        for (Process* x : {p, q, r}) x->addCspChannel(s);
        p->addCspChannel(t);
        r->addCspChannel(t);
        q->addCspChannel(u);
    }
    FilterModel m;
    int32_t s = 0;
    int32_t t = 0;
    int32_t u = 0;
    Process* p = nullptr;
    Process* q = nullptr;
    Process* r = nullptr;
};

TEST_F(CspModel, EveryProcessOfTheAlphabetTakesPart) {
    m.send(p, "l", "m", s, "Ps1");
    m.send(p, "l", "m", s, "Ps2");
    m.send(q, "l", "m", s, "Qs");
    m.send(r, "l", "m", s, "Rs1");
    m.send(r, "l", "m", s, "Rs2");
    m.send(q, "l", "m", u, "Qu");
    m.finish();
    Enumerator<CSPTransitionFilter> e(m);
    EXPECT_TRUE(e.filter->isCspChannel(s));
    EXPECT_TRUE(e.filter->isCspChannel(t));
    // s and t lie in two or more alphabets; u lies only in Q's.
    EXPECT_FALSE(e.filter->isCspChannel(u));
    // Qu runs first, as an internal move; s needs P, Q and R together, giving 2 × 1 × 2 = 4
    // combinations with P's choice varying fastest.
    EXPECT_EQ(e.batch(m.initial()), Texts({"Qu", "Ps1 Qs Rs1", "Ps2 Qs Rs1", "Ps1 Qs Rs2", "Ps2 Qs Rs2", "|"}));
}

TEST_F(CspModel, AChannelThatOneProcessCannotTakeIsBlocked) {
    m.send(p, "l", "m", s, "Ps");
    m.send(q, "l", "m", s, "Qs");
    m.send(p, "l", "m", t, "Pt");
    m.send(r, "l", "m", t, "Rt");
    m.finish();
    Enumerator<CSPTransitionFilter> e(m);
    // s also needs R, which has no s edge, so Ps and Qs are blocked; t needs only P and R.
    EXPECT_EQ(e.batch(m.initial()), Texts({"Pt Rt", "|"}));
}

TEST(CspTransitionFilter, CommittedRule) {
    FilterModel m;
    const int32_t t = m.channel("t");
    m.system->flags.syncMode = VESK::SyncStyle::Csp;
    Process* p = m.addProcess("P", {"c", "m"}, {"c"});
    Process* q = m.addProcess("Q", {"l", "m"});
    Process* r = m.addProcess("R", {"l", "m"});
    q->addCspChannel(t);
    r->addCspChannel(t);
    m.internal(p, "c", "m", "P.t");
    m.internal(q, "l", "m", "Q.t");
    m.send(q, "l", "m", t, "Qt");
    m.send(r, "l", "m", t, "Rt");
    m.finish();
    Enumerator<CSPTransitionFilter> e(m);
    // P is committed at c, so Q.t and the t synchronisation of Q and R are dropped.
    EXPECT_EQ(e.batch(m.initial()), Texts({"P.t", "|"}));
    SymbolicState* free = m.initial();
    // Moving P to the uncommitted m lifts the rule; P has no edge from m, so only Q's moves
    // remain.
    free->setLocation(0, m.at("P.m"));
    EXPECT_EQ(e.batch(free), Texts({"Q.t", "Qt Rt", "|"}));
}

}  // namespace
