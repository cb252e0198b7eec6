/*
 * Exercises the successor filter and two related filters over a small hand-built model. The
 * fixture builds the model in SetUp, lets each test attach guards or updates, and then calls
 * finish. The make helper sets the reduction level and connects the filter to a Recorder. Each
 * test puts Successor objects, whose transitions are null-terminated edge arrays. It then checks
 * what reached the recorder, or checks that a dropped or failed successor's state went back to the
 * system pool.
 */
#include "filter_testing.h"

#include "explore/successor_filter.h"
#include "explore/successor_filter_by_transition.h"

#include "runtime/runtime_errors.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// An update whose evaluation fails.
class FailingUpdate : public TrivialExpression {
public:
    FailingUpdate() { trivial = true; }
    void accept(ExpressionVisitor&) override {}
    // Evaluation always throws, so any successor that uses this as its update fails partway
    // through; the test checks that the state still returns to the pool.
    int32_t evaluate(PublicState&) override { throw CannotEvaluateExpression("failing update", 1, 2); }
};

// One clock x (index 1), a variable v; P moves from l to committed c, to the
// loop entry e, to ce (both) or to n; Q from l to m.
class SuccessorModel : public ::testing::Test {
protected:
    // Only the model's structure is built here; tests attach guards and updates afterwards and
    // must call finish themselves.
    void SetUp() override {
        m.system->addClock("x", 0.0, false);
        v = m.system->addStateVariable("v", 0, 9, 0, false);
        c = m.channel("c");
        p = m.addProcess("P", {"l", "c", "e", "ce", "n"}, {"c", "ce"});
        q = m.addProcess("Q", {"l", "m"});
        // These edge names are the keys that StoreFlag looks up through m.names.
        toC = m.internal(p, "l", "c", "toC");
        toE = m.internal(p, "l", "e", "toE");
        toCe = m.internal(p, "l", "ce", "toCe");
        toN = m.internal(p, "l", "n", "toN");
        out = m.send(p, "l", "n", c, "P!");
        in = m.receive(q, "l", "m", c, "Q?");
    }
    // Every loop-entry flag is cleared first, so only P.e and P.ce count as loop entries whatever
    // the model set up before.
    void finish() {
        m.finish();
        for (const char* name : {"P.l", "P.c", "P.e", "P.ce", "P.n", "Q.l", "Q.m"}) m.at(name)->setLoopEntry(false);
        m.at("P.e")->setLoopEntry(true);
        m.at("P.ce")->setLoopEntry(true);
    }
    // Takes ownership of the raw filter, sends the space-optimisation level, which defaults to 1,
    // and connects the filter to the recorder.
    std::unique_ptr<SuccessorFilter> make(SuccessorFilter* filter, int32_t level = 1) {
        std::unique_ptr<SuccessorFilter> f(filter);
        pipeline::send<pipeline::keys::kSpaceOpt>(*f, &level);
        f->connect(&recorder);
        return f;
    }

    FilterModel m;
    Recorder recorder{m};
    Variable* v = nullptr;
    int32_t c = 0;
    Process* p = nullptr;
    Process* q = nullptr;
    Edge* toC = nullptr;
    Edge* toE = nullptr;
    Edge* toCe = nullptr;
    Edge* toN = nullptr;
    Edge* out = nullptr;
    Edge* in = nullptr;
};

TEST_F(SuccessorModel, NullSuccessorEndsTheBatchAndIsNotPassedOn) {
    finish();
    auto filter = make(SuccessorFilter::create());
    // A null successor is the end-of-batch marker: put accepts it but records nothing.
    EXPECT_TRUE(filter->put(nullptr));
    EXPECT_TRUE(recorder.texts.empty());
    EXPECT_EQ(filter->getReductionLevel(), 1);
}

TEST_F(SuccessorModel, GuardsMoveAndUpdate) {
    // The guard has no expression part, only a clock bound on clock 1 (x) from 2 upwards.
    out->setGuard(ExpressionRef(), atLeast(1, 2), "x >= 2");
    in->setUpdate(ExpressionRef(new SetVar(v, 3)), "v = 3");
    finish();
    auto filter = make(SuccessorFilter::create());
    SymbolicState* record = m.initial();
    // The filter writes the source of the next successor into record; the checks below read it
    // back.
    pipeline::send<pipeline::keys::kRecordSource>(*filter, record);
    const Edge* t[] = {out, in, nullptr};
    // The edges out and in together form the synchronisation P! Q?. The zone starts unconstrained,
    // so only the guard shapes it.
    Successor s(m.unconstrained(), t);
    EXPECT_TRUE(filter->put(&s));
    ASSERT_EQ(recorder.entries.size(), 1u);
    const Recorder::Entry& e = recorder.entries[0];
    EXPECT_EQ(e.transition, "P! Q?");
    EXPECT_EQ(e.locations, (std::vector<Location*>{m.at("P.n"), m.at("Q.m")}));
    EXPECT_EQ(v->getValue(*e.state), 3);
    // At 1.5 the zone is empty and at 2 it is not, so the guard x >= 2 was applied.
    EXPECT_FALSE(holdsAt(e.zone, 1.5));
    EXPECT_TRUE(holdsAt(e.zone, 2));
    // The recorded source: source locations and values, zone restricted by the guard.
    EXPECT_EQ(record->getLocation(0), m.at("P.l"));
    EXPECT_EQ(v->getValue(*record), 0);
    EXPECT_FALSE(holdsAt(record->zone, 1.5));
    EXPECT_TRUE(holdsAt(record->zone, 7));
    record->release();
}

