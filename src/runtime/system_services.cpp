// The services a built System offers to states and engines: initial states,
// invariant checks, the updates of a step, the backward replay of a step on a
// zone and the clocks stopped by the current locations.
#include "runtime/system.h"

#include "runtime/clock_variable.h"
#include "runtime/concrete_state.h"
#include "runtime/fp_variable.h"
#include "runtime/location.h"
#include "runtime/modest_state.h"
#include "runtime/runtime_errors.h"
#include "runtime/step_back_recorder.h"
#include "runtime/symbolic_state.h"

#include "base/exceptions.h"
#include "dbm/fed.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Word buffer on the stack for the usual sizes, on the heap beyond.
class WordBuffer {
public:
    explicit WordBuffer(int32_t words) {
        if (words > kLocal) {
            heap_.assign(static_cast<size_t>(words), 0);
            data_ = heap_.data();
        }
    }
    int32_t* data() { return data_; }

private:
    static constexpr int32_t kLocal = 256;
    int32_t local_[kLocal];
    std::vector<int32_t> heap_;
    int32_t* data_ = local_;
};

void setBit(uint32_t* bits, int32_t c) { bits[c >> 5] |= 1u << (c & 31); }
// The rate as the message shows it; values beyond int (and NaN) show as INT_MIN.
int rateAsInt(double rate) { return rate > -2147483649.0 && rate < 2147483648.0 ? static_cast<int>(rate) : INT32_MIN; }

bool testBit(const uint32_t* bits, int32_t c) { return ((bits[c >> 5] >> (c & 31)) & 1u) != 0; }

}  // namespace

void System::evaluate(Expression* expression, PublicState& state) const {
    if (expression != nullptr) expression->evaluate(state);
}

SymbolicState* System::makeInitialSymbolicState(const uint8_t* mask) {
    SymbolicState* state = takeState();
    try {
        ExtensibleIntArray& vars = state->getVariableArray();
        std::fill(vars.data, vars.data + vars.fixed, 0);
        ExtensibleIntArray& meta = state->getMetaArray();
        std::fill(meta.data, meta.data + meta.fixed, 0);
        for (int32_t p = 0; p < getProcessCount(); ++p) state->setLocation(p, processes_[p]->getInitialLocation());
        state->zone.clearToDimension(static_cast<uint32_t>(getClockCount()));
        state->zone.resetToOrigin();
        state->mark = 0;
        state->tag = -1;
        for (int32_t id : initialisation_) {
            Variable* v = getVariable(id);
            v->setValue(*state, v->getInitialValue());
        }
        if (checkInvariants(*state, mask)) return state;
    } catch (...) {
        state->release();
        throw;
    }
    state->release();
    throw InitialStateUndefinedException();
}

ConcreteState* System::makeInitialConcreteState() {
    auto state = std::make_unique<ConcreteState>(this);
    for (int32_t id : initialisation_) {
        Variable* v = getVariable(id);
        v->setValue(*state, v->getInitialValue());
    }
    for (int32_t id : floatIds_) {
        auto* v = static_cast<FPVariable*>(getVariable(id));
        v->setDoubleValue(*state, v->getInitialDoubleValue());
    }
    for (int32_t id : clocks_) {
        auto* clock = static_cast<ClockVariable*>(getVariable(id));
        clock->setDoubleValue(*state, clock->getInitialDoubleValue());
    }
    for (int32_t p = 0; p < getProcessCount(); ++p) state->setLocation(p, processes_[p]->getInitialLocation());
    if (!checkInvariants(*state, nullptr)) throw InitialStateUndefinedException();
    return state.release();
}

// The mask selects static processes; the slots of spawned processes follow
// them and always count (no mask can name a process spawned after it was made).
bool System::checkInvariants(PublicState& state, const uint8_t* mask) {
    const int32_t slots = getProcessCount() + state.getSpawnedCount();
    for (int32_t p = 0; p < slots; ++p) {
        if (mask != nullptr && p < getProcessCount() && mask[p] == 0) continue;
        Location* location = state.getLocation(p);
        if (location == nullptr) continue;
        Expression* invariant = location->getInvariant();
        if (invariant != nullptr && invariant->evaluate(state) == 0) return false;
    }
    return true;
}

