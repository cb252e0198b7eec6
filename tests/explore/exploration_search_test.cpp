// Whole symbolic searches: transition filter, lazy copy, successor filter,
// delay filter, extrapolation and a passed/waiting list, driven the way the
// reachability check drives them (get, read, explore, release). The states
// the list accepts are compared with an explicit enumeration of the discrete
// part of an untimed model and with the zone graph of a small timed model
// worked out by hand; two runs of one search visit the same states in the
// same order.
#include "search_testing.h"

#include "explore/ch_passed_waiting_list.h"
#include "explore/delay_filter.h"
#include "explore/extrapolation_filter.h"
#include "explore/lazy_copy_filter.h"
#include "explore/successor_filter.h"
#include "explore/transition_filter.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <tuple>

namespace {

// Records a text for every state the list accepts (locations, variables,
// zone) and releases the state.
class Visits : public pipeline::Sink<Successor> {
public:
    explicit Visits(std::vector<Variable*> variables) : variables_(std::move(variables)) {}
    bool put(Successor* s) override {
        std::string text;
        for (int32_t p = 0; p < s->state->getSlotCount(); ++p) text += s->state->getLocation(p)->getName() + " ";
        for (Variable* v : variables_) text += std::to_string(v->getValue(*s->state)) + " ";
        text += "[" + zoneText(*s->state) + "]";
        texts.push_back(text);
        s->state->release();
        return true;
    }
    std::vector<std::string> texts;

private:
    std::vector<Variable*> variables_;
};

struct SearchRun {
    SearchRun(FilterModel& m, CSSPassedWaitingList* made, StateOrderKind order, std::vector<Variable*> variables)
        : list(made), store(createCSS(*m.system, false)), visits(std::move(variables)) {
        const int32_t kind = static_cast<int32_t>(order);
        pipeline::send<pipeline::keys::kStateOrder>(*list, &kind);
        pipeline::send<pipeline::keys::kColorStateSet>(*list, store.get());
        for (pipeline::Connectable* c : std::initializer_list<pipeline::Connectable*>{
                 transitions.get(), copies.get(), successors.get(), delay.get(), extrapolation.get(), list.get()}) {
            pipeline::send<pipeline::keys::kSystem>(*c, m.system.get());
            c->initialise();
        }
        transitions->connect(copies.get());
        copies->connect(successors.get());
        successors->connect(delay.get());
        delay->connect(extrapolation.get());
        extrapolation->connect(list.get());
        list->connect(&visits);

        SymbolicState* initial = m.initial();
        initial->mark = 1;
        Successor start(initial, kEmptyTransition);
        delay->put(&start);
        SymbolicStateReference* reference = nullptr;
        while (list->get(reference)) {
            SymbolicState* s = m.system->takeState();
            reference->readState(*s);
            const bool drop = s->mark == 0;
            transitions->put(s);
            reference->release(drop);
        }
    }
    std::set<std::string> reached() const { return {visits.texts.begin(), visits.texts.end()}; }

