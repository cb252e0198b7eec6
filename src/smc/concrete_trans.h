// ConcreteTrans: the second half of a step of the stochastic semantics. Given
// the ConcreteSuccessor of the delay stage, it chooses one enabled sending or
// internal edge of the acting process uniformly, resolves a probabilistic
// branch by the integer weights of its edges, joins one enabled receiving edge
// of every other process on the sent channel (every channel is handled alike:
// all processes that can receive take part), executes the transition on the
// state in place and hands the state on.
//
// Representation: the owner's step counter and the delay stage's cache bits
// (not owned); the per-system sizes and buffers set by initialise (candidate
// edges and their synchronisation values, receivers per channel number, the
// null-terminated transition array, taken marks, the branch pairs of a step),
// whose capacity is kept from step to step; the stage's own random stream.
#pragma once

#include "base/random_stream.h"
#include "pipeline/filter.h"
#include "smc/concrete_successor.h"
#include "smc/simu_error.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class ConcreteState;
class Edge;

namespace smc {

class ConcreteTrans : public pipeline::AbstractFilter<ConcreteSuccessor, ConcreteState>, public SimuError {
public:
    ConcreteTrans() = default;

    // Sizes the buffers for the System's process slots and channels.
    void initialise() override;
    void setProperty(const char* key, void* value) override;
    // True when no process acts; false after a model-fault report; otherwise
    // the next sink's answer.
    bool put(ConcreteSuccessor* successor) override;

    void setStepCount(int32_t* count) { stepCount_ = count; }
    void setDelayValid(std::vector<bool>* bits) { delayValid_ = bits; }

private:
    bool choose(ConcreteState& state, int32_t& channel);
    bool joinReceivers(ConcreteState& state, int32_t acting, int32_t channel);
    bool execute(ConcreteState& state);
    bool forward(ConcreteState& state);
    void invalidate(int32_t slot);
    int32_t processOf(const Edge& edge) const;

    int32_t* stepCount_ = nullptr;
    bool cover_ = false;
    std::vector<bool>* delayValid_ = nullptr;
    uint32_t processCount_ = 0;
    uint32_t channelCount_ = 0;
    std::vector<Edge*> candidates_;
    std::vector<int32_t> candidateChannels_;
    std::vector<std::vector<Edge*>> receivers_;  // index: channel number
    std::vector<Edge*> transition_;
    std::vector<uint8_t> taken_;
    std::vector<std::pair<int32_t, Edge*>> branches_;  // (group, edge) of this step
    RandomStream random_;
};

}  // namespace smc
