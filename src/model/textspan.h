// Source span of an expression or type: the running character positions of
// the first and the last character of the text it was built from, over all
// text fragments of one document. (0, 0x7fffffff) stands for "no particular
// position".
#pragma once

#include <cstdint>

namespace VESK {

struct textspan_t {
    uint32_t start = 0;
    uint32_t end = 0x7fffffff;

    bool operator==(const textspan_t&) const = default;
};

inline constexpr textspan_t NO_SPAN{0, 0x7fffffff};

}  // namespace VESK