    std::unique_ptr<TransitionFilter> transitions{TransitionFilter::create()};
    std::unique_ptr<LazyCopyFilter> copies{LazyCopyFilter::create()};
    std::unique_ptr<SuccessorFilter> successors{SuccessorFilter::create()};
    std::unique_ptr<DelayFilter> delay{DelayFilter::create()};
    std::unique_ptr<ExtrapolationFilter> extrapolation{ExtrapolationFilter::create()};
    std::unique_ptr<CSSPassedWaitingList> list;
    base::ObjectRef<CSS> store;
    Visits visits;
};

// Untimed: P a -v:=1-> b -v==1, v:=2-> c -go!, v:=0-> a; Q q0 -v==2, w:=1-> q1
// -go?, w:=0-> q0, and q0 -go?-> q0; R r0 -u:=1-> r1 -u==1, u:=2-> r0, r0 -u==2, u:=0-> r0.
struct UntimedModel : FilterModel {
    UntimedModel() {
        v = system->addStateVariable("v", 0, 3, 0, false);
        w = system->addStateVariable("w", 0, 1, 0, false);
        u = system->addStateVariable("u", 0, 2, 0, false);
        const int32_t go = channel("go");
        Process* p = addProcess("P", {"a", "b", "c"});
        Process* q = addProcess("Q", {"q0", "q1"});
        Process* r = addProcess("R", {"r0", "r1"});
        internal(p, "a", "b", "p1")->setUpdate(set(v, 1), "v = 1");
        Edge* p2 = internal(p, "b", "c", "p2");
        p2->setGuard(equals(v, 1), ExpressionRef(), "v == 1");
        p2->setUpdate(set(v, 2), "v = 2");
        send(p, "c", "a", go, "p3")->setUpdate(set(v, 0), "v = 0");
        Edge* q1 = internal(q, "q0", "q1", "q1");
        q1->setGuard(equals(v, 2), ExpressionRef(), "v == 2");
        q1->setUpdate(set(w, 1), "w = 1");
        receive(q, "q1", "q0", go, "q2")->setUpdate(set(w, 0), "w = 0");
        receive(q, "q0", "q0", go, "q3");
        internal(r, "r0", "r1", "r1")->setUpdate(set(u, 1), "u = 1");
        Edge* r2 = internal(r, "r1", "r0", "r2");
        r2->setGuard(equals(u, 1), ExpressionRef(), "u == 1");
        r2->setUpdate(set(u, 2), "u = 2");
        Edge* r3 = internal(r, "r0", "r0", "r3");
        r3->setGuard(equals(u, 2), ExpressionRef(), "u == 2");
        r3->setUpdate(set(u, 0), "u = 0");
        finish();
    }
    static ExpressionRef set(Variable* x, int32_t value) { return ExpressionRef(new SetVar(x, value)); }
    static ExpressionRef equals(Variable* x, int32_t value) { return ExpressionRef(new VarEquals(x, value)); }
    Variable* v;
    Variable* w;
    Variable* u;
};

// The same automata as plain rules over (p, q, r, v, w, u), enumerated breadth first.
std::set<std::string> untimedReference() {
    using D = std::tuple<int, int, int, int, int, int>;
    auto successors = [](const D& d) {
        auto [p, q, r, v, w, u] = d;
        std::vector<D> next;
        if (p == 0) next.emplace_back(1, q, r, 1, w, u);
        if (p == 1 && v == 1) next.emplace_back(2, q, r, 2, w, u);
        if (q == 0 && v == 2) next.emplace_back(p, 1, r, v, 1, u);
        if (p == 2 && q == 1) next.emplace_back(0, 0, r, 0, 0, u);
        if (p == 2 && q == 0) next.emplace_back(0, 0, r, 0, w, u);
        if (r == 0) next.emplace_back(p, q, 1, v, w, 1);
        if (r == 1 && u == 1) next.emplace_back(p, q, 0, v, w, 2);
        if (r == 0 && u == 2) next.emplace_back(p, q, 0, v, w, 0);
        return next;
    };
    std::set<D> seen{D{0, 0, 0, 0, 0, 0}};
    std::deque<D> queue{D{0, 0, 0, 0, 0, 0}};
    while (!queue.empty()) {
        for (const D& n : successors(queue.front())) {
            if (seen.insert(n).second) queue.push_back(n);
        }
        queue.pop_front();
    }
    const char* pNames[] = {"a", "b", "c"};
    const char* qNames[] = {"q0", "q1"};
    const char* rNames[] = {"r0", "r1"};
    std::set<std::string> texts;
    for (const auto& [p, q, r, v, w, u] : seen) {
        texts.insert(std::string(pNames[p]) + " " + qNames[q] + " " + rNames[r] + " " + std::to_string(v) + " " +
                     std::to_string(w) + " " + std::to_string(u) + " []");
    }
    return texts;
}

TEST(ExplorationSearch, UntimedModelReachesExactlyTheEnumeratedDiscreteStates) {
    const std::set<std::string> expected = untimedReference();
    ASSERT_EQ(expected.size(), 12u);
    for (StateOrderKind order : {StateOrderKind::Queue, StateOrderKind::Stack}) {
        UntimedModel m;
        SearchRun run(m, CSSPassedWaitingList::create(), order, {m.v, m.w, m.u});
        EXPECT_EQ(run.reached(), expected);
        EXPECT_EQ(run.visits.texts.size(), expected.size());  // each accepted once
        EXPECT_EQ(run.list->stateCount(), expected.size());
        EXPECT_EQ(run.list->size(), 0u);
    }
}

// P: A (x <= 4) -x >= 1, x := 0-> B (x <= 2) -x >= 2-> C -x >= 3, x := 0-> A.
// By hand: A [0,4]; B [0,2]; C x >= 2 (extrapolated by 4: unchanged); the way
// back gives A [0,4] again, which is covered.
struct TimedModel : FilterModel {
    TimedModel() {
        Variable* x = system->addClock("x", 0.0, false);
        Process* p = addProcess("P", {"A", "B", "C"});
        at("P.A")->setInvariant(atMost(1, 4), "x <= 4");
        at("P.B")->setInvariant(atMost(1, 2), "x <= 2");
        Edge* ab = internal(p, "A", "B", "ab");
        ab->setGuard(ExpressionRef(), atLeast(1, 1), "x >= 1");
        ab->setUpdate(ExpressionRef(new ClockAssign(x, 0)), "x = 0");
        internal(p, "B", "C", "bc")->setGuard(ExpressionRef(), atLeast(1, 2), "x >= 2");
        Edge* ca = internal(p, "C", "A", "ca");
        ca->setGuard(ExpressionRef(), atLeast(1, 3), "x >= 3");
        ca->setUpdate(ExpressionRef(new ClockAssign(x, 0)), "x = 0");
        finish();
    }
};

TEST(ExplorationSearch, TimedModelReachesTheHandComputedZoneGraph) {
    const std::set<std::string> expected = {"A [x<=4]", "B [x<=2]", "C [x>=2]"};
    for (bool hull : {false, true}) {
        TimedModel m;
        SearchRun run(m, hull ? CHPassedWaitingList::create() : CSSPassedWaitingList::create(), StateOrderKind::Queue,
                      {});
        EXPECT_EQ(run.reached(), expected) << hull;
        EXPECT_EQ(run.visits.texts.size(), 3u);
    }
}

TEST(ExplorationSearch, EveryRunVisitsTheSameStatesInTheSameOrder) {
    for (StateOrderKind order : {StateOrderKind::Queue, StateOrderKind::Stack}) {
        std::vector<std::string> first;
        for (int round = 0; round < 3; ++round) {
            UntimedModel m;
            SearchRun run(m, CSSPassedWaitingList::create(), order, {m.v, m.w, m.u});
            if (round == 0) {
                first = run.visits.texts;
            } else {
                EXPECT_EQ(run.visits.texts, first);
            }
        }
        TimedModel a;
        TimedModel b;
        EXPECT_EQ(SearchRun(a, CSSPassedWaitingList::create(), order, {}).visits.texts,
                  SearchRun(b, CSSPassedWaitingList::create(), order, {}).visits.texts);
    }
}

}  // namespace
