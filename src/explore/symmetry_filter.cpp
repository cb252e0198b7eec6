// Canonical representatives under scalar-set permutations (see symmetry_filter.h).
#include "explore/symmetry_filter.h"

#include "dbm/bound.h"
#include "pipeline/property_values.h"
#include "runtime/location.h"
#include "runtime/process.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"
#include "runtime/variable.h"

#include <numeric>

namespace {

// Three-way comparison: byValue(3, 7) is -1, byValue(7, 3) is 1, equal values give 0.
int32_t byValue(int32_t a, int32_t b) { return a < b ? -1 : a > b ? 1 : 0; }

// The value v after elements a and b changed places.
int32_t exchanged(int32_t v, int32_t a, int32_t b) { return v == a ? b : v == b ? a : v; }

}  // namespace

// Keys are compared as pointers, so only the shared key constants match.
void SymmetryFilter::setProperty(const char* key, void* value) {
    if (key == pipeline::keys::kScalarsetInfo) {
        const ScalarsetInfo* info = pipeline::read<pipeline::keys::kScalarsetInfo>(value);
        // A null info leaves no records, and canonicalise then changes nothing.
        records_ = info != nullptr ? info->records() : std::vector<Record>();
    } else if (key == pipeline::keys::kSystem) {
        system_ = pipeline::read<pipeline::keys::kSystem>(value);
    }
}

// Called only from initialise, after the check there, so a record with processes always has a
// System here.
bool SymmetryFilter::consistent(const Record& record) const {
    if (record.elements.empty()) return false;
    const ScalarsetInfo::Element& first = record.elements.front();
    // Without a System the clock count is 0, so any clock makes the record inconsistent.
    const int32_t clocks = system_ ? system_->getClockCount() : 0;
    for (const ScalarsetInfo::Element& e : record.elements) {
        if (e.processes.size() != first.processes.size() || e.variables.size() != first.variables.size() ||
            e.clocks.size() != first.clocks.size()) {
            return false;
        }
        for (int32_t c : e.clocks) {
            // Clock 0, the DBM reference clock, and indices at or past the clock count are
            // rejected, so compareClocks and exchangeClocks only see real clocks.
            if (c <= 0 || c >= clocks) return false;
        }
        for (size_t k = 0; k < e.processes.size(); ++k) {
            const int32_t p = e.processes[k];
            if (p < 0 || p >= system_->getProcessCount()) return false;
            // Processes paired by position must have equally many locations, because
            // exchangeElements moves a local index from one process to the other.
            const size_t count = system_->getProcess(p)->getLocations().size();
            if (count != system_->getProcess(first.processes[k])->getLocations().size()) return false;
        }
    }
    return true;
}

void SymmetryFilter::initialise() {
    // Each permutation starts as the identity, which canonicalise restores after every use.
    permutations_.assign(records_.size(), {});
    usable_.assign(records_.size(), 0);
    for (size_t r = 0; r < records_.size(); ++r) {
        bool needsSystem = false;
        for (const ScalarsetInfo::Element& e : records_[r].elements) {
            needsSystem = needsSystem || !e.processes.empty() || !e.clocks.empty();
        }
        if (needsSystem && !system_) throw Bug("SymmetryFilter: initialise without a System");
        permutations_[r].resize(records_[r].elements.size());
        std::iota(permutations_[r].begin(), permutations_[r].end(), 0);
        // A record with one element has nothing to exchange, so it is marked unusable as well.
        usable_[r] = records_[r].elements.size() > 1 && consistent(records_[r]) ? 1 : 0;
    }
}

int32_t SymmetryFilter::compareProcesses(const Record& record, int32_t a, int32_t b, SymbolicState& state) const {
    const std::vector<int32_t>& pa = record.elements[size_t(a)].processes;
    const std::vector<int32_t>& pb = record.elements[size_t(b)].processes;
    for (size_t k = 0; k < pa.size(); ++k) {
        // Processes are compared pairwise by position, by the local indices of their current
        // locations; the first pair that differs decides.
        const int32_t order = byValue(state.getLocation(pa[k])->getLocalIndex(),
                                      state.getLocation(pb[k])->getLocalIndex());
        if (order != 0) return order;
    }
    return 0;
}

