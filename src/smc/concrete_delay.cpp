#include "smc/concrete_delay.h"

#include "base/exceptions.h"
#include "pipeline/property_values.h"
#include "runtime/channel_table.h"
#include "runtime/concrete_state.h"
#include "runtime/edge.h"
#include "runtime/location.h"
#include "runtime/process.h"
#include "runtime/runtime_errors.h"
#include "runtime/system.h"
#include "smc/bound_clock.h"
#include "smc/cs_decorator.h"
#include "smc/watch_decorator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

namespace smc {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

bool isUrgentChannel(int32_t channel) {
    return channel > 0 && channel <= getChannelCount() && getChannel(channel).urgent;
}

const std::vector<EdgeRef>& outgoingEdges(PublicState& state, const Location& location) {
    return state.getSystem()->getProcess(location.getProcessIndex())->getOutgoing(location.getLocalIndex());
}

double doubleValue(Expression& expression, PublicState& state) {
    state.doubleRet = 0.0;
    state.beginEvaluation();
    expression.evaluate(state);
    state.endEvaluation();
    return state.doubleRet;
}

}  // namespace

ConcreteDelay::ConcreteDelay(bool watchExpression) : watchExpression_(watchExpression) {}

void ConcreteDelay::setProperty(const char* key, void* value) {
    namespace keys = pipeline::keys;
    if (key == keys::kSystem) {
        system_ = pipeline::read<keys::kSystem>(value);
        if (system_ != nullptr) {
            delayValid_.reserve(static_cast<size_t>(system_->getProcessCount()));
            sampledDelay_.reserve(static_cast<size_t>(system_->getProcessCount()));
        }
        reset();
    } else if (key == keys::kFeedback) {
        message_ = pipeline::read<keys::kFeedback>(value);
    } else if (key == keys::kExpression) {
        expression_ = pipeline::read<keys::kExpression>(value);
        expressionInWindow_ = expression_ && WatchDecorator::windowBounds(*expression_);
        watchExpression_ = true;
    } else if (key == keys::kSmcCover) {
        cover_ = pipeline::read<keys::kSmcCover>(value);
    } else if (key == keys::kSmcStopCondition) {
        stopCondition_ = pipeline::read<keys::kSmcStopCondition>(value);
        hasStopCondition_ = static_cast<bool>(stopCondition_);
        stopConditionInWindow_ = hasStopCondition_ && WatchDecorator::windowBounds(*stopCondition_);
    } else if (key == keys::kSmcDelayVariable) {
        delayVariable_ = static_cast<double*>(pipeline::read<keys::kSmcDelayVariable>(value));
    } else if (key == keys::kDeltaTime) {
        deltaTime_ = pipeline::read<keys::kDeltaTime>(value);
    }
}

void ConcreteDelay::reset() { std::fill(delayValid_.begin(), delayValid_.end(), false); }

void ConcreteDelay::resizeCaches(int32_t slots) {
    delayValid_.resize(static_cast<size_t>(slots), false);
    sampledDelay_.resize(static_cast<size_t>(slots), 0.0);
}

void ConcreteDelay::computeRates(ConcreteState& state, double* rates, bool& stepping) {
    const int32_t clocks = state.getClockValues().totalCount;
    std::fill(rates, rates + clocks, 1.0);
    for (int32_t p = 0; p < state.getSlotCount(); ++p) {
        Location* location = state.getLocation(p);
        if (location == nullptr) continue;
        stepping = stepping || location->hasDoubleGuard();
        for (const ClockRate& entry : location->getClockRates()) {
            const int32_t c = entry.clock->evaluate(state);
            if (c < 0 || c >= clocks) throw Bug("Clock rate names no clock of the state");
            rates[c] = doubleValue(*entry.rate, state);
            stepping = stepping || entry.floating != 0;
        }
    }
}

