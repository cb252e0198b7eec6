// The start-up switch ORVELT_DISABLE_OPTIMISER: when the variable exists in
// the environment at start-up, whatever its value (empty included), new
// Programs do not fold constants. The environment is read once, by a static
// initialiser.
#pragma once

bool optimiserDisabledAtStartup();
