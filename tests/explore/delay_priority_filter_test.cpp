/*
 * Tests the delay filter and a chain of transition, priority and successor filters, using small
 * models built with FilterModel. Each delay case sends one edgeless successor of the initial state
 * through a DelayFilter. It then samples the resulting zone of clock x at half-unit times, writing
 * '+' where the zone holds, and a dropped successor must return its state to the pool. Priority
 * cases put states through PriorityChain and check the recorded transition texts, zones at sample
 * times, attached conditions and pool counts. A seeded random model compares the filter against a
 * pointwise reference over many seeds, under both total and partial channel orders.
 */
#include "filter_testing.h"

#include "explore/delay_filter.h"
#include "explore/priority_filter.h"
#include "explore/priority_filter_conditions.h"
#include "explore/successor_filter.h"
#include "explore/transition_filter.h"

#include "runtime/connectives.h"
#include "runtime/runtime_errors.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>

namespace {

using Texts = std::vector<std::string>;

// One clock x (index 1); P and Q move from l to m.
class DelayModel : public ::testing::Test {
protected:
    // The atMost(1, ...) and atLeast(1, ...) bounds used by the cases below refer to this clock.
    void SetUp() override {
        m.system->addClock("x", 0.0, false);
        // Several cases rely on v starting at 1: an invariant v == 0 drops the successor, and a
        // guard v == 1 enables the urgent handshake.
        v = m.system->addStateVariable("v", 0, 1, 1, false);
    }
    // Processes are made per case so each case can choose which of P's locations are committed or
    // urgent. delay() moves process 0, and the cases pass it P's locations.
    void make(const std::vector<std::string>& committed = {}, const std::vector<std::string>& urgent = {}) {
        p = m.addProcess("P", {"l", "m", "c", "u"}, committed, urgent);
        q = m.addProcess("Q", {"l", "m"});
    }
    // The initial state (zone: the origin) put through a delay filter.
    Texts delay(const uint8_t* mask = nullptr, Location* at = nullptr) {
        // A fresh filter is made on every call, so a mask sent in one call does not carry into the
        // next.
        std::unique_ptr<DelayFilter> filter(DelayFilter::create());
        if (mask != nullptr) {
            // The mask has one byte per process, and a zero byte leaves that process out, as
            // OnlyActiveProcessesCount shows.
            pipeline::send<pipeline::keys::kActiveProc>(*filter, reinterpret_cast<const char*>(mask));
        }
        filter->connect(&recorder);
        SymbolicState* s = m.initial();
        if (at != nullptr) s->setLocation(0, at);
        // The transition holds only its terminator, so the successor stands for the state itself
        // with no edge taken.
        const Edge* t[] = {nullptr};
        Successor successor(s, t);
        // Cleared before put so that entries[0] is this call's output.
        recorder.entries.clear();
        // A false answer means the filter dropped the successor, and the cases then check that its
        // state went back to the pool.
        if (!filter->put(&successor)) return {"dropped"};
        std::string points;
        // Sample k is time k/2. With x <= 5, for example, the first 11 samples (times 0 to 5) hold
        // and the rest do not.
        for (int k = 0; k < kHalfPoints; ++k) points += holdsAt(recorder.entries[0].zone, k / 2.0) ? '+' : '.';
        return {points};
    }

