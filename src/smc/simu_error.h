// Model-fault reports of the concrete simulation stages.
//
// While a statistical run is simulated, the delay and transition stages may
// find that the model leaves the stochastic semantics. They do not throw:
// they raise the owning checker's error flag and write a description of the
// offending state into the checker's feedback text, then refuse the step.
//
// Representation: the error flag (owned by the checker, must be set before a
// report), the System (names of processes, locations, clocks, variables) and
// the feedback text (owned by the checker; null: only the flag is raised).
// Owner: the stage that derives from it; nothing is owned here.
#pragma once

#include <cstdint>
#include <string>

class ConcreteState;
class Edge;
class System;

namespace smc {

class SimuError {
public:
    void setErrorFlag(bool* flag) { errorFlag_ = flag; }
    void setMessage(std::string* message) { message_ = message; }
    void setReportSystem(System* system) { system_ = system; }

    // p: the process slot at fault, or -1 for the state as a whole.
    void reportHybridGuard(ConcreteState& state, int32_t p);
    void reportInputDeterminism(ConcreteState& state, int32_t p);
    // edges: the null-terminated edge set that was executed.
    void reportModelSanity(ConcreteState& state, int32_t p, Edge* const* edges);
    void reportTimeLock(ConcreteState& state, int32_t p);

protected:
    bool* errorFlag_ = nullptr;
    System* system_ = nullptr;
    std::string* message_ = nullptr;

private:
    void report(ConcreteState& state, int32_t p, const char* text, Edge* const* edges);
};

}  // namespace smc
