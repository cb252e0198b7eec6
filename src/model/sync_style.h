// The synchronisation style of a model, as the type checker works it out from
// its edges and I/O declarations and the compiler copies it into the run-time
// system. The values are the integers the parsed system has always stored.
#pragma once

#include <cstdint>

namespace VESK {

enum class SyncStyle : int32_t {
    Mixed = -1,       // both styles met: an error
    None = 0,         // no synchronisation seen yet
    InputOutput = 1,  // the `?` and `!` forms
    Csp = 2,          // a channel named without `?` or `!`
};

}  // namespace VESK
