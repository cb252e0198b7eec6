// The observer translation's view of a compiled model (observer_services.h).
#include "compiler/observer/observer_services.h"

#include "compiler/compiler.h"
#include "runtime/process.h"
#include "runtime/system.h"

namespace observer {

std::vector<CompiledProcess> CompiledObserverServices::staticProcesses() const {
    std::vector<CompiledProcess> result;
    for (const ProcessRef& process : system_.getProcesses()) {
        result.push_back({process->getName(), process->getTemplateName(), process->parameters});
    }
    return result;
}

int32_t CompiledObserverServices::evaluateConstant(const VESK::expression_t& e) {
    return compiler_.evaluateConstant(e);
}

}  // namespace observer
