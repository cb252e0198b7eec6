// PostDelayValue: the stage between the delay and the transition stage with
// which the expected-value checker observes the state after each delay, before
// the transition fires. A transition can take a value down (a clock reset, a
// variable lowered, an instance that exits and takes its values with it), so
// the extreme of a run must see the value just before it, as a simulation plot
// does; the states after transitions are observed by the checker's end sink.
// A successor with no acting process (the run ends there) is handed on
// unobserved; a delay cut where a watched expression may become true never
// reaches this stage, as its state goes to the end sink directly.
//
// Representation: the value sink that evaluates the expression (owned; it
// receives verifier:EXPRESSION and the clock flag and writes the owner's value
// field), and the owner's flag raised with each value written (not owned; the
// owner clears it).
#pragma once

#include "pipeline/filter.h"
#include "smc/concrete_sinks.h"
#include "smc/concrete_successor.h"

#include <memory>

namespace smc {

class PostDelayValue : public pipeline::AbstractFilter<ConcreteSuccessor, ConcreteSuccessor> {
public:
    PostDelayValue() : value_(new ConcreteValue()) {}

    // verifier:EXPRESSION goes to the value sink.
    void setProperty(const char* key, void* value) override { value_->setProperty(key, value); }
    // Pre: the successor's state is the state after the delay.
    bool put(ConcreteSuccessor* successor) override;

    void setIsClock(bool isClock) { value_->setIsClock(isClock); }
    void setOutputs(double* value, bool* written) {
        value_->setOutput(value);
        written_ = written;
    }

private:
    std::unique_ptr<ConcreteValue> value_;
    bool* written_ = nullptr;
};

}  // namespace smc
