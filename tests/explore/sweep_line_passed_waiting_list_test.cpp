// Sweep-line passed/waiting lists: layers by progress vector, the front that
// deletes the ordinary states of the layers it leaves, persistent regress
// states explored in the next sweep, and whole searches that reach exactly
// the states of an explicit enumeration while storing fewer at a time than
// the ordinary list.
#include "search_testing.h"

#include "explore/progress_expression.h"
#include "explore/sweep_line_passed_waiting_list.h"
#include "runtime/runtime_errors.h"

#include <gtest/gtest.h>

namespace {

using SweepHarness = BasicListHarness<CSSSweepLinePassedWaitingList>;

// P counts n from 0 to kTop; Q toggles q0 <-> q1 at any time; optionally P
// falls back from kTop to n = 0 in location b, where it counts to 2 (a
// regress). Progress measure: n, guarded by "on" when given.
struct CounterModel : FilterModel {
    static constexpr int32_t kTop = 5;

    explicit CounterModel(bool regress, bool guarded = false) {
        n = system->addStateVariable("n", 0, kTop, 0, false);
        on = system->addStateVariable("on", 0, 1, 1, false);
        Process* p = addProcess("P", {"a", "b"});
        Process* q = addProcess("Q", {"q0", "q1"});
        Edge* count = internal(p, "a", "a", "count");
        count->setGuard(ExpressionRef(new Below(n, kTop)), ExpressionRef(), "n < top");
        count->setUpdate(ExpressionRef(new Increment(n)), "n++");
        if (regress) {
            Edge* fall = internal(p, "a", "b", "fall");
            fall->setGuard(ExpressionRef(new VarEquals(n, kTop)), ExpressionRef(), "n == top");
            fall->setUpdate(ExpressionRef(new SetVar(n, 0)), "n = 0");
            Edge* again = internal(p, "b", "b", "again");
            again->setGuard(ExpressionRef(new Below(n, 2)), ExpressionRef(), "n < 2");
            again->setUpdate(ExpressionRef(new Increment(n)), "n++");
        }
        internal(q, "q0", "q1", "up");
        internal(q, "q1", "q0", "down");
        finish();
        system->progressMeasures.push_back(ProgressMeasure{
            guarded ? ExpressionRef(new VarEquals(on, 1)) : ExpressionRef(), ExpressionRef(new ValueOf(n))});
    }
    SymbolicState* state(const std::string& p, const std::string& q, int32_t value, int32_t onValue = 1) {
        return stateAt(*this, {"P." + p, "Q." + q}, {{n, value}, {on, onValue}}, unconstrainedZone());
    }
    dbm::fed_t unconstrainedZone() {
        dbm::fed_t f(uint32_t(system->getClockCount()));
        f.resetToUnconstrained();
        return f;
    }
    Variable* n;
    Variable* on;
};

// The counter model as rules over (location, n, q), enumerated.
std::set<std::string> counterReference(bool regress) {
    using D = std::tuple<int, int, int>;
    std::set<D> seen{D{0, 0, 0}};
    std::deque<D> queue{D{0, 0, 0}};
    while (!queue.empty()) {
        const auto [p, n, q] = queue.front();
        queue.pop_front();
        std::vector<D> next{D{p, n, 1 - q}};
        if (p == 0 && n < CounterModel::kTop) next.emplace_back(0, n + 1, q);
        if (regress && p == 0 && n == CounterModel::kTop) next.emplace_back(1, 0, q);
        if (p == 1 && n < 2) next.emplace_back(1, n + 1, q);
        for (const D& d : next) {
            if (seen.insert(d).second) queue.push_back(d);
        }
    }
    std::set<std::string> texts;
    for (const auto& [p, n, q] : seen) {
        texts.insert(std::string(p == 0 ? "a" : "b") + " " + (q == 0 ? "q0" : "q1") + " " + std::to_string(n) + " []");
    }
    return texts;
}

uint32_t storedStates(PassedWaitingList& list) {
    if (auto* sweep = dynamic_cast<CSSSweepLinePassedWaitingList*>(&list)) return uint32_t(sweep->statistic(1));
    return list.stateCount();
}

TEST(SweepLine, DominatesAndDiffers) {
    struct Case {
        ProgressVector u, v;
        bool dominates, differs;
    };
    const Case cases[] = {
        {{}, {}, true, false},         {{1, 2}, {1, 2}, true, false},     {{2, 2}, {1, 2}, true, true},
        {{1, 2}, {2, 1}, false, true}, {{-1073741823}, {0}, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dominates(c.u, c.v), c.dominates);
        EXPECT_EQ(differs(c.u, c.v), c.differs);
    }
}

TEST(SweepLine, GuardedMeasureIsLeastWhenTheGuardFails) {
    CounterModel m(false, true);
    ExpressionRef e = progressExpressionOf(m.system->progressMeasures[0]);
    SymbolicState* s = m.state("a", "q0", 3, 0);
    EXPECT_EQ(e->evaluate(*s), ProgressExpression::kLeastProgress);
    m.on->setValue(*s, 1);
    EXPECT_EQ(e->evaluate(*s), 3);
    s->release();
    ProgressMeasure plain{ExpressionRef(), ExpressionRef(new ValueOf(m.n))};
    EXPECT_EQ(progressExpressionOf(plain).get(), plain.measure.get());
}

// The reached states equal the enumeration, with and without regress, in
// both orders and for both variants; at no time does the sweep store as many
// states as the ordinary list keeps in the end.
TEST(SweepLine, SearchReachesTheEnumeratedStatesAndStoresFewer) {
    for (bool regress : {false, true}) {
        const std::set<std::string> expected = counterReference(regress);
        for (StateOrderKind order : {StateOrderKind::Queue, StateOrderKind::Stack}) {
            for (bool hull : {false, true}) {
                CounterModel plainModel(regress);
                SearchRun plain(plainModel, CSSPassedWaitingList::create(), order, {plainModel.n}, {}, storedStates);
                CounterModel sweepModel(regress);
                PassedWaitingList* made = hull ? static_cast<PassedWaitingList*>(CHSweepLinePassedWaitingList::create())
                                               : CSSSweepLinePassedWaitingList::create();
                SearchRun sweep(sweepModel, made, order, {sweepModel.n}, {}, storedStates);
                const std::string label = std::to_string(regress) + std::to_string(int(order)) + std::to_string(hull);
                EXPECT_EQ(plain.reached(), expected) << label;
                EXPECT_EQ(sweep.reached(), expected) << label;
                EXPECT_EQ(plain.mostStored, expected.size()) << label;
                EXPECT_LT(sweep.mostStored, expected.size()) << label;
                RecordProperty("stored" + label,
                               std::to_string(sweep.mostStored) + "/" + std::to_string(expected.size()));
                EXPECT_EQ(sweep.list->size(), 0u) << label;
            }
        }
    }
}

// Without regress every state is reached once: the sweep explores no state
// twice.
TEST(SweepLine, MonotoneProgressExploresEachStateOnce) {
    CounterModel m(false);
    SearchRun run(m, CSSSweepLinePassedWaitingList::create(), StateOrderKind::Queue, {m.n});
    EXPECT_EQ(run.visits.texts.size(), counterReference(false).size());
    EXPECT_EQ(run.explored, counterReference(false).size());
}

// Layers are made in progress order; the front deletes the ordinary states of
// a layer when it leaves it and destroys the layer, but not the first one.
TEST(SweepLine, FrontDeletesOrdinaryStatesOfTheLayersItLeaves) {
    CounterModel m(false);
    SweepHarness h(m, CSSSweepLinePassedWaitingList::create(), StateOrderKind::Queue);
    ASSERT_EQ(h.list->layers().size(), 1u);
    EXPECT_TRUE(h.put(m.state("a", "q0", 0)));
    EXPECT_TRUE(h.put(m.state("a", "q0", 2)));
    EXPECT_TRUE(h.put(m.state("a", "q0", 1)));
    EXPECT_TRUE(h.put(m.state("a", "q1", 1)));
    std::vector<ProgressVector> vectors;
    for (const auto& layer : h.list->layers()) vectors.push_back(layer.vector);
    EXPECT_EQ(vectors, (std::vector<ProgressVector>{{-1073741823}, {0}, {1}, {2}}));
    EXPECT_EQ(h.list->statistic(1), 4);
    EXPECT_EQ(h.list->statistic(2), 4);
    std::vector<int32_t> seen;
    while (SymbolicState* s = h.next()) {
        seen.push_back(m.n->getValue(*s));
        s->release();
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 1, 2}));
    // Every layer but the first was left and destroyed with its states.
    EXPECT_EQ(h.list->layers().size(), 1u);
    EXPECT_EQ(h.list->statistic(1), 0);
    EXPECT_EQ(h.store->entryCount(), 0u);
    EXPECT_THROW(h.list->statistic(3), Bug);
}

