/*
 * Converts hue, saturation and value to packed 24-bit RGB, and derives run colours of equal
 * brightness from it.
 */
#include "smc/plot_colour.h"

#include <algorithm>
#include <cmath>

namespace smc {

namespace {

uint32_t pack(uint32_t r, uint32_t g, uint32_t b) { return r << 16 | g << 8 | b; }

uint32_t roundChannel(float c) { return static_cast<uint32_t>(std::lround(c)); }

}  // namespace

uint32_t hsvToRgb(float hue, float saturation, float value) {
    const uint32_t v = value > 1.0f ? 255u : static_cast<uint32_t>(static_cast<int32_t>(value * 255.0f)) & 0xffu;
    if (!(hue >= 0.0f && hue <= 360.0f)) return pack(v, v, v);
    const float h = hue / 60.0f;
    const int32_t i = static_cast<int32_t>(std::floor(h));
    const float f = h - static_cast<float>(i);
    const float s = std::clamp(saturation, 0.0f, 1.0f);
    const uint32_t p = roundChannel(v * (1.0f - s));
    // The one channel that varies within a sector rises in even sectors and falls in odd ones.
    // Example: hue 90, saturation 1 and value 1 give sector 1, f 0.5, this channel 128, and colour
    // (128, 255, 0).
    const uint32_t g = roundChannel(i % 2 == 0 ? v * (1.0f - s * (1.0f - f)) : v * (1.0f - s * f));
    switch (i) {
    case 0: return pack(v, g, p);
    case 1: return pack(g, v, p);
    case 2: return pack(p, v, g);
    case 3: return pack(p, g, v);
    case 4: return pack(g, p, v);
    case 5: return pack(v, p, g);
    default: return pack(v, v, v);  // hue exactly 360
    }
}

uint32_t runColour(float hue, float value) {
    const uint32_t rgb = hsvToRgb(hue, 1.0f, value);
    const float channels[3] = {static_cast<float>(rgb >> 16), static_cast<float>(rgb >> 8 & 0xffu),
                               static_cast<float>(rgb & 0xffu)};
    const float length = std::sqrt(channels[0] * channels[0] + channels[1] * channels[1] + channels[2] * channels[2]);
    if (length == 0.0f) return 0;
    uint32_t scaled[3];
    // Example: hue 60 gives (255, 255, 0), of length 360.6, scaled to (180, 180, 0); min keeps
    // rounding from exceeding 255.
    for (int k = 0; k < 3; ++k) scaled[k] = std::min(roundChannel(channels[k] * 255.0f / length), 255u);
    return pack(scaled[0], scaled[1], scaled[2]);
}

}  // namespace smc