// Pre: state is the run's current state, satisfying its invariants.
// Post: the state is delayed in place and handed on (to the next sink, or to
// the query sink when a watch fired), or a report was made and false answered.
bool ConcreteDelay::put(ConcreteState* state) {
    if (system_ == nullptr) system_ = state->getSystem();
    const std::unique_ptr<ConcreteState> before(new ConcreteState(*state));
    ConcreteSuccessor successor{state, -1, false, before.get()};
    const bool committed = state->hasCommittedLocation();
    const bool resample = system_->flags.resample;
    bool stepping = system_->flags.floatingInvariant || system_->flags.observedTimeStepping;
    rates_.resize(static_cast<size_t>(state->getClockValues().totalCount));
    computeRates(*state, rates_.data(), stepping);
    const int32_t slots = state->getSlotCount();
    resizeCaches(slots);
    double minDelay = kInfinity;
    if (stepping) {
        if (!resample) reset();
        minDelay = deltaTime_;
    }
    candidates_.clear();
    ties_.clear();
    bool immediate = false;
    double invariantBound = kInfinity;
    int32_t bounding = -1;  // the process whose invariant gives invariantBound
    Blocked blocked;
    auto actAtOnce = [&](int32_t p) {
        if (!immediate) candidates_.clear();
        immediate = true;
        candidates_.push_back(p);
    };
    for (int32_t p = 0; p < slots; ++p) {
        Location* location = state->getLocation(p);
        if (location == nullptr) continue;
        if (committed) {
            if (!immediate) candidates_.clear();
            if (location->isCommitted() && hasEnabledEdge(*state, p)) candidates_.push_back(p);
            immediate = true;
            continue;
        }
        if (location->isUrgent() || hasEnabledUrgentBroadcast(*state, p)) {
            actAtOnce(p);
            continue;
        }
        CSDecorator window(state, rates_.data());
        Expression* invariant = location->getInvariant();
        if (invariant != nullptr && invariant->evaluate(window) == 0) throw Bug("State does not satisfy invariant");
        if (window.atBound || window.upper <= CSDecorator::kAtBound) {
            // Time cannot pass for the process (a strict bound counts once it
            // is this close): it acts now, or it holds time until another
            // process acts. One that can act before a strict bound is timed
            // as usual.
            const bool acts = canActNow(*state, p);
            if (window.atBound && acts) {
                actAtOnce(p);
                continue;
            }
            if (!acts) {
                if (!immediate) candidates_.clear();
                immediate = true;
                blocked.add(p);
                continue;
            }
        }
        if (immediate || !candidates_.empty()) continue;
        double d = 0.0;
        if (resample || !delayValid_[p]) {
            if (window.upper < invariantBound) {
                invariantBound = window.upper;
                bounding = p;
            }
            const Sample sample = sampleProcess(*state, p, rates_.data(), stepping, d, window.upper);
            if (sample == Sample::Fault) return false;
            if (sample == Sample::Skip) continue;
        } else {
            d = sampledDelay_[p];
        }
        if (d < minDelay) {
            minDelay = d;
            ties_.assign(1, p);
        } else if (d == minDelay) {
            ties_.push_back(p);
        }
    }
    if (immediate) {
        if (candidates_.empty() && blocked.count > 0) collectActors(*state);
        if (candidates_.empty()) {
            reportTimeLock(*state, blocked.count == 1 ? blocked.first : -1);
            return false;
        }
        successor.process = candidates_[random_.integerUpTo(static_cast<int32_t>(candidates_.size()) - 1)];
        successor.immediate = true;
        return sink_->put(&successor);
    }
    if (bound_ > 0 && std::isinf(minDelay)) minDelay = boundClockDelay(*state, rates_.data());
    // An invariant that ends before every sampled delay cuts the step short:
    // the process it belongs to, which has nothing to take before then, is
    // handed on, and none of the ties acts ahead of its own delay.
    const bool cut = invariantBound < minDelay;
    return finishDelay(*state, successor, cut ? invariantBound : minDelay, rates_.data(), cut ? bounding : -1);
}