// A state behind the front is persistent: it survives the front, is explored
// in the next sweep, and covers an equal state that arrives later.
TEST(SweepLine, RegressStateIsPersistentAndExploredInTheNextSweep) {
    CounterModel m(true);
    SweepHarness h(m, CSSSweepLinePassedWaitingList::create(), StateOrderKind::Queue);
    EXPECT_TRUE(h.put(m.state("a", "q0", 3)));
    SymbolicState* s = h.next();
    ASSERT_NE(s, nullptr);
    s->release();
    // The front is at layer 3; n = 1 is a regress.
    EXPECT_TRUE(h.put(m.state("b", "q0", 1)));
    const auto& layers = h.list->layers();
    auto regress = std::next(layers.begin());
    ASSERT_EQ(regress->vector, ProgressVector{1});
    EXPECT_EQ(h.store->listCount(regress->persistentId), 1);
    SymbolicState* again = h.next();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(m.n->getValue(*again), 1);
    EXPECT_EQ(again->getLocation(0), m.at("P.b"));
    again->release();
    EXPECT_EQ(h.next(), nullptr);
    // The persistent state is still stored and refuses an equal one.
    EXPECT_EQ(h.store->listCount(regress->persistentId), 1);
    SymbolicState* equal = m.state("b", "q0", 1);
    const size_t pooled = m.system->getPoolSize();
    EXPECT_FALSE(h.put(equal));
    EXPECT_EQ(m.system->getPoolSize(), pooled + 1);
}