    FilterModel m;
    Recorder recorder{m};
    Variable* v = nullptr;
    Process* p = nullptr;
    Process* q = nullptr;
};

// kAll means the zone holds at every sample; kOrigin means it holds only at time 0, where time
// could not pass.
const std::string kAll(kHalfPoints, '+');
const std::string kOrigin = "+" + std::string(kHalfPoints - 1, '.');

TEST_F(DelayModel, TimePassesAndTheInvariantBounds) {
    make();
    m.at("P.l")->setInvariant(atMost(1, 5), "x <= 5");
    m.finish();
    EXPECT_EQ(delay(), Texts({std::string(11, '+') + std::string(14, '.')}));
}

TEST_F(DelayModel, UrgentAndCommittedLocationsStopTimeButKeepTheirInvariants) {
    make({"c"}, {"u"});
    m.at("P.u")->setInvariant(atMost(1, 5), "x <= 5");
    m.finish();
    // Urgent and committed locations keep the zone at the origin. The ordinary location m has no
    // invariant, so time runs past every sample.
    EXPECT_EQ(delay(nullptr, m.at("P.u")), Texts({kOrigin}));
    EXPECT_EQ(delay(nullptr, m.at("P.c")), Texts({kOrigin}));
    EXPECT_EQ(delay(nullptr, m.at("P.m")), Texts({kAll}));
    // The invariant still applies where time stands still.
    m.at("P.u")->setInvariant(atLeast(1, 1), "x >= 1");
    // x >= 1 fails at the origin, the only point an urgent location allows, so the successor is
    // dropped and its state returns to the pool.
    const size_t pooled = m.system->getPoolSize();
    EXPECT_EQ(delay(nullptr, m.at("P.u")), Texts({"dropped"}));
    EXPECT_EQ(m.system->getPoolSize(), pooled + 1);
}

TEST_F(DelayModel, ViolatedInvariantDropsTheSuccessor) {
    make();
    m.at("P.m")->setInvariant(ExpressionRef(new VarEquals(v, 0)), "v == 0");
    m.finish();
    const size_t pooled = m.system->getPoolSize();
    // The invariant is checked at the target location m, and failing it drops the successor.
    EXPECT_EQ(delay(nullptr, m.at("P.m")), Texts({"dropped"}));
    EXPECT_EQ(m.system->getPoolSize(), pooled + 1);
}

TEST_F(DelayModel, EnabledUrgentSynchronisationStopsTime) {
    // An enabled handshake on u keeps time at the origin, while a disabled one lets it pass.
    const int32_t u = m.channel("u", false, true);
    make();
    m.send(p, "l", "m", u, "P!");
    Edge* in = m.receive(q, "l", "m", u, "Q?");
    // Only Q's receive is guarded. v == 1 holds initially, so the handshake is enabled and the
    // delay stops at the origin.
    in->setGuard(ExpressionRef(new VarEquals(v, 1)), ExpressionRef(), "v == 1");
    m.finish();
    EXPECT_EQ(delay(), Texts({kOrigin}));
    // A guard of v == 0 disables the handshake, so the same state delays over every sample.
    in->setGuard(ExpressionRef(new VarEquals(v, 0)), ExpressionRef(), "v == 0");
    EXPECT_EQ(delay(), Texts({kAll}));
}

TEST_F(DelayModel, OnlyActiveProcessesCount) {
    make({}, {"u"});
    m.at("P.u")->setInvariant(atMost(1, 5), "x <= 5");
    m.finish();
    // Byte 0 is P. Leaving P out ignores both its urgent location and its x <= 5 invariant, so
    // every sample holds.
    const uint8_t onlyQ[] = {0, 1};
    EXPECT_EQ(delay(onlyQ, m.at("P.u")), Texts({kAll}));
    const uint8_t both[] = {1, 1};
    EXPECT_EQ(delay(both, m.at("P.u")), Texts({kOrigin}));
}

// Transition filter, priority filter and successor filter feeding a recorder.
struct PriorityChain {
    // Every filter gets the system and is initialised before the chain is linked in the order
    // transitions, priorities, successors, recorder.
    explicit PriorityChain(FilterModel& model) : m(model), recorder(model) {
        for (pipeline::Connectable* c : {static_cast<pipeline::Connectable*>(transitions.get()),
                                         static_cast<pipeline::Connectable*>(priorities.get()),
                                         static_cast<pipeline::Connectable*>(successors.get())}) {
            pipeline::send<pipeline::keys::kSystem>(*c, m.system.get());
            c->initialise();
        }
        transitions->connect(priorities.get());
        priorities->connect(successors.get());
        successors->connect(&recorder);
    }
    // Puts one state into the head of the chain and returns the texts the recorder got for it, in
    // the order they were emitted.
    Texts run(SymbolicState* state) {
        recorder.entries.clear();
        recorder.texts.clear();
        transitions->put(state);
        return recorder.texts;
    }

