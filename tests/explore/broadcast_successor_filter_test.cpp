/*
 * Tests the broadcast successor filter by pushing the unconstrained initial state of one-clock
 * models through a transition filter, a copy stage and the broadcast filter. A recorder collects
 * what comes out, and each result is read as a transition name plus runs of sampled half points.
 * The GuardedBroadcast cases build a sender S on broadcast channel b, add guarded receiving edges,
 * and check several things: how a receiver guard splits the zone, the attachment on the part
 * without a receiver, deduplication of equal regions, independence between senders, and that every
 * state returns to the pool. A randomised test compares the filter point by point with
 * BroadcastReference, which works out the expected combinations directly from guard bounds.
 */
#include "filter_testing.h"

#include "explore/broadcast_successor_filter.h"
#include "explore/transition_filter.h"
#include "runtime/connectives.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <set>

namespace {

using Texts = std::vector<std::string>;

// The sample points a zone holds, as runs "a..b" of consecutive half points.
std::string sampled(const dbm::fed_t& zone) {
    std::string text;
    int start = -1;
    // The loop runs one step past the last point and forces in to false there, so a run still open
    // at the end gets closed. For example, a zone holding x from 0 to 5 has half points 0..10 in;
    // the run closes at k = 11 and prints "0..5".
    for (int k = 0; k <= kHalfPoints; ++k) {
        const bool in = k < kHalfPoints && holdsAt(zone, k / 2.0);
        if (in && start < 0) start = k;
        if (!in && start >= 0) {
            if (!text.empty()) text += ' ';
            // Half point h prints as h / 2, with ".5" added when h is odd, so 11 becomes "5.5".
            auto show = [](int h) { return h % 2 == 0 ? std::to_string(h / 2) : std::to_string(h / 2) + ".5"; };
            text += show(start) + ".." + show(k - 1);
            start = -1;
        }
    }
    return text;
}

// Transition filter, a copy stage and the broadcast successor filter over a
// model with one clock x (index 1).
struct BroadcastChain {
    explicit BroadcastChain(FilterModel& model) : m(model), recorder(model) {
        // Both filters receive the system and are initialised before being wired: transitions feed
        // copies, copies feed broadcast, and broadcast feeds the recorder.
        pipeline::send<pipeline::keys::kSystem>(*transitions, m.system.get());
        pipeline::send<pipeline::keys::kSystem>(*broadcast, m.system.get());
        transitions->initialise();
        broadcast->initialise();
        transitions->connect(&copies);
        copies.connect(broadcast.get());
        broadcast->connect(&recorder);
    }
    // Every successor of the unconstrained initial state: "transition: points".
    Texts run() {
        // Entries are cleared first so that the result lists only this run's successors.
        recorder.entries.clear();
        // The whole chain runs inside this call, so the recorder's entries can be read as soon as
        // it returns.
        transitions->put(m.unconstrained());
        Texts result;
        for (const Recorder::Entry& e : recorder.entries) result.push_back(e.transition + ": " + sampled(e.zone));
        return result;
    }

    FilterModel& m;
    Recorder recorder;
    std::unique_ptr<TransitionFilter> transitions{TransitionFilter::create()};
    CopyStage copies;
    std::unique_ptr<SuccessorFilterBroadcast> broadcast{SuccessorFilterBroadcast::create()};
};

class GuardedBroadcast : public ::testing::Test {
protected:
    void SetUp() override {
        m.system->addClock("x", 0.0, false);
        b = m.channel("b", true);
        s = m.addProcess("S", {"l", "m"});
        p = m.addProcess("P", {"l", "m"});
        q = m.addProcess("Q", {"l", "m"});
        sender = m.send(s, "l", "m", b, "S!");
    }
    // Every state went back to the pool: the ones the model made are all there.
    void expectAllReleased(BroadcastChain& chain) {
        // Recorded states are released first, and the broadcast filter must hold none back.
        chain.recorder.releaseStates();
        EXPECT_EQ(chain.broadcast->getBufferedCount(), 0u);
        const size_t pooled = m.system->getPoolSize();
        // Taking one fresh state has to lower the pool count by exactly one; releasing the probe
        // afterwards gives it back.
        SymbolicState* probe = m.initial();
        EXPECT_EQ(m.system->getPoolSize(), pooled - 1);
        probe->release();
    }

