// ExitValue: the stage between the delay and the transition stage with which
// the expected-value checker observes what a transition takes away. An
// instance that exits leaves no value behind, where a static process that
// stops keeps its clocks and variables; so when a transition ends a dynamic
// instance, the observed expression's value on the state before that
// transition (after the delay) is kept for the checker, as the last value the
// instance contributed. Other transitions, and models without dynamic
// templates, are passed on untouched.
//
// Representation: the value sink that evaluates the expression (owned; it
// receives verifier:EXPRESSION and the clock flag) and the value it wrote,
// the live instance slots before the transition (scratch, capacity kept), the
// owner's output fields (not owned): the kept value, and a flag raised with
// each kept value (the owner clears it).
#pragma once

#include "pipeline/filter.h"
#include "smc/concrete_sinks.h"
#include "smc/concrete_successor.h"

#include <cstdint>
#include <memory>
#include <vector>

class System;

namespace smc {

class ExitValue : public pipeline::AbstractFilter<ConcreteSuccessor, ConcreteSuccessor> {
public:
    ExitValue();

    // verifier:SYSTEM (whether there are dynamic templates) and
    // verifier:EXPRESSION (to the value sink).
    void setProperty(const char* key, void* value) override;
    bool put(ConcreteSuccessor* successor) override;

    void setIsClock(bool isClock) { value_->setIsClock(isClock); }
    void setOutputs(double* value, bool* kept) {
        valueOut_ = value;
        kept_ = kept;
    }

private:
    void noteLiveInstances(ConcreteState& state);
    bool someInstanceEnded(ConcreteState& state) const;

    std::unique_ptr<ConcreteValue> value_;
    double before_ = 0.0;
    int32_t dynamicTemplates_ = 0;
    std::vector<int32_t> liveSlots_;
    double* valueOut_ = nullptr;
    bool* kept_ = nullptr;
};

}  // namespace smc
