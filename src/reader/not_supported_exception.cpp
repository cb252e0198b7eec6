// Refusal of an unsupported builder operation (message held as a copy).

#include "reader/not_supported_exception.h"

namespace VESK {

NotSupportedException::~NotSupportedException() = default;

}  // namespace VESK
