// MT19937 as published, with the draw mappings of RandomStream.
#include "base/random_stream.h"

#include <cmath>

namespace {

constexpr int kWords = 624;
constexpr int kShift = 397;
constexpr uint32_t kMatrix = 0x9908b0dfu;
constexpr uint32_t kUpperBit = 0x80000000u;
constexpr uint32_t kLowerBits = 0x7fffffffu;
constexpr double kTwoToMinus32 = 1.0 / 4294967296.0;

int32_t seedCounter = 42;

}  // namespace

struct RandomStream::Record {
    uint32_t state[kWords];
    // Starting at kWords makes the first next() twist before it reads any word.
    int32_t position = kWords;
    uint32_t integerRange[2] = {0u, 4294967295u};
    double unitRange[2] = {0.0, 1.0};
    double wideRange[2] = {0.0, 4294967295.0};

    explicit Record(uint32_t seed) {
        state[0] = seed;
        for (int i = 1; i < kWords; ++i) {
            uint32_t prev = state[i - 1];
            state[i] = 1812433253u * (prev ^ (prev >> 30)) + static_cast<uint32_t>(i);
        }
    }

    void twist() {
        for (int i = 0; i < kWords; ++i) {
            // The upper bit of word i is joined with the lower 31 bits of the next word. The
            // modulo wraps the last words round to the start of the array, so late words read
            // values this same pass has already regenerated.
            uint32_t y = (state[i] & kUpperBit) | (state[(i + 1) % kWords] & kLowerBits);
            state[i] = state[(i + kShift) % kWords] ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
        }
        position = 0;
    }
};

RandomStream::RandomStream() : record_(std::make_unique<Record>(static_cast<uint32_t>(seedCounter))) {
    // Going through uint32_t makes the step past the largest int32_t wrap to the smallest value
    // instead of overflowing a signed counter.
    seedCounter = static_cast<int32_t>(static_cast<uint32_t>(seedCounter) + 1u);
}

RandomStream::~RandomStream() = default;

void RandomStream::setSeedBase(int32_t seed) { seedCounter = seed; }

uint32_t RandomStream::next() {
    Record& r = *record_;
    if (r.position >= kWords) r.twist();
    uint32_t y = r.state[r.position++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

// This maps x to x / 2^32. For example, 0 gives 0.0 and 4294967295 gives 1 - 2^-32, just below 1.
double RandomStream::unitOf(uint32_t x) { return 0.0 + (x * kTwoToMinus32) * (1.0 - 0.0); }

double RandomStream::wideOf(uint32_t x) { return 0.0 + (x * kTwoToMinus32) * (4294967295.0 - 0.0); }

uint32_t RandomStream::integerOf(uint32_t x, int32_t n) {
    uint32_t span = static_cast<uint32_t>(n) + 1u;
    // The result is the top 32 bits of the 64-bit product, which splits x into n + 1 equal parts.
    // For example, with n = 5 and x = 2^31, (2^31 * 6) >> 32 = 3.
    return static_cast<uint32_t>((static_cast<uint64_t>(x) * span) >> 32);
}

double RandomStream::unit() {
    double u;
    // The loop redraws any value at or above the range's top, so the result stays below 1.
    do u = unitOf(next());
    while (u >= record_->unitRange[1]);
    return u;
}

double RandomStream::exponential(double rate) {
    double u = unit();
    // Since u < 1, 1 - u is positive and the logarithm is finite; u = 0 gives 0.
    return (-std::log(1.0 - u)) / rate;
}

double RandomStream::uniform(double a, double b) {
    double e;
    do e = wideOf(next());
    while (e >= record_->wideRange[1]);
    // Because e lies in [0, wideRange[1]), the scaled part stays in [0, b - a), so the result is
    // in [a, b), and a == b yields a.
    return a + ((b - a) * e) / record_->wideRange[1];
}

int32_t RandomStream::integerUpTo(int32_t n) { return static_cast<int32_t>(integerOf(next(), n)); }
