// Fixtures of the passed/waiting list, extrapolation and whole-search tests.
//
// zoneOf builds one-clock federations (clock 1) from intervals; stateAt makes
// a state of a FilterModel with given locations, variable values and zone.
// ListHarness wires a passed/waiting list to a fresh store and a Recorder
// (filter_testing.h) that receives what the list passes on; next() takes the
// next waiting state out as the consumer of a search does (get, readState,
// release) and answers it as a state of its own, or null.
#pragma once

#include "filter_testing.h"

#include "explore/css_passed_waiting_list.h"
#include "explore/symbolic_css_state.h"

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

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

struct ListHarness {
    ListHarness(FilterModel& model, CSSPassedWaitingList* made, StateOrderKind order, bool compact = false)
        : m(model), list(made), store(createCSS(*model.system, compact)), out(model) {
        const int32_t kind = static_cast<int32_t>(order);
        pipeline::send<pipeline::keys::kStateOrder>(*list, &kind);
        pipeline::send<pipeline::keys::kColorStateSet>(*list, store.get());
        pipeline::send<pipeline::keys::kSystem>(*list, model.system.get());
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
    std::unique_ptr<CSSPassedWaitingList> list;
    base::ObjectRef<CSS> store;
    Recorder out;
};
