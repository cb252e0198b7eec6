// Fixtures of the passed/waiting list, extrapolation and whole-search tests.
//
// zoneOf builds one-clock federations (clock 1) from intervals; stateAt makes
// a state of a FilterModel with given locations, variable values and zone.
// ListHarness wires a passed/waiting list to a fresh store and a Recorder
// (filter_testing.h) that receives what the list passes on; next() takes the
// next waiting state out as the consumer of a search does (get, readState,
// release) and answers it as a state of its own, or null. BasicListHarness is
// the same for any list class.
// UntimedModel (with its explicit enumeration untimedReference) and
// TimedModel (zone graph by hand: A [x<=4], B [x<=2], C [x>=2]) are the
// models of the whole-search tests. ListModel (P: A, B; clock x; variable v)
// is the one-process model of the list tests.
// SearchRun drives a whole search (transition filter, lazy copy, successor
// filter, delay, extrapolation, a passed/waiting list) the way the
// reachability check does, and Visits records a text for every state the list
// accepts (locations, the given variables, zone).
#pragma once

#include "filter_testing.h"

#include "explore/css_passed_waiting_list.h"
#include "explore/delay_filter.h"
#include "explore/extrapolation_filter.h"
#include "explore/lazy_copy_filter.h"
#include "explore/lu_local_extrapolation_filter.h"
#include "explore/successor_filter.h"
#include "explore/symbolic_css_state.h"
#include "explore/transition_filter.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

// The value of a variable (a progress measure or a cost).
class ValueOf : public TrivialExpression {
public:
    explicit ValueOf(Variable* v) : v_(v) {
        trivial = true;
        reads.insert(v->getId());
    }
    void accept(ExpressionVisitor&) override {}
    int32_t evaluate(PublicState& state) override { return v_->getValue(state); }

private:
    Variable* v_;
};

// v := v + 1
class Increment : public TrivialExpression {
public:
    explicit Increment(Variable* v) : v_(v) {
        trivial = true;
        reads.insert(v->getId());
        writes.insert(v->getId());
    }
    void accept(ExpressionVisitor&) override {}
    int32_t evaluate(PublicState& state) override {
        v_->setValue(state, v_->getValue(state) + 1);
        return 1;
    }

private:
    Variable* v_;
};

// v < bound
class Below : public TrivialExpression {
public:
    Below(Variable* v, int32_t bound) : v_(v), bound_(bound) {
        trivial = true;
        reads.insert(v->getId());
    }
    void accept(ExpressionVisitor&) override {}
    int32_t evaluate(PublicState& state) override { return v_->getValue(state) < bound_ ? 1 : 0; }

private:
    Variable* v_;
    int32_t bound_;
};

// lo <= x <= hi (hi < 0: no upper bound), over clock 1 of a dimension-n zone.
inline dbm::fed_t intervalOf(uint32_t n, int32_t lo, int32_t hi) {
    dbm::fed_t f(n);
    f.resetToUnconstrained();
    if (lo > 0) f.restrictBound(0, 1, dbm::boundLe(-lo));
    if (hi >= 0) f.restrictBound(1, 0, dbm::boundLe(hi));
    return f;
}

// The union of intervals of clock 1, the first one first in the list.
inline dbm::fed_t zoneOf(uint32_t n, std::vector<std::pair<int32_t, int32_t>> intervals) {
    dbm::fed_t f(n);
    for (auto it = intervals.rbegin(); it != intervals.rend(); ++it) f.addAll(intervalOf(n, it->first, it->second));
    return f;
}

inline std::string zoneText(const SymbolicState& s) {
    std::ostringstream out;
    s.printConstraints(out);
    return out.str();
}

// A state with the named locations (one per process, in process order), the
// variables set to the values and the zone given.
inline SymbolicState* stateAt(FilterModel& m, const std::vector<std::string>& locations,
                              const std::vector<std::pair<Variable*, int32_t>>& values, const dbm::fed_t& zone) {
    SymbolicState* s = m.initial();
    for (size_t p = 0; p < locations.size(); ++p) s->setLocation(static_cast<int32_t>(p), m.at(locations[p]));
    for (const auto& [v, value] : values) v->setValue(*s, value);
    s->zone = zone;
    return s;
}

template <typename List>
struct BasicListHarness {
    // configure gets the list after the order, the store and the system and
    // before initialise.
    BasicListHarness(FilterModel& model, List* made, StateOrderKind order, bool compact = false,
                     const std::function<void(List&)>& configure = {})
        : m(model), list(made), store(createCSS(*model.system, compact)), out(model) {
        const int32_t kind = static_cast<int32_t>(order);
        pipeline::send<pipeline::keys::kStateOrder>(*list, &kind);
        pipeline::send<pipeline::keys::kColorStateSet>(*list, store.get());
        pipeline::send<pipeline::keys::kSystem>(*list, model.system.get());
        if (configure) configure(*list);
        list->initialise();
        list->connect(&out);
    }