    FilterModel m;
    int32_t b = 0;
    Process* s = nullptr;
    Process* p = nullptr;
    Process* q = nullptr;
    Edge* sender = nullptr;
};

// A receiver whose guard holds in half of the zone: one successor without it
// (the other half, its negated guard attached) and one with it.
TEST_F(GuardedBroadcast, ReceiverGuardSplitsTheZone) {
    // Clock index 1 is x. The sampled zone of S! spans 0..12, so x > 5 divides it at 5 versus 5.5.
    m.receive(p, "l", "m", b, "P?")->setGuard(ExpressionRef(), above(1, 5), "x > 5");
    m.finish();
    BroadcastChain chain(m);
    EXPECT_EQ(chain.run(), Texts({"S!: 0..5", "S! P?: 5.5..12"}));
    const Recorder::Entry& without = chain.recorder.entries[0];
    ASSERT_TRUE(without.attachment);
    EXPECT_FALSE(chain.recorder.entries[1].attachment);
    EXPECT_EQ(without.locations[1], m.at("P.l"));
    EXPECT_EQ(chain.recorder.entries[1].locations[1], m.at("P.m"));
    // Evaluating the attachment on a fresh unconstrained state narrows that state's zone to where
    // the attachment holds, which is 0..5, the complement of x > 5.
    SymbolicState* probe = m.unconstrained();
    EXPECT_NE(without.attachment->evaluate(*probe), 0);
    EXPECT_EQ(sampled(probe->zone), "0..5");
    probe->release();
    expectAllReleased(chain);
}

TEST_F(GuardedBroadcast, ReceiverGuardEverywhereOrNowhere) {
    // P's guard holds everywhere, so P always joins. Q's guard holds nowhere, so Q never joins.
    // The result is a single successor, and it carries no attachment.
    m.receive(p, "l", "m", b, "P?")->setGuard(ExpressionRef(), atLeast(1, 0), "x >= 0");
    m.receive(q, "l", "m", b, "Q?")->setGuard(ExpressionRef(), clockGuard(1, 0, 0, true), "x < 0");
    m.finish();
    BroadcastChain chain(m);
    EXPECT_EQ(chain.run(), Texts({"S! P?: 0..12"}));
    EXPECT_FALSE(chain.recorder.entries[0].attachment);
    expectAllReleased(chain);
}

// The combinations (S!, P?1) and (S!, P?2) both leave a region with S! alone
// below 5; it is emitted once.
TEST_F(GuardedBroadcast, EqualRegionsOfTwoCombinationsAreEmittedOnce) {
    m.receive(p, "l", "m", b, "P?1")->setGuard(ExpressionRef(), above(1, 5), "x > 5");
    m.receive(p, "l", "m", b, "P?2")->setGuard(ExpressionRef(), above(1, 5), "x > 5");
    m.finish();
    BroadcastChain chain(m);
    // Each combination gives a region with P above 5 and a region for S! alone below 5. The second
    // of the two equal "S!: 0..5" regions is dropped.
    EXPECT_EQ(chain.run(), Texts({"S! P?1: 5.5..12", "S!: 0..5", "S! P?2: 5.5..12"}));
    expectAllReleased(chain);
}

// Where P?1 holds, P must take part through it: the combination with P?2
// gives up that part of its region without P.
TEST_F(GuardedBroadcast, RegionsWithoutAProcessLoseWhereAnotherCombinationTakesIt) {
    m.receive(p, "l", "m", b, "P?1")->setGuard(ExpressionRef(), above(1, 5), "x > 5");
    m.receive(p, "l", "m", b, "P?2")->setGuard(ExpressionRef(), atMost(1, 3), "x <= 3");
    m.finish();
    BroadcastChain chain(m);
    // P?1 covers x > 5 and P?2 covers x <= 3, so S! alone keeps only the part where neither holds,
    // which is 3.5..5.
    EXPECT_EQ(chain.run(), Texts({"S! P?1: 5.5..12", "S!: 3.5..5", "S! P?2: 0..3"}));
    expectAllReleased(chain);
}

TEST_F(GuardedBroadcast, FailingSenderGuardDropsTheBroadcast) {
    // A sender guard that is empty everywhere leaves no successor at all, whatever the receivers
    // allow.
    sender->setGuard(ExpressionRef(), clockGuard(1, 0, 0, true), "x < 0");
    m.receive(p, "l", "m", b, "P?")->setGuard(ExpressionRef(), above(1, 5), "x > 5");
    m.finish();
    BroadcastChain chain(m);
    EXPECT_TRUE(chain.run().empty());
    expectAllReleased(chain);
}

// A broadcast without receivers and a handshake are applied at once.
TEST_F(GuardedBroadcast, OtherSuccessorsAreNotBuffered) {
    const int32_t h = m.channel("h");
    Edge* out = m.send(q, "l", "m", h, "Q!");
    Edge* in = m.receive(p, "l", "m", h, "P?");
    in->setGuard(ExpressionRef(), atMost(1, 2), "x <= 2");
    m.finish();
    // The filter is driven directly here, with no transition filter in front, so each put receives
    // a hand-built successor.
    std::unique_ptr<SuccessorFilterBroadcast> filter(SuccessorFilterBroadcast::create());
    pipeline::send<pipeline::keys::kSystem>(*filter, m.system.get());
    Recorder recorder(m);
    filter->connect(&recorder);
    // Edge lists end with nullptr. A sender alone and a handshake pair both pass straight through
    // to the recorder.
    const Edge* alone[] = {sender, nullptr};
    Successor a(m.unconstrained(), alone);
    EXPECT_TRUE(filter->put(&a));
    const Edge* handshake[] = {out, in, nullptr};
    Successor c(m.unconstrained(), handshake);
    EXPECT_TRUE(filter->put(&c));
    EXPECT_EQ(filter->getBufferedCount(), 0u);
    ASSERT_EQ(recorder.entries.size(), 2u);
    EXPECT_EQ(recorder.entries[0].transition, "S!");
    EXPECT_EQ(sampled(recorder.entries[1].zone), "0..2");
    // A null successor is refused with false.
    EXPECT_FALSE(filter->put(nullptr));
    EXPECT_EQ(filter->getEdgeRoom(), 4u);
}

// Two senders on one channel: each broadcast keeps all its regions (regions
// are compared only across combinations of the same sender).
TEST_F(GuardedBroadcast, BroadcastsOfTwoSendersAreIndependent) {
    m.send(q, "l", "m", b, "Q!");
    Process* r = m.addProcess("R", {"l", "m"});
    m.receive(r, "l", "m", b, "R?")->setGuard(ExpressionRef(), above(1, 5), "x > 5");
    m.finish();
    BroadcastChain chain(m);
    // Both senders get their own "alone below 5" region. Regions are not merged across senders.
    EXPECT_EQ(chain.run(), Texts({"S!: 0..5", "S! R?: 5.5..12", "Q!: 0..5", "Q! R?: 5.5..12"}));
    expectAllReleased(chain);
}

// Random models against a reference that decides each sample point on its
// own: a sender whose guard holds there fires with every choice of one
// enabled receiving edge from every other process that has one.
class BroadcastReference {
public:
    explicit BroadcastReference(uint32_t seed) : rng_(seed) {}

