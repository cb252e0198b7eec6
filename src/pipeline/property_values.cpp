// Typed access to property values; see property_values.h.
#include "pipeline/property_values.h"

#include "runtime/runtime_errors.h"

namespace pipeline::value {

void missingValue(const char* key) { throw Bug(boost::format("Property %1% needs a value") % key); }

}  // namespace pipeline::value
