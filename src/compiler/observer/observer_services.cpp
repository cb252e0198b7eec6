// The observer translation's view of a compiled model (observer_services.h).
#include "compiler/observer/observer_services.h"

#include "runtime/process.h"

namespace observer {

namespace {

// Copies each compiled process's name, template name and parameters in the order getProcesses
// gives them.
std::vector<CompiledProcess> processesOf(const System& system) {
    std::vector<CompiledProcess> result;
    for (const ProcessRef& process : system.getProcesses()) {
        result.push_back({process->getName(), process->getTemplateName(), process->parameters});
    }
    return result;
}

}  // namespace

std::vector<CompiledProcess> CompiledObserverServices::staticProcesses() const { return processesOf(system_); }

int32_t CompiledObserverServices::evaluateConstant(const VESK::expression_t& e) {
    return compiler_.evaluateConstant(e);
}

// setup runs before compileModel so it can configure the Compiler. The compiled system is kept for
// staticProcesses, and the Compiler is kept for evaluateConstant.
OwnCompilationServices::OwnCompilationServices(VESK::TimedAutomataSystem& parsed,
                                               const base::EnvironmentSwitches& switches,
                                               const std::function<void(Compiler&)>& setup)
    : compiler_(new Compiler(parsed, switches)) {
    if (setup) setup(*compiler_);
    system_ = compiler_->compileModel();
}

std::vector<CompiledProcess> OwnCompilationServices::staticProcesses() const { return processesOf(*system_); }

int32_t OwnCompilationServices::evaluateConstant(const VESK::expression_t& e) { return compiler_->evaluateConstant(e); }

}  // namespace observer