    FilterModel& m;
    Recorder recorder;
    std::unique_ptr<TransitionFilter> transitions{TransitionFilter::create()};
    std::unique_ptr<PriorityFilter> priorities{PriorityFilter::create()};
    std::unique_ptr<SuccessorFilter> successors{SuccessorFilter::create()};
};

// Channels a and b; P, Q and R move from l to m.
class PriorityModel : public ::testing::Test {
protected:
    void SetUp() override {
        // k is the broadcast channel that BroadcastRankedBySender uses.
        a = m.channel("a");
        b = m.channel("b");
        k = m.channel("k", true);
        p = m.addProcess("P", {"l", "m"});
        q = m.addProcess("Q", {"l", "m"});
        r = m.addProcess("R", {"l", "m"});
    }
    // Declares the channel priorities and checks them; answers whether the order is total.
    bool declare(const std::vector<std::pair<int32_t, int32_t>>& above) {
        // Each pair (h, l) places channel h above channel l.
        for (auto [h, l] : above) m.system->setChannelPriority({h}, {l});
        std::string message;
        EXPECT_TRUE(m.system->checkPriorities(message)) << message;
        m.system->flags.prioritiesDeclared = true;
        // With no pairs every channel ties and the order is total; one pair above channel 0 makes
        // it partial, as declareOrder expects.
        return m.system->hasTotalPriorityOrder();
    }
    // The two orders the cases run under: none declared (total), or channel a
    // above the rest (partial).
    void declareOrder(bool total) {
        if (total) {
            EXPECT_TRUE(declare({}));
        } else {
            // Channel a is placed above channel 0, the id that the reference's channelOf gives to
            // edges without channels.
            EXPECT_FALSE(declare({{a, 0}}));
        }
    }
    // After the chain ran: every successor state is released, and the pool
    // holds every state made.
    void expectBalanced(PriorityChain& chain, size_t made) {
        // Releasing the recorded successor states lets getPoolSize count every state the chain
        // allocated.
        chain.recorder.releaseStates();
        EXPECT_EQ(m.system->getPoolSize(), made);
    }