// A's variables merged with the element-valued variables by increasing id: an
// element-valued variable met first decides when it names a or b; one of A's
// variables is compared with B's at the same position (B's value renamed when
// the variable is element-valued too). Element-valued variables left after
// A's are still consulted.
int32_t SymmetryFilter::compareVariables(const Record& record, int32_t a, int32_t b, SymbolicState& state) const {
    const auto& va = record.elements[size_t(a)].variables;
    const auto& vb = record.elements[size_t(b)].variables;
    const auto& valued = record.valued;
    size_t i = 0;
    size_t j = 0;
    while (i < va.size() || j < valued.size()) {
        if (j < valued.size() && (i == va.size() || valued[j]->getId() < va[i]->getId())) {
            const int32_t v = valued[j++]->getValue(state);
            if (v == a) return -1;
            if (v == b) return 1;
            continue;
        }
        const int32_t x = va[i]->getValue(state);
        int32_t y = vb[i]->getValue(state);
        // A's variable that is also element-valued holds an element number, so B's value is
        // renamed as it would read after the exchange: with a=0 and b=1, y=1 becomes 0, and it is
        // compared with x.
        if (j < valued.size() && valued[j]->getId() == va[i]->getId()) {
            y = exchanged(y, a, b);
            ++j;
        }
        ++i;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

int32_t SymmetryFilter::compareClocks(const Record& record, int32_t a, int32_t b, const SymbolicState& state) const {
    // Only the first zone is read; put leaves one zone per state before canonicalise runs.
    if (state.zone.isEmpty()) return 0;
    const dbm::zoneref_t& zone = state.zone.firstZone();
    const std::vector<int32_t>& ca = record.elements[size_t(a)].clocks;
    const std::vector<int32_t>& cb = record.elements[size_t(b)].clocks;
    for (size_t k = 0; k < ca.size(); ++k) {
        // A bound on ca - cb below (<=, 0) means ca is strictly less than cb in the whole zone, so
        // a comes first; the reverse bound gives +1; neither leaves the pair undecided.
        if (zone.at(uint32_t(ca[k]), uint32_t(cb[k])) < dbm::kLeZero) return -1;
        if (zone.at(uint32_t(cb[k]), uint32_t(ca[k])) < dbm::kLeZero) return 1;
    }
    return 0;
}

int32_t SymmetryFilter::compareElements(size_t r, int32_t a, int32_t b, SymbolicState& state) const {
    const Record& record = records_[r];
    // Processes decide first, then variables, then clocks; 0 from all three leaves the current
    // order of the pair.
    if (const int32_t order = compareProcesses(record, a, b, state); order != 0) return order;
    if (const int32_t order = compareVariables(record, a, b, state); order != 0) return order;
    return compareClocks(record, a, b, state);
}

void SymmetryFilter::exchangeElements(size_t r, int32_t a, int32_t b, SymbolicState& state) const {
    const Record& record = records_[r];
    // Renaming comes first: each element-valued variable naming a or b is switched to the other.
    for (const auto& v : record.valued) {
        const int32_t value = v->getValue(state);
        if (value == a || value == b) {
            if (!v->setValue(state, exchanged(value, a, b))) throw Bug("SymmetryFilter: element value refused");
        }
    }
    const ScalarsetInfo::Element& ea = record.elements[size_t(a)];
    const ScalarsetInfo::Element& eb = record.elements[size_t(b)];
    for (size_t k = 0; k < ea.processes.size(); ++k) {
        const int32_t pa = ea.processes[k];
        const int32_t pb = eb.processes[k];
        const int32_t la = state.getLocation(pa)->getLocalIndex();
        const int32_t lb = state.getLocation(pb)->getLocalIndex();
        // Each process takes the other's local index, looked up in its own location list, which
        // consistent made equally long.
        state.setLocation(pa, system_->getProcess(pa)->getLocations()[size_t(lb)]);
        state.setLocation(pb, system_->getProcess(pb)->getLocations()[size_t(la)]);
    }
    for (size_t k = 0; k < ea.variables.size(); ++k) {
        const int32_t x = ea.variables[k]->getValue(state);
        const int32_t y = eb.variables[k]->getValue(state);
        if (!ea.variables[k]->setValue(state, y) || !eb.variables[k]->setValue(state, x)) {
            throw Bug("SymmetryFilter: exchanged value refused");
        }
    }
    for (size_t k = 0; k < ea.clocks.size(); ++k) {
        // The clocks are swapped in every zone of the federation.
        state.zone.exchangeClocks(uint32_t(ea.clocks[k]), uint32_t(eb.clocks[k]));
    }
}

// The forward pass carries the greatest element to hi-1, so hi shrinks; the backward pass carries
// the least to lo-1, so lo grows. Only p changes, never the state.
void SymmetryFilter::sortPermutation(size_t r, SymbolicState& state) {
    std::vector<int32_t>& p = permutations_[r];
    size_t lo = 1;
    size_t hi = p.size();
    while (lo < hi) {
        bool swapped = false;
        for (size_t l = lo; l < hi; ++l) {
            if (compareElements(r, p[l - 1], p[l], state) > 0) {
                std::swap(p[l - 1], p[l]);
                swapped = true;
            }
        }
        --hi;
        // No swap in a forward pass means the range is sorted.
        if (!swapped) break;
        // Walks l from hi-1 down to lo; the test l + 1 > lo stops at l == lo without unsigned
        // wrap-around when lo is 1.
        for (size_t l = hi - 1; l + 1 > lo; --l) {
            if (compareElements(r, p[l - 1], p[l], state) > 0) std::swap(p[l - 1], p[l]);
        }
        ++lo;
    }
}

// p[i] names the element that belongs at position i. Example p = [2,0,1]: i=0 exchanges 2 and 0,
// and the later entry naming 0 now names 2, giving [0,2,1]; i=1 exchanges 2 and 1, giving [0,1,2];
// i=2 is in place. Two exchanges for three elements.
void SymmetryFilter::applyPermutation(size_t r, SymbolicState& state) {
    std::vector<int32_t>& p = permutations_[r];
    const int32_t n = int32_t(p.size());
    for (int32_t i = 0; i < n; ++i) {
        const int32_t from = p[size_t(i)];
        if (from == i) continue;
        exchangeElements(r, from, i, state);
        // After the exchange the old element i carries the name from, so the one later entry that
        // still names i is redirected.
        for (int32_t j = i + 1; j < n; ++j) {
            if (p[size_t(j)] == i) {
                p[size_t(j)] = from;
                break;
            }
        }
        p[size_t(i)] = i;
    }
}

// Records are canonicalised one after another, each on the state the previous one left.
void SymmetryFilter::canonicalise(SymbolicState& state) {
    for (size_t r = 0; r < records_.size(); ++r) {
        if (usable_[r] == 0) continue;
        sortPermutation(r, state);
        applyPermutation(r, state);
    }
}

// Each zone after the first goes downstream in a discrete clone carrying that zone alone; the
// state itself keeps only its first zone and goes last.
bool SymmetryFilter::put(Successor* successor) {
    SymbolicState& state = *successor->state;
    bool answer = false;
    try {
        if (state.zone.size() > 1) {
            // The loop reads the zones from this copy, and first stays valid after assignZone
            // replaces the state's federation.
            const dbm::fed_t all(state.zone);
            auto zone = all.begin();
            const dbm::zoneref_t first(*zone);
            for (++zone; zone != all.end(); ++zone) {
                SymbolicState* piece = state.cloneDiscrete();
                try {
                    piece->zone.assignZone(*zone);
                    canonicalise(*piece);
                } catch (...) {
                    piece->release();
                    throw;
                }
                Successor next(piece, successor->transition);
                // sink_->put is on the left of ||, so every clone is passed on whatever earlier
                // answers were.
                answer = sink_->put(&next) || answer;
            }
            // Only now does the state lose its other zones, after every clone has taken its own.
            state.zone.assignZone(first);
        }
        canonicalise(state);
    } catch (...) {
        // Any throw, including one from a downstream put of a clone, releases the state, which
        // then never goes downstream.
        state.release();
        throw;
    }
    // The state is passed last, and its answer is ORed with those of the clones.
    return sink_->put(successor) || answer;
}
