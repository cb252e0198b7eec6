/*
 * Names a run bound for an axis label: the constants 0 and 1 get fixed names, anything else its
 * printed text.
 */
#include "smc/run_bound_label.h"

namespace smc {

std::string runBoundLabel(const VESK::expression_t& boundKind) {
    if (!boundKind.isNull() && boundKind.nodeKind() == VESK::NK_CONSTANT) {
        const double kind = boundKind.realValue();
        if (kind == 0) return "run length in steps";
        if (kind == 1) return "run duration in time";
    }
    return boundKind.render();
}

}  // namespace smc