TEST(SweepLine, IncomparableVectorsGetTwoLayersAndMinimalStatesTheFirst) {
    FilterModel m;
    Variable* x = m.system->addStateVariable("x", 0, 9, 0, false);
    Variable* y = m.system->addStateVariable("y", 0, 9, 0, false);
    Variable* on = m.system->addStateVariable("on", 0, 1, 0, false);
    m.addProcess("P", {"a"});
    m.finish();
    m.system->progressMeasures.push_back({ExpressionRef(new VarEquals(on, 1)), ExpressionRef(new ValueOf(x))});
    m.system->progressMeasures.push_back({ExpressionRef(new VarEquals(on, 1)), ExpressionRef(new ValueOf(y))});
    SweepHarness h(m, CSSSweepLinePassedWaitingList::create(), StateOrderKind::Stack);
    dbm::fed_t all(uint32_t(m.system->getClockCount()));
    all.resetToUnconstrained();
    auto state = [&](int32_t xv, int32_t yv, int32_t onv) {
        return stateAt(m, {"P.a"}, {{x, xv}, {y, yv}, {on, onv}}, all);
    };
    EXPECT_TRUE(h.put(state(5, 5, 0)));  // guards fail: the first layer
    EXPECT_EQ(h.list->layers().size(), 1u);
    EXPECT_TRUE(h.put(state(1, 2, 1)));
    EXPECT_TRUE(h.put(state(2, 1, 1)));
    EXPECT_EQ(h.list->layers().size(), 3u);
    EXPECT_EQ(h.list->size(), 3u);
    m.system->drainFreeStatePool();
}

TEST(SweepLine, CostBoundRefusesAndReleases) {
    CounterModel m(false);
    static Variable* counter = nullptr;
    counter = m.n;
    const pipeline::StateFunction cost = [](SymbolicState* s) { return counter->getValue(*s); };
    SweepHarness h(m, CSSSweepLinePassedWaitingList::create(), StateOrderKind::Queue);
    pipeline::send<pipeline::keys::kPruning>(*h.list, cost);
    const int32_t bound = 2;
    pipeline::send<pipeline::keys::kMinCost>(*h.list, &bound);
    SymbolicState* s = m.state("a", "q0", 2);
    const size_t pooled = m.system->getPoolSize();
    EXPECT_FALSE(h.put(s));
    EXPECT_EQ(m.system->getPoolSize(), pooled + 1);
    EXPECT_TRUE(h.put(m.state("a", "q0", 1)));
    h.list->clearStates();  // switches the bound off again
    EXPECT_TRUE(h.put(m.state("a", "q0", 2)));
}

TEST(SweepLine, UseWithoutInitialiseIsABug) {
    CounterModel m(false);
    std::unique_ptr<CSSSweepLinePassedWaitingList> list(CSSSweepLinePassedWaitingList::create());
    SymbolicStateReference* reference = nullptr;
    EXPECT_THROW(list->get(reference), Bug);
}

}  // namespace
