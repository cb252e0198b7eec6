// Fixtures of the successor-chain filter tests: hand-built Systems with
// channels and named edges (runtime/test_model.h builds the processes), and a
// recording sink at the end of a filter.
//
// FilterModel names every edge it makes; transitions are written as the
// names of their edges joined by spaces, the end-of-state marker as "|".
// Recorder keeps, for every successor it receives, that text, the state
// object, a copy of its zone and locations, its store flag and attachment;
// it counts null successors. It never releases a state while recording:
// releaseStates() gives back every distinct state it received except those
// the test says the producer keeps. Tests check the System's pool size to
// show that every state taken went back exactly once.
#pragma once

#include "runtime/test_model.h"

#include "pipeline/filter.h"
#include "pipeline/property_values.h"
#include "pipeline/sink.h"
#include "pipeline/successor.h"
#include "runtime/clock_expr.h"
#include "runtime/constraint.h"
#include "runtime/symbolic_state.h"

#include "dbm/fed.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

struct FilterModel : TestModel {
    // Channel number (from 1) of a new channel.
    int32_t channel(const std::string& name, bool broadcast = false, bool urgent = false) {
        return addChannel(urgent, broadcast, name);
    }

    Edge* named(Edge* e, const std::string& name) {
        names[e] = name;
        return e;
    }
    // An edge without synchronisation.
    Edge* internal(Process* p, const std::string& from, const std::string& to, const std::string& name) {
        return named(edge(p, from, to), name);
    }
    // An edge with the signed synchronisation value v (c sends on c, -c receives).
    Edge* sync(Process* p, const std::string& from, const std::string& to, int32_t v, const std::string& name) {
        Edge* e = named(edge(p, from, to), name);
        e->setSync(ExpressionRef(new SyncValue(v)), {v}, name);
        return e;
    }
    Edge* send(Process* p, const std::string& from, const std::string& to, int32_t c, const std::string& name) {
        return sync(p, from, to, c, name);
    }
    Edge* receive(Process* p, const std::string& from, const std::string& to, int32_t c, const std::string& name) {
        return sync(p, from, to, -c, name);
    }

    std::string text(Transition t) const {
        if (t == nullptr) return "null";
        if (*t == nullptr) return "|";
        std::string s;
        for (; *t != nullptr; ++t) {
            if (!s.empty()) s += ' ';
            auto it = names.find(*t);
            s += it != names.end() ? it->second : "?";
        }
        return s;
    }

    // The initial state (zone: the origin; use delayed() for all of time).
    SymbolicState* initial() { return system->makeInitialSymbolicState(); }
    // A state whose zone is every clock valuation (all clocks >= 0).
    SymbolicState* unconstrained() {
        SymbolicState* s = initial();
        s->zone.resetToUnconstrained();
        return s;
    }

    // A process of a dynamic template over the named locations (the first
    // initial), registered after the static ones; its edges are given with
    // finishDynamic.
    Process* addDynamicProcess(const std::string& name, const std::vector<std::string>& locations) {
        ProcessRef process(new Process(static_cast<int32_t>(locations.size()), name));
        const int32_t number = system->getProcessCount() + system->getDynamicProcessCount();
        for (size_t i = 0; i < locations.size(); ++i) {
            Location& l = system->getLocationTable().addLocation(number, static_cast<int32_t>(i), locations[i], false,
                                                                 false, true);
            process->setLocation(static_cast<int32_t>(i), &l);
            this->locations[name + "." + locations[i]] = &l;
        }
        process->setInitialLocation(process->getLocations()[0]);
        system->addProcess(process, true);
        edges.emplace_back();
        return process.get();
    }
    void finishDynamic(Process* process) {
        process->setEdges(edges[process->getNumber()]);
        process->finalise(*system, false, true);
    }

    std::map<const Edge*, std::string> names;
};

// The guard x_i - x_j <= or < c as a clock constraint expression.
inline ExpressionRef clockGuard(int32_t i, int32_t j, int32_t c, bool strict = false) {
    return clockBound(i, j, strict ? dbm::boundLt(c) : dbm::boundLe(c));
}
// Clock i >= c, as x_0 - x_i <= -c.
inline ExpressionRef atLeast(int32_t i, int32_t c) { return clockGuard(0, i, -c); }
// Clock i <= c.
inline ExpressionRef atMost(int32_t i, int32_t c) { return clockGuard(i, 0, c); }
// Clock i > c.
inline ExpressionRef above(int32_t i, int32_t c) { return clockGuard(0, i, -c, true); }

// The clock values the zone tests sample: k / 2 for k = 0 .. kHalfPoints - 1
// (0, 0.5, ..., 12).
inline constexpr int kHalfPoints = 25;

// Whether a one-clock zone (clock 1) contains the value v.
inline bool holdsAt(const dbm::fed_t& zone, double v) {
    std::vector<double> point(zone.getDimension(), 0.0);
    point[1] = v;
    return zone.containsRealPoint(point.data(), zone.getDimension());
}

class Recorder : public pipeline::Sink<Successor> {
public:
    struct Entry {
        std::string transition;
        SymbolicState* state = nullptr;
        dbm::fed_t zone;
        std::vector<Location*> locations;
        int32_t mark = 0;
        ExpressionRef attachment;
    };

    explicit Recorder(const FilterModel& model, bool answer = true) : model_(model), answer_(answer) {}
    ~Recorder() override { releaseStates(); }

    bool put(Successor* s) override {
        if (s == nullptr) {
            ++nulls;
            texts.push_back("null");
            return answer_;
        }
        Entry e;
        e.transition = model_.text(s->transition);
        e.state = s->state;
        if (s->state != nullptr) {
            e.zone = s->state->zone;
            for (int32_t p = 0; p < s->state->getSlotCount(); ++p) e.locations.push_back(s->state->getLocation(p));
            e.mark = s->state->mark;
            states_.insert(s->state);
        }
        e.attachment = s->attachment;
        texts.push_back(e.transition);
        entries.push_back(e);
        return answer_;
    }

    // The transitions received, in order (markers "|", null successors "null").
    std::vector<std::string> texts;
    std::vector<Entry> entries;
    int nulls = 0;

    // Releases every distinct state received but the kept one.
    void releaseStates(const SymbolicState* keep = nullptr) {
        for (SymbolicState* s : states_) {
            if (s != keep) s->release();
        }
        states_.clear();
    }
    // Forgets the states received (their producer released them).
    void forget() { states_.clear(); }
    size_t distinctStates() const { return states_.size(); }

private:
    const FilterModel& model_;
    bool answer_;
    std::set<SymbolicState*> states_;
};

// The transitions of the recorded successors whose zones hold the value t.
inline std::multiset<std::string> transitionsAt(const Recorder& recorder, double t) {
    std::multiset<std::string> at;
    for (const Recorder::Entry& e : recorder.entries) {
        if (holdsAt(e.zone, t)) at.insert(e.transition);
    }
    return at;
}

// Stands in for the copy filter between a transition filter and a successor
// filter: every successor of a batch gets a copy of the source state; at the
// end-of-state marker the source is released and a null successor ends the
// batch.
class CopyStage : public pipeline::AbstractFilter<Successor, Successor> {
public:
    bool put(Successor* s) override {
        if (hasNoEdge(s->transition)) {
            s->state->release();
            sink_->put(nullptr);
            return true;
        }
        Successor copy(s->state->copy(), s->transition, s->attachment);
        return sink_->put(&copy);
    }
};
