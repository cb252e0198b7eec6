// What the chart observer translation needs from the compiled model of the
// untranslated system: the static processes as the compiler named and
// instantiated them, and the value of constant expressions.
//
// `CompiledObserverServices` answers from a Compiler and the System it
// compiled (neither owned; both must outlive it). The expressions it is asked
// to evaluate must belong to the parsed system that Compiler compiled: the
// compiler knows symbols by binding. `OwnCompilationServices` compiles a
// parsed system of its own for that reason (the copy a scenario translates)
// and owns the result. Tests answer from a table of processes and an
// independent constant evaluator.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/environment_switches.h"
#include "compiler/compiler.h"
#include "model/expression.h"
#include "runtime/system.h"

namespace VESK {
class TimedAutomataSystem;
}

namespace observer {

// One static process of the compiled model: "T(1,2)" for an instance of T
// expanded from free parameters, with its (parameter name, value text) pairs.
struct CompiledProcess {
    std::string name;
    std::string templateName;
    std::vector<std::pair<std::string, std::string>> arguments;
};

class ObserverServices {
public:
    virtual ~ObserverServices() = default;
    // The static processes in compiled order.
    virtual std::vector<CompiledProcess> staticProcesses() const = 0;
    // Value of an integer expression that depends on no state; throws when
    // it has none.
    virtual int32_t evaluateConstant(const VESK::expression_t& e) = 0;
};

class CompiledObserverServices : public ObserverServices {
public:
    CompiledObserverServices(Compiler& compiler, const System& system) : compiler_(compiler), system_(system) {}
    std::vector<CompiledProcess> staticProcesses() const override;
    int32_t evaluateConstant(const VESK::expression_t& e) override;

private:
    Compiler& compiler_;
    const System& system_;
};

class OwnCompilationServices : public ObserverServices {
public:
    // Compiles the parsed system as it is now, after setup (when given) has
    // set the Compiler up; CompileError and CannotEvaluateExpression pass on.
    // The parsed system must outlive this.
    OwnCompilationServices(VESK::TimedAutomataSystem& parsed, const base::EnvironmentSwitches& switches,
                           const std::function<void(Compiler&)>& setup = {});
    std::vector<CompiledProcess> staticProcesses() const override;
    int32_t evaluateConstant(const VESK::expression_t& e) override;

private:
    CompilerRef compiler_;
    SystemRef system_;
};

}  // namespace observer
