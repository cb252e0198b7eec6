// Compile steps whose translation is not built yet: dynamic process
// instances. They raise NotCompiledYet, and only statistical simulation of a
// model that spawns processes reaches them.
#include "compiler/compiler.h"

#include "compiler/not_compiled_yet.h"
#include "model/system.h"
#include "runtime/runtime_errors.h"

using namespace VESK;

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
