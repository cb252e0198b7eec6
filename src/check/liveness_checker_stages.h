// Making the registry stages of the liveness, leads-to and robust searches.
//
// takeStage asks the filter registry for a new stage under a name and views it
// as the class the search wires it as. A name the registry does not know
// gives null (the search then leaves the stage out, or refuses to run when it
// cannot do without it); a stage of another class is an internal fault.
// The caller owns the stage (usually by handing it to its member collection).
#pragma once

#include "pipeline/stage_registry.h"
#include "runtime/runtime_errors.h"

#include <memory>
#include <string>

namespace liveness {

template <typename Stage>
Stage* takeStage(pipeline::StageRegistry& registry, const char* name) {
    std::unique_ptr<pipeline::Connectable> made(registry.create(name));
    if (!made) return nullptr;
    auto* stage = dynamic_cast<Stage*>(made.get());
    if (stage == nullptr) throw Bug("The stage \"" + std::string(name) + "\" has an unexpected type");
    made.release();
    return stage;
}

// As takeStage, but a missing stage is an internal fault: the model checker's
// configuration registers it before every search.
template <typename Stage>
Stage* requireStage(pipeline::StageRegistry& registry, const char* name, const char* search) {
    Stage* stage = takeStage<Stage>(registry, name);
    if (stage == nullptr) throw Bug(std::string(search) + " needs the stage \"" + name + "\"");
    return stage;
}

}  // namespace liveness