    FilterModel m;
    int32_t a = 0;
    int32_t b = 0;
    int32_t k = 0;
    Process* p = nullptr;
    Process* q = nullptr;
    Process* r = nullptr;
};

// "chan priority a < b": both enabled, only b's handshake is emitted.
TEST_F(PriorityModel, ChannelPriorityKeepsTheHigherChannel) {
    m.send(p, "l", "m", a, "P!a");
    m.receive(q, "l", "m", a, "Q?a");
    m.send(q, "l", "m", b, "Q!b");
    m.receive(r, "l", "m", b, "R?b");
    m.finish();
    declare({{b, a}});
    PriorityChain chain(m);
    // Handshakes on a and b are both enabled from the initial locations, but b ranks above a, so
    // only b's handshake survives.
    EXPECT_EQ(chain.run(m.initial()), Texts({"Q!b R?b"}));
}

TEST_F(PriorityModel, ProcessPrioritiesBreakTies) {
    m.internal(p, "l", "m", "P.t");
    m.internal(q, "l", "m", "Q.t");
    m.internal(r, "l", "m", "R.t");
    p->priority = 1;
    q->priority = 2;
    r->priority = 2;
    m.finish();
    EXPECT_TRUE(declare({}));
    PriorityChain chain(m);
    // Without clocks and with a total order: the top two, in an unfixed order.
    Texts got = chain.run(m.initial());
    // Sorting removes the unfixed emission order of the two priority-2 moves.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, Texts({"Q.t", "R.t"}));
    expectBalanced(chain, 3);
}

// A broadcast is ranked by its sender's process alone, not by its receivers.
TEST_F(PriorityModel, BroadcastRankedBySender) {
    m.send(p, "l", "m", k, "P!k");
    m.receive(q, "l", "m", k, "Q?k");
    m.internal(r, "l", "m", "R.t");
    p->priority = 1;
    q->priority = 5;
    r->priority = 3;
    m.finish();
    declare({});
    PriorityChain chain(m);
    // P!k Q?k is ranked 1, from P alone, despite Q's priority of 5, so R.t at 3 outranks it.
    EXPECT_EQ(chain.run(m.initial()), Texts({"R.t"}));
}

// Without clocks and with a partial order, two incomparable maximal
// transitions are both emitted, the last one with the source state itself.
TEST_F(PriorityModel, PartialOrderWithoutClocksEmitsEveryMaximalTransition) {
    m.send(p, "l", "m", a, "P!a");
    m.receive(q, "l", "m", a, "Q?a");
    m.send(q, "l", "m", b, "Q!b");
    m.receive(r, "l", "m", b, "R?b");
    m.internal(r, "l", "m", "R.t");
    m.finish();
    // Placing a above channel 0 hides R.t. Channels a and b stay incomparable, so both handshakes
    // are maximal.
    EXPECT_FALSE(declare({{a, 0}}));
    PriorityChain chain(m);
    SymbolicState* source = m.initial();
    EXPECT_EQ(chain.run(source), Texts({"P!a Q?a", "Q!b R?b"}));
    // The first emitted successor gets a new state, while the last one reuses the source instead
    // of a copy.
    EXPECT_NE(chain.recorder.entries[0].state, source);
    EXPECT_EQ(chain.recorder.entries[1].state, source);
    expectBalanced(chain, 2);
}

// The end-of-state marker alone: the source goes back, the batch still ends.
TEST_F(PriorityModel, EmptyBatchReleasesTheSourceAndEndsTheBatch) {
    m.finish();
    // Both the total and the partial order are checked, each with a fresh filter.
    for (bool total : {true, false}) {
        declareOrder(total);
        std::unique_ptr<PriorityFilter> filter(PriorityFilter::create());
        pipeline::send<pipeline::keys::kSystem>(*filter, m.system.get());
        // isPartialOrder already follows the system's order once kSystem is sent, without
        // initialise.
        EXPECT_EQ(filter->isPartialOrder(), !total);
        Recorder recorder(m);
        filter->connect(&recorder);
        const size_t pooled = m.system->getPoolSize();
        SymbolicState* s = m.initial();
        const Edge* marker[] = {nullptr};
        Successor end(s, marker);
        EXPECT_TRUE(filter->put(&end));
        // The marker is passed on as the end of the batch, which the recorder writes as null.
        EXPECT_EQ(recorder.texts, Texts({"null"}));
        // If the pool was empty, initial() made a new state that now sits in the pool, giving 1.
        // Otherwise initial() took a pooled state and gave it back, leaving the count unchanged.
        EXPECT_EQ(m.system->getPoolSize(), std::max<size_t>(pooled, 1));
    }
}

// With a clock x: P's move (priority 2) needs x >= 5, Q's (priority 1) is
// unguarded. Q is emitted where P is disabled, with that condition attached.
TEST_F(PriorityModel, LowerTransitionKeepsTheZoneWhereHigherOnesAreDisabled) {
    m.system->addClock("x", 0.0, false);
    // setGuard takes the data guard first and the clock guard second; here only the clock part, x
    // >= 5, is set.
    m.internal(p, "l", "m", "P.t")->setGuard(ExpressionRef(), atLeast(1, 5), "x >= 5");
    m.internal(q, "l", "m", "Q.t");
    p->priority = 2;
    q->priority = 1;
    m.finish();
    for (const bool total : {true, false}) {
        declareOrder(total);
        PriorityChain chain(m);
        EXPECT_EQ(chain.run(m.unconstrained()), Texts({"P.t", "Q.t"}));
        const Recorder::Entry& low = chain.recorder.entries[1];
        // Q.t is kept only where P.t is disabled. It holds at 4.5 but not at 5 and carries that
        // restriction as its attachment, while P.t has no attachment.
        EXPECT_TRUE(holdsAt(low.zone, 4.5));
        EXPECT_FALSE(holdsAt(low.zone, 5));
        EXPECT_TRUE(low.attachment);
        EXPECT_FALSE(chain.recorder.entries[0].attachment);
        EXPECT_FALSE(holdsAt(chain.recorder.entries[0].zone, 4.5));
        chain.recorder.releaseStates();
    }
}

// The conditions are kept across states: a second state of the same shape
// gets the same attachment object, built once.
TEST_F(PriorityModel, DisabledConditionsAreKeptAcrossStates) {
    m.system->addClock("x", 0.0, false);
    m.internal(p, "l", "m", "P.t")->setGuard(ExpressionRef(), atLeast(1, 5), "x >= 5");
    m.internal(q, "l", "m", "Q.t");
    // R keeps its default priority. Since R.t never appears, unguarded Q.t outranks it at every x,
    // and only P's x >= 5 shapes Q.t's zone.
    m.internal(r, "l", "m", "R.t")->setGuard(ExpressionRef(), atLeast(1, 2), "x >= 2");
    p->priority = 3;
    q->priority = 2;
    m.finish();
    for (const bool total : {true, false}) {
        declareOrder(total);
        PriorityChain chain(m);
        EXPECT_EQ(chain.run(m.unconstrained()), Texts({"P.t", "Q.t"}));
        const ExpressionRef first = chain.recorder.entries[1].attachment;
        chain.recorder.releaseStates();
        EXPECT_EQ(chain.run(m.unconstrained()), Texts({"P.t", "Q.t"}));
        // The second state finds the condition already stored for the same outranking edges and
        // gets that same object back.
        EXPECT_EQ(chain.recorder.entries[1].attachment.get(), first.get());
        EXPECT_TRUE(holdsAt(chain.recorder.entries[1].zone, 4.5));
        EXPECT_FALSE(holdsAt(chain.recorder.entries[1].zone, 5));
        chain.recorder.releaseStates();
    }
}

TEST(OutrankerConditions, KeyedByEdgesAndBounded) {
    OutrankerConditions conditions;
    std::vector<EdgeRef> edges;
    // Edges 0 to 63 fill the map, and edges 64 and 65 form the probe keys.
    for (int i = 0; i < 66; ++i) edges.emplace_back(new Edge());
    // Keys are null-terminated edge lists and their order matters, so ba is a different key from
    // ab.
    const std::vector<const Edge*> ab = {edges[64].get(), edges[65].get(), nullptr};
    const std::vector<const Edge*> ba = {edges[65].get(), edges[64].get(), nullptr};
    const ExpressionRef x = atMost(1, 3);
    EXPECT_EQ(conditions.find(ab), nullptr);
    // insert answers the stored expression.
    EXPECT_EQ(conditions.insert(ab, x).get(), x.get());
    ASSERT_NE(conditions.find(ab), nullptr);
    EXPECT_EQ(conditions.find(ab)->get(), x.get());
    EXPECT_EQ(conditions.find(ba), nullptr);
    // Full: the next new set empties the map first.
    for (size_t i = 0; conditions.size() < OutrankerConditions::kMaxEntries; ++i) {
        conditions.insert(std::vector<const Edge*>{edges[i / 64].get(), edges[i % 64].get(), nullptr}, x);
    }
    // A new key into a full map first empties it, so only ba remains and ab is gone.
    conditions.insert(ba, x);
    EXPECT_EQ(conditions.size(), 1u);
    EXPECT_EQ(conditions.find(ab), nullptr);
}

TEST_F(PriorityModel, HigherTransitionEnabledEverywhereHidesLowerOnes) {
    m.system->addClock("x", 0.0, false);
    m.internal(p, "l", "m", "P.t");
    m.internal(q, "l", "m", "Q.t")->setGuard(ExpressionRef(), atLeast(1, 5), "x >= 5");
    p->priority = 2;
    m.finish();
    declare({});
    PriorityChain chain(m);
    // Unguarded P.t at priority 2 is enabled at every x, so Q.t is outranked everywhere and is not
    // emitted at all.
    EXPECT_EQ(chain.run(m.unconstrained()), Texts({"P.t"}));
    expectBalanced(chain, 2);
}

// Random models against a reference that decides each clock value on its
// own: a transition is taken at t when all its guards hold there and no
// transition that outranks it is enabled there.
class PriorityReference {
public:
    // The seed alone fixes the model, so a failing seed can be rebuilt.
    explicit PriorityReference(uint32_t seed) : rng_(seed) {}

