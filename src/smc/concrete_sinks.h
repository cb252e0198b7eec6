// The end sinks of a statistical run's inner pipeline.
//
//   ConcreteQuery  evaluates the query predicate on every state it receives;
//                  when it holds, raises the owner's satisfied and
//                  predicate-hit flags
//   ConcreteValue  stores the value of an expression (or of the clock it
//                  names) on every state it receives into the owner's field
//   SMCDummySink   accepts every state and does nothing
//
// Representation: counted handles to the expressions (verifier:EXPRESSION) and
// plain pointers to the owner's flags and value field (not owned).
#pragma once

#include "pipeline/sink.h"
#include "runtime/expression.h"

class ConcreteState;

namespace smc {

class ConcreteQuery : public pipeline::Sink<ConcreteState> {
public:
    void setProperty(const char* key, void* value) override;
    // True when the predicate holds on the state (the flags are then raised).
    bool put(ConcreteState* state) override;
    void setOutputs(bool* satisfied, bool* hit) {
        satisfiedOut_ = satisfied;
        hitOut_ = hit;
    }

private:
    bool* satisfiedOut_ = nullptr;
    bool* hitOut_ = nullptr;
    ExpressionRef predicate_;
};

class ConcreteValue : public pipeline::Sink<ConcreteState> {
public:
    void setProperty(const char* key, void* value) override;
    bool put(ConcreteState* state) override;
    void setOutput(double* value) { valueOut_ = value; }
    // The expression denotes a clock: the value is that clock's value.
    void setIsClock(bool isClock) { isClock_ = isClock; }

private:
    ExpressionRef expression_;
    double* valueOut_ = nullptr;
    bool isClock_ = false;
};

class SMCDummySink : public pipeline::Sink<ConcreteState> {
public:
    bool put(ConcreteState*) override { return true; }
};

}  // namespace smc