    // Every process has locations l and m and acts only on b. Process P0 always gets one or two
    // sends, while the others get zero or one sends and zero to two receives, each with a random
    // guard.
    void build(FilterModel& m) {
        m.system->addClock("x", 0.0, false);
        const int32_t b = m.channel("b", true);
        const int processes = pick(2, 4);
        for (int i = 0; i < processes; ++i) {
            const std::string name = "P" + std::to_string(i);
            Process* p = m.addProcess(name, {"l", "m"});
            const int sends = i == 0 ? pick(1, 2) : pick(0, 1);
            for (int k = 0; k < sends; ++k) {
                const std::string edge = name + "!" + std::to_string(k);
                add(m.send(p, "l", "m", b, edge), edge, i, true);
            }
            const int receives = pick(0, 2);
            for (int k = 0; k < receives; ++k) {
                const std::string edge = name + "?" + std::to_string(k);
                add(m.receive(p, "l", "m", b, edge), edge, i, false);
            }
        }
        m.finish();
    }

    // The transitions enabled at clock value t.
    std::set<std::string> expected(double t) const {
        // Receiving offers are grouped by process. This relies on offers_ being stored process by
        // process, as build adds them, so a group starts whenever the process number changes. A
        // process with no enabled receiver gets no group, so the sender fires without it.
        std::set<std::string> result;
        for (const Offer& out : offers_) {
            if (!out.send || !out.holds(t)) continue;
            std::vector<std::vector<const Offer*>> choices;
            int process = -1;
            for (const Offer& in : offers_) {
                if (in.send || in.process == out.process || !in.holds(t)) continue;
                if (in.process != process) choices.emplace_back();
                process = in.process;
                choices.back().push_back(&in);
            }
            // combine forms one name per choice of one offer from each group, joined by spaces in
            // process order, for example "P0!0 P1?0 P2?1".
            combine(out.name, choices, 0, result);
        }
        return result;
    }

private:
    struct Offer {
        std::string name;
        int process;
        bool send;
        // lo and hi hold integer bounds from 0 to 10, or -1 when there is no bound.
        int lo;  // -1: none
        int hi;  // -1: none
        bool strictLo;
        bool strictHi;
        bool holds(double t) const {
            // With strictLo set, t must exceed lo. For lo = 3, t = 3 fails and t = 3.5 holds.
            // Without strictLo, t = 3 holds too.
            if (lo >= 0 && (strictLo ? t <= lo : t < lo)) return false;
            if (hi >= 0 && (strictHi ? t >= hi : t > hi)) return false;
            return true;
        }
    };

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    void add(Edge* e, const std::string& name, int process, bool send) {
        // Both strictness flags are drawn for every offer. Kind 0 gives no bound, 1 a lower bound,
        // 2 an upper bound, and 3 both.
        Offer o{name, process, send, -1, -1, pick(0, 1) == 1, pick(0, 1) == 1};
        const int kind = pick(0, 3);
        if (kind == 1 || kind == 3) o.lo = pick(0, 10);
        if (kind == 2 || kind == 3) o.hi = pick(0, 10);
        ExpressionRef guard;
        // The clock guard built here encodes the same lower and upper bounds that holds() checks,
        // so the model and the reference agree.
        if (o.lo >= 0) guard = clockGuard(0, 1, -o.lo, o.strictLo);
        if (o.hi >= 0) guard = makeConjunction(guard, clockGuard(1, 0, o.hi, o.strictHi));
        // An offer of kind 0 leaves its edge without a guard.
        if (guard) e->setGuard(ExpressionRef(), guard, "guard");
        offers_.push_back(o);
    }