    // Adds clock x, plain channels c0 and c1 and broadcast c2, then 2 to 4 processes of priority 0
    // to 2 with 1 to 3 edges each, then random channel priorities.
    void build(FilterModel& m) {
        m.system->addClock("x", 0.0, false);
        std::vector<int32_t> channels;
        for (int c = 0; c < 3; ++c) channels.push_back(m.channel("c" + std::to_string(c), c == 2));
        const int processes = pick(2, 4);
        std::vector<Process*> ps;
        for (int i = 0; i < processes; ++i) {
            Process* p = m.addProcess("P" + std::to_string(i), {"l", "m"});
            p->priority = pick(0, 2);
            ps.push_back(p);
            const int edges = pick(1, 3);
            for (int e = 0; e < edges; ++e) {
                const std::string name = "P" + std::to_string(i) + "." + std::to_string(e);
                // Kinds 0 and 1 make an internal move. Kinds 2 to 4 send on c0, c1 or c2. Kinds 5
                // and 6 receive on c0 and c1, because (kind - 2) % 3 maps 5 to 0 and 6 to 1.
                const int kind = pick(0, 6);
                if (kind <= 1) {
                    guard(m.internal(p, "l", "m", name));
                } else {
                    const int32_t c = channels[static_cast<size_t>((kind - 2) % 3)];
                    const bool broadcast = c == channels[2];
                    Edge* edge = kind >= 5 ? m.receive(p, "l", "m", c, name) : m.send(p, "l", "m", c, name);
                    if (!broadcast || kind < 5) guard(edge);
                }
            }
        }
        m.finish();
        // Ids 0 to 3 each get a level from 0 to 2, and a higher level is placed above a lower one
        // 7 times in 10. Pairs only go downward in level, so they form no cycle.
        std::vector<int> level(4);
        for (int& l : level) l = pick(0, 2);
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                if (level[i] > level[j] && pick(0, 9) < 7) m.system->setChannelPriority({i}, {j});
            }
        }
        std::string message;
        if (!m.system->checkPriorities(message)) throw std::logic_error(message);
    }

    // Whether the transition's guards all hold at t.
    bool enabled(Transition t, double time) const {
        // An edge without a recorded interval counts as enabled.
        for (; *t != nullptr; ++t) {
            auto it = guards_.find(*t);
            if (it != guards_.end() && !it->second.holds(time)) return false;
        }
        return true;
    }
    // The channels of the first edges decide first. Process priority decides only if neither
    // channel ranks above the other, and a tie outranks nothing. A transition never outranks an
    // equal one.
    bool outranks(const System& system, Transition a, Transition b) const {
        if (equalNullTerminated(a, b)) return false;
        const int32_t ca = channelOf(a[0]);
        const int32_t cb = channelOf(b[0]);
        if (system.hasPriority(ca, cb)) return true;
        if (system.hasPriority(cb, ca)) return false;
        return priorityOf(a) > priorityOf(b);
    }

