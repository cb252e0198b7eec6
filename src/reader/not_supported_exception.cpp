#include "reader/not_supported_exception.h"

namespace VESK {

NotSupportedException::~NotSupportedException() = default;

}  // namespace VESK