    bool put(SymbolicState* s) {
        Successor successor(s, kEmptyTransition);
        return list->put(&successor);
    }
    // The next waiting state (the caller releases it), or null.
    SymbolicState* next(bool drop = false) {
        SymbolicStateReference* reference = nullptr;
        if (!list->get(reference)) return nullptr;
        SymbolicState* s = m.system->takeState();
        reference->readState(*s);
        reference->release(drop);
        return s;
    }
    // Zone texts of every waiting state, taken out in order (released as passed).
    std::vector<std::string> drain() {
        std::vector<std::string> zones;
        while (SymbolicState* s = next()) {
            zones.push_back(zoneText(*s));
            s->release();
        }
        return zones;
    }

    FilterModel& m;
    std::unique_ptr<List> list;
    base::ObjectRef<CSS> store;
    Recorder out;
};
using ListHarness = BasicListHarness<CSSPassedWaitingList>;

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

// The extrapolation of a search: by the model's maximal constants (with the
// reduction of inactive clocks), or by lower and upper constants per
// location, which the model checker picks for plain reachability.
enum class Extrapolation { Global, LowerUpper };

inline pipeline::AbstractFilter<Successor, Successor>* makeExtrapolation(Extrapolation kind) {
    if (kind == Extrapolation::Global) return ExtrapolationFilter::create();
    return LULocalExtrapolationFilter::create();
}

// The stages of a whole search: transition, lazy copy, successor, delay,
// extrapolation and a passed/waiting list over its own store, wired into a
// sink; the initial state enters through the delay filter.
struct SearchChain {
    // The list gets the order and the store; configure (when given) sees it
    // before the system and initialise.
    SearchChain(System& system, PassedWaitingList* made, StateOrderKind order, bool compact,
                const std::function<void(PassedWaitingList&)>& configure = {},
                Extrapolation extrapolationKind = Extrapolation::Global)
        : extrapolation(makeExtrapolation(extrapolationKind)), list(made), store(createCSS(system, compact)) {
        const int32_t kind = static_cast<int32_t>(order);
        pipeline::send<pipeline::keys::kStateOrder>(*list, &kind);
        pipeline::send<pipeline::keys::kColorStateSet>(*list, store.get());
        if (configure) configure(*list);
        for (pipeline::Connectable* c : std::initializer_list<pipeline::Connectable*>{
                 transitions.get(), copies.get(), successors.get(), delay.get(), extrapolation.get(), list.get()}) {
            pipeline::send<pipeline::keys::kSystem>(*c, &system);
            c->initialise();
        }
        transitions->connect(copies.get());
        copies->connect(successors.get());
        successors->connect(delay.get());
        delay->connect(extrapolation.get());
        extrapolation->connect(list.get());
    }

    // Explores from initial until the list is empty; afterEach runs after
    // every explored state.
    void explore(System& system, SymbolicState* initial, pipeline::Sink<Successor>& accepted,
                 const std::function<void()>& afterEach = {}) {
        list->connect(&accepted);
        initial->mark = 1;
        Successor start(initial, kEmptyTransition);
        delay->put(&start);
        SymbolicStateReference* reference = nullptr;
        while (list->get(reference)) {
            SymbolicState* s = system.takeState();
            reference->readState(*s);
            const bool drop = s->mark == 0;
            transitions->put(s);
            reference->release(drop);
            if (afterEach) afterEach();
        }
    }

    std::unique_ptr<TransitionFilter> transitions{TransitionFilter::create()};
    std::unique_ptr<LazyCopyFilter> copies{LazyCopyFilter::create()};
    std::unique_ptr<SuccessorFilter> successors{SuccessorFilter::create()};
    std::unique_ptr<DelayFilter> delay{DelayFilter::create()};
    std::unique_ptr<pipeline::AbstractFilter<Successor, Successor>> extrapolation;
    std::unique_ptr<PassedWaitingList> list;
    base::ObjectRef<CSS> store;
};

struct SearchRun : SearchChain {
    // configure gets the list after the order and the store and before the
    // system and initialise. The most waiting states seen (size after each
    // get) and the most stored ones (stored(list), when given) are noted.
    SearchRun(FilterModel& m, PassedWaitingList* made, StateOrderKind order, std::vector<Variable*> variables,
              const std::function<void(PassedWaitingList&)>& configure = {},
              const std::function<uint32_t(PassedWaitingList&)>& stored = {})
        : SearchChain(*m.system, made, order, false, configure), visits(std::move(variables)) {
        explore(*m.system, m.initial(), visits, [&] {
            ++explored;
            if (stored) mostStored = std::max(mostStored, stored(*list));
        });
    }
    std::set<std::string> reached() const { return {visits.texts.begin(), visits.texts.end()}; }

    Visits visits;
    size_t explored = 0;
    uint32_t mostStored = 0;
};

// P: A, B; clock x; variable v in 0..100.
struct ListModel : FilterModel {
    ListModel() {
        system->addClock("x", 0.0, false);
        v = system->addStateVariable("v", 0, 100, 0, false);
        addProcess("P", {"A", "B"});
        finish();
    }
    SymbolicState* at(const std::string& location, const dbm::fed_t& zone, int32_t value = 0) {
        return stateAt(*this, {"P." + location}, {{v, value}}, zone);
    }
    dbm::fed_t zone(std::vector<std::pair<int32_t, int32_t>> intervals) { return zoneOf(2, std::move(intervals)); }
    Variable* v;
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
inline std::set<std::string> untimedReference() {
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