private:
    struct Interval {
        // -1 marks a missing bound, and both bounds are inclusive.
        int lo = -1;
        int hi = -1;
        bool holds(double t) const { return (lo < 0 || t >= lo) && (hi < 0 || t <= hi); }
    };

    static int32_t channelOf(const Edge* e) {
        if (e->getChannels().empty()) return 0;
        // A negative first channel is made positive, so both signs give the same id; no channel
        // gives 0.
        return *e->getChannels().begin() < 0 ? -*e->getChannels().begin() : *e->getChannels().begin();
    }
    static bool isBroadcast(const Edge* e) {
        const int32_t c = channelOf(e);
        return c > 0 && getChannel(c).broadcast;
    }
    // A broadcast takes its sender's priority alone. Other transitions take the highest priority
    // among all their edges' processes, so a sender at 1 and a receiver at 5 give 5.
    static int32_t priorityOf(Transition t) {
        int32_t best = t[0]->getProcess()->priority;
        if (isBroadcast(t[0])) return best;
        for (; *t != nullptr; ++t) best = std::max(best, (*t)->getProcess()->priority);
        return best;
    }

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    void guard(Edge* e) {
        Interval g;
        // Kind 0 leaves the edge unguarded, 1 adds x >= lo, 2 adds x <= hi and 3 adds both, with
        // bounds from 0 to 10. With lo above hi the guard never holds.
        const int kind = pick(0, 3);
        if (kind == 1 || kind == 3) g.lo = pick(0, 10);
        if (kind == 2 || kind == 3) g.hi = pick(0, 10);
        ExpressionRef expression;
        if (g.lo >= 0) expression = atLeast(1, g.lo);
        if (g.hi >= 0) expression = makeConjunction(expression, atMost(1, g.hi));
        if (expression) e->setGuard(ExpressionRef(), expression, "guard");
        // The interval is recorded even when it has no bounds, so enabled() mirrors the guard just
        // set.
        guards_[e] = g;
    }

    std::mt19937 rng_;
    std::map<const Edge*, Interval> guards_;
};