// The second guard empties the zone: the successor is dropped after the
// first guard was applied, its state released.
TEST_F(SuccessorModel, GuardThatEmptiesTheZoneDropsTheSuccessor) {
    out->setGuard(ExpressionRef(), atLeast(1, 2), "x >= 2");
    in->setGuard(ExpressionRef(), atMost(1, 1), "x <= 1");
    finish();
    auto filter = make(SuccessorFilter::create());
    const Edge* t[] = {out, in, nullptr};
    Successor s(m.unconstrained(), t);
    const size_t pooled = m.system->getPoolSize();
    // Applying x >= 2 and then x <= 1 leaves no valuation, so put returns false.
    EXPECT_FALSE(filter->put(&s));
    EXPECT_TRUE(recorder.texts.empty());
    // One more pooled state shows the dropped successor's state was released.
    EXPECT_EQ(m.system->getPoolSize(), pooled + 1);
}

TEST_F(SuccessorModel, FailingUpdateReleasesTheState) {
    toN->setUpdate(ExpressionRef(new FailingUpdate()), "boom");
    finish();
    auto filter = make(SuccessorFilter::create());
    const Edge* t[] = {toN, nullptr};
    Successor s(m.initial(), t);
    const size_t pooled = m.system->getPoolSize();
    // The exception reaches the caller, and the check below shows the state was still released.
    EXPECT_THROW(filter->put(&s), CannotEvaluateExpression);
    EXPECT_EQ(m.system->getPoolSize(), pooled + 1);
}

// One row of the reduction table: the level, the name of P's edge taken, and the expected mark.
struct StoreCase {
    int32_t level;
    const char* edge;
    int32_t mark;
};

class StoreFlag : public SuccessorModel, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(StoreFlag, FollowsTheReductionLevel) {
    finish();
    const StoreCase& k = GetParam();
    auto filter = make(SuccessorFilter::create(), k.level);
    Edge* edge = nullptr;
    for (Edge* e : {toC, toE, toCe, toN}) {
        if (m.names[e] == k.edge) edge = e;
    }
    ASSERT_NE(edge, nullptr);
    const Edge* t[] = {edge, nullptr};
    SymbolicState* state = m.initial();
    // Mark 7 on the source makes sure the expected 0 or 1 is set by the filter and is not carried
    // over from the source.
    state->mark = 7;
    Successor s(state, t);
    EXPECT_TRUE(filter->put(&s));
    ASSERT_EQ(recorder.entries.size(), 1u);
    EXPECT_EQ(recorder.entries[0].mark, k.mark);
}

// At level 0 every target is stored. Level 1 stores all but the committed c, which is not a loop
// entry. Level 2 stores only the loop entries e and ce. Level 3 stores neither of the two edges
// tested.
INSTANTIATE_TEST_SUITE_P(Levels, StoreFlag,
                         ::testing::Values(StoreCase{0, "toC", 1}, StoreCase{0, "toN", 1}, StoreCase{1, "toN", 1},
                                           StoreCase{1, "toE", 1}, StoreCase{1, "toC", 0}, StoreCase{1, "toCe", 1},
                                           StoreCase{2, "toN", 0}, StoreCase{2, "toC", 0}, StoreCase{2, "toE", 1},
                                           StoreCase{2, "toCe", 1}, StoreCase{3, "toE", 0}, StoreCase{3, "toN", 0}));

TEST_F(SuccessorModel, BlockingFilterAppliesTheAttachment) {
    finish();
    auto filter = make(BlockingSuccessorFilter::create());
    const Edge* t[] = {toN, nullptr};
    // The third argument adds a constraint, x <= 3, which the blocking filter intersects with the
    // zone.
    Successor restricted(m.unconstrained(), t, atMost(1, 3));
    EXPECT_TRUE(filter->put(&restricted));
    ASSERT_EQ(recorder.entries.size(), 1u);
    EXPECT_TRUE(holdsAt(recorder.entries[0].zone, 3));
    EXPECT_FALSE(holdsAt(recorder.entries[0].zone, 3.5));

    const size_t pooled = m.system->getPoolSize();
    // The initial state has v = 0, so the attachment v == 1 blocks the successor and its state
    // goes back to the pool.
    Successor blocked(m.initial(), t, ExpressionRef(new VarEquals(v, 1)));
    EXPECT_FALSE(filter->put(&blocked));
    EXPECT_EQ(recorder.entries.size(), 1u);
    EXPECT_EQ(m.system->getPoolSize(), pooled + 1);
    EXPECT_TRUE(filter->put(nullptr));
}

TEST_F(SuccessorModel, FilterByTransitionLetsOnlyTheExpectedOneThrough) {
    finish();
    // Not built through make, so no reduction level is sent.
    std::unique_ptr<FilterSuccessorByTransition> filter(FilterSuccessorByTransition::create());
    filter->connect(&recorder);
    EXPECT_TRUE(hasNoEdge(filter->getTransition()));
    Edge* expected[] = {out, in, nullptr};
    filter->setTransition(expected);
    // This change after setTransition does not affect the filter, because the filter kept its own
    // copy; the successor with out and in still passes below.
    expected[1] = toN;  // the filter kept a copy
    const Edge* same[] = {out, in, nullptr};
    const Edge* other[] = {out, nullptr};
    Successor a(m.initial(), same);
    EXPECT_TRUE(filter->put(&a));
    const size_t pooled = m.system->getPoolSize();
    Successor b(m.initial(), other);
    EXPECT_FALSE(filter->put(&b));
    EXPECT_EQ(m.system->getPoolSize(), pooled + 1);
    // Unlike SuccessorFilter, this filter returns false for the null end marker.
    EXPECT_FALSE(filter->put(nullptr));
    EXPECT_EQ(recorder.texts, std::vector<std::string>({"P! Q?"}));
}

}  // namespace
