/*
 * Reads the environment once, at static initialisation, and reports it afterwards.
 */
#include "compiler/optimiser_switch.h"

#include <cstdlib>

namespace {
const bool kOptimiserDisabled = std::getenv("ORVELT_DISABLE_OPTIMISER") != nullptr;
}  // namespace

bool optimiserDisabledAtStartup() { return kOptimiserDisabled; }
