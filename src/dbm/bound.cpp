// Checked construction of bounds from constants given by callers.
#include "dbm/bound.h"

#include "base/exceptions.h"

namespace dbm {

void checkConstant(int64_t c) {
    if (c < kMinConstant || c > kMaxConstant)
        throw RuntimeException("clock constant %lld is outside the range %d to %d", static_cast<long long>(c),
                               kMinConstant, kMaxConstant);
}

EncodedBound makeBound(int64_t c, bool strict) {
    checkConstant(c);
    int32_t k = static_cast<int32_t>(c);
    return strict ? boundLt(k) : boundLe(k);
}

}  // namespace dbm
