// Collecting the compile-time computable symbols (see compile_time_values.h).
#include "typecheck/compile_time_values.h"

namespace VESK {

void CompileTimeComputableValues::onVariable(variabledef_t& variable) {
    // Only the declared type decides membership; the initialiser is never looked at here.
    if (variable.binding.declaredType().isFullyConstant()) symbols_.insert(variable.binding);
}

void CompileTimeComputableValues::onInstance(instancedef_t& instance) {
    // An instance record with no parameter list adds nothing.
    if (instance.parameters.isNull()) return;
    for (uint32_t i = 0; i < instance.parameters.count(); ++i) {
        binding_t parameter = instance.parameters.entry(i);
        type_t type = parameter.declaredType();
        // Reference and double parameters stay out even when fully constant, unlike variables in
        // onVariable, where doubles are admitted.
        if (!type.hasKind(NK_REF) && type.isFullyConstant() && !type.hasKind(NK_DOUBLE)) {
            symbols_.insert(parameter);
        }
    }
}

}  // namespace VESK
