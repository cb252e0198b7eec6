// Colours of the simulation plot.
//
// Colours are packed as red * 65536 + green * 256 + blue, each channel 0..255.
// All arithmetic is single precision, as the client's palette expects.
#pragma once

#include <cstdint>

namespace smc {

// hue in degrees [0, 360), saturation and value in [0, 1]. A value above 1
// counts as 1; a hue outside [0, 360) (or not a number) gives grey, the
// value's level on every channel; a saturation above 1 counts as 1 and one
// below 0 as 0.
uint32_t hsvToRgb(float hue, float saturation, float value);

// The colour of a simulation run: full saturation, scaled to the Euclidean
// length 255 so that the runs of one series differ at most by rounding.
// Black stays black.
uint32_t runColour(float hue, float value);

}  // namespace smc