// The fresh delay of process p from the window of its invariant (upper, read
// off the invariant's evaluation) and the guards of its outgoing edges.
ConcreteDelay::Sample ConcreteDelay::sampleProcess(ConcreteState& state, int32_t p, const double* rates, bool stepping,
                                                   double& d, double invariantUpper) {
    const Location& location = *state.getLocation(p);
    bool unbounded = std::isinf(invariantUpper);
    double lowest = kInfinity;
    double upper = invariantUpper;
    bool decided = false;
    CSDecorator window(&state, rates);
    for (const EdgeRef& edge : outgoingEdges(state, location)) {
        if (!edge->isDataEnabled(window)) continue;
        window.resetWindow();
        if (edge->generalHybridGuard) {
            if (!edge->isEnabled(state)) continue;
            const int32_t s = edge->syncValue(window);
            if (!isUrgentChannel(std::abs(s))) {
                reportHybridGuard(state, p);
                return Sample::Fault;
            }
            d = 0.0;
            decided = true;
            break;
        }
        const int32_t s = edge->syncValue(window);
        if (s < 0) continue;
        const bool enabled = edge->isEnabled(window);
        const double lo = window.lower;
        const bool urgentSend = isUrgentChannel(s);
        if (lo > 0 && !window.atBound) {
            lowest = std::min(lowest, lo);
            if (urgentSend && unbounded) {
                upper = lo;
                unbounded = false;
            } else if (urgentSend && upper >= lowest) {
                upper = lowest;
            }
        } else if (lo <= 0 && enabled) {
            lowest = 0.0;
            if (urgentSend) {
                unbounded = false;
                if (upper >= 0) upper = 0.0;
            }
        }
    }
    if (!decided && std::isinf(lowest)) {
        // Nothing the process's own clocks can enable: it waits for another
        // process to change the data or to send. Its delay is infinite and is
        // not kept, so that the next step looks again; its invariant still
        // bounds the step (invariantBound).
        d = kInfinity;
        sampledDelay_[p] = d;
        delayValid_[p] = false;
        return Sample::Delay;
    }
    if (!decided && unbounded) {
        Expression* rate = location.getExponentialRate();
        if (rate == nullptr) {
            throw SystemException("Location %s.%s has unbounded delay but no positive rate.",
                                  system_->getProcess(location.getProcessIndex())->getName().c_str(),
                                  location.getName().c_str());
        }
        const double rho = doubleValue(*rate, state);
        if (rho <= kRateEpsilon) return Sample::Skip;
        d = lowest + random_.exponential(rho);
    } else if (!decided) {
        d = upper > lowest ? random_.uniform(lowest, upper) : upper == lowest ? lowest : kInfinity;
    }
    sampledDelay_[p] = d;
    delayValid_[p] = !stepping;
    return Sample::Delay;
}

// The delay that carries the bound clock just past the run bound, when no
// process can ever act.
double ConcreteDelay::boundClockDelay(ConcreteState& state, const double* rates) {
    const ClockValues& clocks = state.getClockValues();
    const int32_t k = boundClockExpression_ ? boundClockExpression_->evaluate(state) : timeClockIndex(state);
    if (k < 0 || k >= clocks.totalCount) throw Bug("Bound clock names no clock of the state");
    if (std::abs(rates[k]) <= 1e-12) return kInfinity;
    const double d = (static_cast<double>(bound_) + 0.1 - clocks.values[k]) / rates[k];
    return d < 0 ? 1.0 : d;
}

// Watches, the delay itself, and the hand-over (steps after the delay is known).
bool ConcreteDelay::finishDelay(ConcreteState& state, ConcreteSuccessor& successor, double minDelay,
                                const double* rates, int32_t acting) {
    bool hit = watchExpression_ && expression_ && limitDelay(state, minDelay, rates, *expression_, expressionInWindow_);
    if (hasStopCondition_) {
        const bool met = limitDelay(state, minDelay, rates, *stopCondition_, stopConditionInWindow_) ||
                         stopCondition_->evaluate(state) != 0;
        if (stopConditionMet_ != nullptr) *stopConditionMet_ = met;
        hit = hit || met;
    }
    applyDelay(state, minDelay, rates);
    checkInvariants(state);
    if (hit) {
        if (querySink_ == nullptr) throw Bug("Delay stage watches an expression without a query sink");
        return querySink_->put(&state);
    }
    if (std::isinf(minDelay) && runEnded_ != nullptr) *runEnded_ = true;
    if (acting >= 0) {
        successor.process = acting;
    } else if (!ties_.empty()) {
        successor.process = ties_[random_.integerUpTo(static_cast<int32_t>(ties_.size()) - 1)];
    }
    successor.immediate = false;
    return sink_->put(&successor);
}