    static void combine(const std::string& prefix, const std::vector<std::vector<const Offer*>>& choices, size_t i,
                        std::set<std::string>& result) {
        if (i == choices.size()) {
            result.insert(prefix);
            return;
        }
        for (const Offer* o : choices[i]) combine(prefix + " " + o->name, choices, i + 1, result);
    }

    std::mt19937 rng_;
    std::vector<Offer> offers_;
};

TEST(BroadcastSuccessorFilter, AgreesWithThePointwiseReference) {
    // Each seed builds its own model and chain, so a failing case can be reproduced from the seed
    // alone.
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        FilterModel m;
        BroadcastReference reference(seed);
        reference.build(m);
        BroadcastChain chain(m);
        chain.recorder.entries.clear();
        chain.transitions->put(m.unconstrained());
        for (int k = 0; k < kHalfPoints; ++k) {
            const double t = k / 2.0;
            // The set comparison checks which transitions are enabled at t. The size check also
            // catches one transition being emitted twice, for example by overlapping regions.
            const std::multiset<std::string> got = transitionsAt(chain.recorder, t);
            const std::set<std::string> want = reference.expected(t);
            EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), want) << "seed " << seed << " at " << t;
            EXPECT_EQ(got.size(), want.size()) << "a transition twice at " << t << ", seed " << seed;
        }
        chain.recorder.releaseStates();
        EXPECT_EQ(chain.broadcast->getBufferedCount(), 0u);
        // The loop stops at the first failing seed so that later seeds do not repeat the same
        // failure.
        if (HasFailure()) break;
    }
}

}  // namespace
