// The one-line version banner of the engine.
#pragma once

#include <string>

// "(edition) product version N (rev. R), Month Year -- server."
std::string versionBanner();