TEST(PriorityFilter, AgreesWithThePointwiseReference) {
    int partial = 0;
    // Runs 300 seeds and stops after the first seed that fails.
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        FilterModel m;
        PriorityReference reference(seed);
        reference.build(m);
        partial += m.system->hasTotalPriorityOrder() ? 0 : 1;
        // Every transition of the state, without priorities.
        std::unique_ptr<TransitionFilter> enumerate(TransitionFilter::create());
        pipeline::send<pipeline::keys::kSystem>(*enumerate, m.system.get());
        enumerate->initialise();
        std::vector<std::vector<const Edge*>> transitions;
        // Stores each enumerated transition as a null-terminated edge list. The edgeless end
        // marker carries the source state instead, and that state is released after the run.
        struct Keep : pipeline::Sink<Successor> {
            std::vector<std::vector<const Edge*>>* out;
            SymbolicState* state = nullptr;
            bool put(Successor* s) override {
                if (hasNoEdge(s->transition)) {
                    state = s->state;
                    return true;
                }
                out->emplace_back();
                for (Transition t = s->transition; *t != nullptr; ++t) out->back().push_back(*t);
                out->back().push_back(nullptr);
                return true;
            }
        } keep;
        keep.out = &transitions;
        enumerate->connect(&keep);
        enumerate->put(m.unconstrained());
        keep.state->release();

        PriorityChain chain(m);
        chain.run(m.unconstrained());
        // At each sample time t, the transitions the chain emitted whose zones hold at t must
        // match the reference. The reference set is every transition enabled at t that no
        // transition enabled at t outranks.
        for (int k = 0; k < kHalfPoints; ++k) {
            const double t = k / 2.0;
            const std::multiset<std::string> got = transitionsAt(chain.recorder, t);
            std::multiset<std::string> want;
            for (const auto& a : transitions) {
                if (!reference.enabled(a.data(), t)) continue;
                bool beaten = false;
                for (const auto& b : transitions) {
                    if (reference.enabled(b.data(), t) && reference.outranks(*m.system, b.data(), a.data())) {
                        beaten = true;
                    }
                }
                if (!beaten) want.insert(m.text(a.data()));
            }
            EXPECT_EQ(got, want) << "seed " << seed << " at " << t;
        }
        chain.recorder.releaseStates();
        if (::testing::Test::HasFailure()) break;
    }
    // Both kinds of order were met.
    EXPECT_GT(partial, 10);
    EXPECT_LT(partial, 290);
}

}  // namespace