// The expression's value is ignored: the decorator finds when it may become
// true, and the state handed to the query sink there is tested as it is.
bool ConcreteDelay::limitDelay(ConcreteState& state, double& d, const double* rates, Expression& expression,
                               bool inWindow) {
    WatchDecorator watch(&state, rates, !inWindow);
    expression.evaluate(watch);
    const double first = watch.firstTrue();
    if (first < kInfinity && d >= first) {
        d = first;
        return true;
    }
    return false;
}

void ConcreteDelay::advanceClocks(ConcreteState& state, double d, const double* rates) {
    ClockValues& clocks = state.getClockValues();
    constexpr double kInt32Limit = 2147483647.0;
    for (int32_t c = 1; c < clocks.totalCount; ++c) {
        if (rates[c] == 0.0) continue;  // a stopped clock stays, also over an infinite delay
        double& x = clocks.values[c];
        x += rates[c] * d;
        if (!std::isfinite(x) || std::abs(x) > kInt32Limit) continue;
        const double k = std::nearbyint(x);
        if (std::abs(x - k) < kSnap) x = k;
    }
}

void ConcreteDelay::applyDelay(ConcreteState& state, double d, const double* rates) {
    advanceClocks(state, d, rates);
    if (std::isfinite(d)) {
        for (double& remaining : sampledDelay_) remaining -= d;
    } else {
        reset();  // nothing is left of any finite sample after all of time
    }
    if (cover_ && std::isfinite(d)) {
        for (int32_t p = 0; p < state.getSlotCount(); ++p) {
            if (Location* location = state.getLocation(p)) location->addTimeSpent(d);
        }
    }
    if (delayVariable_ != nullptr) *delayVariable_ = d;
}

void ConcreteDelay::checkInvariants(ConcreteState& state) {
    for (int32_t p = 0; p < state.getSlotCount(); ++p) {
        Location* location = state.getLocation(p);
        if (location == nullptr || location->getInvariant() == nullptr) continue;
        if (location->getInvariant()->evaluate(state) == 0) throw Bug("Successor state does not satisfy invariant");
    }
}

bool ConcreteDelay::hasEnabledUrgentBroadcast(ConcreteState& state, int32_t p) {
    for (Edge* edge : state.getLocation(p)->getUrgentBroadcastEdges()) {
        if (edge->isDataEnabled(state)) return true;
    }
    return false;
}

// An edge that the process can take by itself now: its guard holds on the
// state and it sends or is internal (a receiver needs a sender that acts).
bool ConcreteDelay::canActNow(ConcreteState& state, int32_t p) {
    for (const EdgeRef& edge : outgoingEdges(state, *state.getLocation(p))) {
        if (edge->isDataEnabled(state) && edge->syncValue(state) >= 0) return true;
    }
    return false;
}

// Every process that can act now becomes a candidate of the zero-delay step
// that blocked processes force.
void ConcreteDelay::collectActors(ConcreteState& state) {
    for (int32_t q = 0; q < state.getSlotCount(); ++q) {
        if (state.getLocation(q) != nullptr && canActNow(state, q)) candidates_.push_back(q);
    }
}

bool ConcreteDelay::hasEnabledEdge(ConcreteState& state, int32_t p) {
    for (const EdgeRef& edge : outgoingEdges(state, *state.getLocation(p))) {
        if (edge->isDataEnabled(state)) return true;
    }
    return false;
}

}  // namespace smc