void System::applyUpdates(PublicState& state, Edge* const* transition) {
    if (!flags.modest) {
        evaluate(globalUpdate_.get(), state);
        for (Edge* const* e = transition; *e != nullptr; ++e) evaluate((*e)->getUpdate(), state);
        evaluate(stepUpdate_.get(), state);
        return;
    }
    // Every discrete state of this System has at least the static and dynamic
    // words; the scratch copy covers both, so no update writes past it.
    const int32_t words = stateWords_ + dynamicStateWords_;
    if (!scratch_ || scratchWords_ < words) {
        scratch_.reset(new int32_t[static_cast<size_t>(std::max(words, 1))]);
        scratchWords_ = words;
    }
    ModestState decorated(&state, scratch_.get(), words);
    evaluate(globalUpdate_.get(), decorated);
    for (Edge* const* e = transition; *e != nullptr; ++e) evaluate((*e)->getUpdate(), decorated);
    evaluate(stepUpdate_.get(), decorated);
    decorated.commit();
}

// Records the step on the source, then undoes the recorded resets and copies
// on the zone from the last to the first and imposes the recorded constraints.
void System::computeResets(PublicState& source, Edge* const* transition, dbm::fed_t& zone, Expression* extra,
                           int32_t group, const uint8_t* mask) {
    // Room for the dynamic words too: an update of a spawned process's variable
    // writes there (the decorator copies only the static words).
    WordBuffer variables(stateWords_ + dynamicStateWords_);
    WordBuffer meta(metaWords_);
    StepBackRecorder recorder(&source, variables.data(), meta.data());
    for (int32_t p = 0; p < getProcessCount(); ++p) {
        Location* location = source.getLocation(p);
        if (location == nullptr || location->getInvariant() == nullptr) continue;
        if (mask != nullptr ? mask[p] == 0 : (group >= 0 && processes_[p]->group != group)) continue;
        location->getInvariant()->evaluate(recorder);
    }
    evaluate(extra, recorder);
    for (Edge* const* e = transition; *e != nullptr; ++e) (*e)->isEnabled(recorder);
    applyUpdates(recorder, transition);

    const std::vector<RecordedReset>& resets = recorder.getResets();
    for (auto r = resets.rbegin(); r != resets.rend(); ++r) {
        const auto x = static_cast<uint32_t>(r->clock);
        if (r->source < 0) {
            zone.restrictClockValue(x, r->value);
        } else {
            const auto y = static_cast<uint32_t>(r->source);
            const dbm::DiffConstraint equal[2] = {{x, y, dbm::kLeZero}, {y, x, dbm::kLeZero}};
            zone.restrictAll(equal, 2);
        }
        zone.releaseClock(x);
    }
    const std::vector<dbm::DiffConstraint>& constraints = recorder.getConstraints();
    if (!constraints.empty()) zone.restrictAll(constraints.data(), static_cast<uint32_t>(constraints.size()));
}

bool System::getStoppedClocks(PublicState& state, uint32_t* bits) {
    const auto words = static_cast<size_t>(getClockWords());
    uint32_t* stopped = bits;
    uint32_t* rated = bits + words;
    bool cleared = false;
    bool any = false;
    for (int32_t p = 0; p < getProcessCount(); ++p) {
        Location* location = state.getLocation(p);
        if (location == nullptr) continue;
        for (const ClockRate& entry : location->getClockRates()) {
            const int32_t c = entry.clock->evaluate(state);
            if (c < 0 || c >= getClockCount()) throw Bug("Clock rate of a clock that is not an ordinary clock");
            Variable* clock = getClockVariable(c);
            if (clock->isHybrid()) continue;
            state.doubleRet = 0.0;
            entry.rate->evaluate(state);
            const double rate = state.doubleRet;
            if (!cleared) {
                std::fill(bits, bits + 2 * words, 0u);
                cleared = true;
            }
            const std::string& process = processes_[p]->getName();
            if (rate != 0.0 && rate != 1.0) {
                throw RuntimeException("[%s.%s:%s] Clock rate(%d) must be 0 or 1.", process.c_str(),
                                       location->getName().c_str(), clock->getName().c_str(), rateAsInt(rate));
            }
            if (rate == 0.0) {
                setBit(stopped, c);
                setBit(rated, c);
                any = true;
            } else if (testBit(stopped, c) && testBit(rated, c)) {
                throw RuntimeException("[%s.%s] Conflicting %s'==1", process.c_str(), location->getName().c_str(),
                                       clock->getName().c_str());
            } else {
                setBit(rated, c);
            }
        }
    }
    return any;
}
