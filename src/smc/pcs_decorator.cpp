#include "smc/pcs_decorator.h"

#include <cmath>

namespace smc {

// The window's first switch: where it opens (lower, when positive), else where
// it closes (upper), else none (-1).
void PCSDecorator::endEvaluation() {
    double a = -1.0;
    if (window_.lower > 0) {
        a = window_.lower;
    } else if (!std::isinf(window_.upper)) {
        a = window_.upper;
    }
    if (nextChange <= 0 || (a > 0 && a < nextChange)) nextChange = a;
}

}  // namespace smc
