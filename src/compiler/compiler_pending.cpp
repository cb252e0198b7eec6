// Compile steps whose translation is not built yet: processes with their
// locations, clock constraints, gantt charts and dynamic process instances.
// Each raises NotCompiledYet, and the driver reaches them only when the model
// holds such a thing, so a model of global declarations compiles fully.
#include "compiler/compiler.h"

#include "compiler/not_compiled_yet.h"
#include "model/system.h"
#include "runtime/runtime_errors.h"

using namespace VESK;

ProcessRef Compiler::compileProcess(const std::string&, Symbol*, std::vector<int32_t>&, bool) {
    throw NotCompiledYet("Processes");
}

void Compiler::compileLocation(Symbol*, bool, Process*) { throw NotCompiledYet("Locations"); }

ExpressionRef Compiler::compileClockConstraint(const expression_t&) { throw NotCompiledYet("Clock constraints"); }

void Compiler::compileGanttChart(const std::list<ganttdef_t>& charts) {
    if (!charts.empty()) throw NotCompiledYet("Gantt charts");
}

int32_t Compiler::parameterCount(int32_t dynamicTemplate) {
    if (dynamicTemplate < 0 || static_cast<size_t>(dynamicTemplate) >= system_->dynamicTemplates.size()) {
        throw Bug("No dynamic template " + std::to_string(dynamicTemplate));
    }
    const templatedef_t* t = system_->dynamicTemplates[static_cast<size_t>(dynamicTemplate)];
    return t->parameters.isNull() ? 0 : static_cast<int32_t>(t->parameters.count());
}

int32_t Compiler::spawnProcess(int32_t, std::span<const int32_t>, PublicState&) {
    throw NotCompiledYet("Dynamic process instances");
}
