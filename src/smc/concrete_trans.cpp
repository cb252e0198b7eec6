/*
 * Performs the second half of a simulation step. It starts from the process the delay stage chose
 * and takes that process's data-enabled edges as candidates, skipping its receiving ones, and
 * files every other process's enabled receiving edges by channel. It then picks one candidate,
 * joins one receiver per other process when that candidate sends, moves locations, applies
 * updates, and passes the state on after an invariant check. transition_ is the null-terminated
 * edge list that choose, joinReceivers, execute and the reports share.
 */
#include "smc/concrete_trans.h"

#include "base/exceptions.h"
#include "pipeline/property_values.h"
#include "runtime/channel_table.h"
#include "runtime/concrete_state.h"
#include "runtime/edge.h"
#include "runtime/location.h"
#include "runtime/process.h"
#include "runtime/runtime_errors.h"
#include "runtime/system.h"

#include <algorithm>
#include <limits>

namespace smc {

namespace {

// A missing weight counts as 1 and a negative one as 0, so a group whose weights are all negative
// sums to 0 and is dropped by choose.
int64_t weightOf(const Edge& edge, PublicState& state) {
    if (edge.getWeight() == nullptr) return 1;
    return std::max<int64_t>(0, edge.getWeight()->evaluate(state));
}

}  // namespace

void ConcreteTrans::setProperty(const char* key, void* value) {
    namespace keys = pipeline::keys;
    if (key == keys::kSystem) {
        system_ = pipeline::read<keys::kSystem>(value);
    } else if (key == keys::kFeedback) {
        message_ = pipeline::read<keys::kFeedback>(value);
    } else if (key == keys::kSmcCover) {
        cover_ = pipeline::read<keys::kSmcCover>(value);
    }
}

void ConcreteTrans::initialise() {
    if (system_ == nullptr) throw Bug("Transition stage initialised without a system");
    // One slot per static or dynamic process; transition_ gets one extra entry for the null
    // terminator, since a step joins at most one edge per process.
    processCount_ = static_cast<uint32_t>(system_->getProcessCount() + system_->getDynamicProcessCount());
    channelCount_ = static_cast<uint32_t>(getChannelCount());
    receivers_.assign(channelCount_ + 1, {});
    transition_.assign(processCount_ + 1, nullptr);
    taken_.assign(processCount_, 0);
}

int32_t ConcreteTrans::processOf(const Edge& edge) const {
    return edge.getProcess() != nullptr ? edge.getProcess()->getNumber() : edge.getSource()->getProcessIndex();
}

void ConcreteTrans::invalidate(int32_t slot) {
    if (delayValid_ != nullptr && slot >= 0 && static_cast<size_t>(slot) < delayValid_->size()) {
        (*delayValid_)[static_cast<size_t>(slot)] = false;
    }
}

// Pre: initialise has run; the buffers grow when spawned instances add slots.
// Post: the state holds the successor of one transition and went to the next
// sink, or nothing acted, or a report was made.
bool ConcreteTrans::put(ConcreteSuccessor* successor) {
    // The scratch lists are reset before the acting check, and transition_[0] is nulled, so a
    // report made from forward without a transition sees an empty list.
    candidates_.clear();
    candidateChannels_.clear();
    branches_.clear();
    for (std::vector<Edge*>& list : receivers_) list.clear();
    if (!transition_.empty()) transition_[0] = nullptr;
    const int32_t acting = successor->process;
    if (acting == -1) return true;
    ConcreteState& state = *successor->state;
    if (static_cast<uint32_t>(state.getSlotCount()) > processCount_) {
        // A spawn during the run added instances after initialise.
        processCount_ = static_cast<uint32_t>(state.getSlotCount());
        transition_.resize(processCount_ + 1, nullptr);
        taken_.resize(processCount_, 0);
    }
    for (int32_t q = 0; q < state.getSlotCount(); ++q) {
        Location* location = state.getLocation(q);
        if (location == nullptr) continue;
        const Process* process = system_->getProcess(location->getProcessIndex());
        for (const EdgeRef& edge : process->getOutgoing(location->getLocalIndex())) {
            if (!edge->isDataEnabled(state)) continue;
            const int32_t s = edge->syncValue(state);
            // Other processes contribute only receiving edges (a negative sync value names channel
            // -s), filed under that channel; channels beyond the table are ignored.
            if (q != acting) {
                if (s < 0 && static_cast<uint32_t>(-s) <= channelCount_) receivers_[-s].push_back(edge.get());
                continue;
            }
            if (s < 0) continue;
            if (edge->branchGroup != 0) {
                const int32_t group = edge->branchGroup;
                const bool seen = std::any_of(branches_.begin(), branches_.end(),
                                              [group](const auto& pair) { return pair.first == group; });
                // Every enabled member of a branch group is recorded, but only the first becomes a
                // candidate, so the whole group is drawn as one edge.
                branches_.emplace_back(group, edge.get());
                if (seen) continue;
            }
            candidates_.push_back(edge.get());
            candidateChannels_.push_back(s);
        }
    }
    int32_t channel = 0;
    // A positive channel is a send, so receivers from the other processes join before execution;
    // with channel 0 the list ends after the chosen edge.
    if (choose(state, channel)) {
        if (channel > 0) return joinReceivers(state, acting, channel) && execute(state);
        transition_[1] = nullptr;
        return execute(state);
    }
    // With nothing enabled, the acting process's cached delay is dropped so it is sampled again. A
    // zero-delay move that finds nothing is a time lock; otherwise the delayed state goes on
    // unchanged.
    if (acting < system_->getProcessCount()) invalidate(acting);
    if (successor->immediate) {
        reportTimeLock(state, -1);
        return false;
    }
    return forward(state);
}

// A partial shuffle over the candidates; a branch group whose weights sum to
// 0 is dropped and the pick repeats among the rest.
bool ConcreteTrans::choose(ConcreteState& state, int32_t& channel) {
    size_t k = candidates_.size();
    while (k > 0) {
        const auto i = static_cast<size_t>(random_.integerUpTo(static_cast<int32_t>(k) - 1));
        Edge* edge = candidates_[i];
        channel = candidateChannels_[i];
        transition_[0] = edge;
        const int32_t group = edge->branchGroup;
        if (group == 0) return true;
        int64_t total = 0;
        for (const auto& [g, e] : branches_) total += g == group ? weightOf(*e, state) : 0;
        if (total > std::numeric_limits<int32_t>::max()) {
            throw RuntimeException("The weights of a probabilistic branch exceed the 32-bit range.");
        }
        if (total > 0) {
            // Example: weights 2 and 3 give a total of 5, and t = 3 passes the first edge (running
            // 2) and stops at the second (running 5).
            const int64_t t = random_.integerUpTo(static_cast<int32_t>(total - 1)) + 1;
            int64_t running = 0;
            for (const auto& [g, e] : branches_) {
                if (g != group) continue;
                running += weightOf(*e, state);
                if (running >= t) {
                    transition_[0] = e;
                    return true;
                }
            }
        }
        // A drawn candidate that yields no edge is swapped out of the first k, so each is tried at
        // most once before giving up.
        candidates_[i] = candidates_[k - 1];
        candidateChannels_[i] = candidateChannels_[k - 1];
        --k;
    }
    transition_[0] = nullptr;
    return false;
}

bool ConcreteTrans::joinReceivers(ConcreteState& state, int32_t acting, int32_t channel) {
    // taken_ marks processes already in the list. The sender is pre-marked, so a receiver
    // attributed to it is skipped, while a second receiver from another process ends the step with
    // an input-determinism report.
    std::fill(taken_.begin(), taken_.end(), 0);
    taken_[static_cast<size_t>(acting)] = 1;
    size_t n = 1;
    for (Edge* receiver : receivers_[static_cast<size_t>(channel)]) {
        const auto p = static_cast<size_t>(processOf(*receiver));
        if (taken_[p] == 0) {
            transition_[n++] = receiver;
            taken_[p] = 1;
        } else if (static_cast<int32_t>(p) != acting) {
            transition_[n] = nullptr;
            reportInputDeterminism(state, static_cast<int32_t>(p));
            return false;
        }
    }
    transition_[n] = nullptr;
    return true;
}

bool ConcreteTrans::execute(ConcreteState& state) {
    // Locations change and cached delays are dropped for each joined process before applyUpdates
    // sees the full list.
    for (Edge* const* e = transition_.data(); *e != nullptr; ++e) {
        const int32_t p = processOf(**e);
        invalidate(p);
        state.setLocation(p, (*e)->getTarget());
    }
    system_->applyUpdates(state, transition_.data());
    if (cover_) {
        for (Edge* const* e = transition_.data(); *e != nullptr; ++e) {
            ++(*e)->visits;
            (*e)->getTarget()->countEntry();
        }
    }
    // Counts executed transitions only; a step where nothing acted is forwarded without counting.
    if (stepCount_ != nullptr) ++*stepCount_;
    return forward(state);
}

bool ConcreteTrans::forward(ConcreteState& state) {
    // Only slots known to both the buffers and the state are checked. The first false invariant is
    // reported with the transition taken, which is empty when nothing acted.
    const auto slots = std::min<uint32_t>(processCount_, static_cast<uint32_t>(state.getSlotCount()));
    for (uint32_t i = 0; i < slots; ++i) {
        Location* location = state.getLocation(static_cast<int32_t>(i));
        if (location == nullptr || location->getInvariant() == nullptr) continue;
        if (location->getInvariant()->evaluate(state) == 0) {
            reportModelSanity(state, static_cast<int32_t>(i), transition_.data());
            return false;
        }
    }
    return sink_->put(&state);
}

}  // namespace smc
