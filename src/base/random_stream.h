// Independent pseudo-random streams for sampling and the model's random().
//
// A RandomStream is a one-pointer handle that alone owns a generator record:
// the 624-word state of the 32-bit Mersenne Twister MT19937, the position of
// the next word to temper (624: regenerate first), and the fixed ranges of the
// three kinds of draw. Every draw consumes exactly one 32-bit output.
//
// Streams are seeded from one process-wide counter (initially 42) that start-up
// sets from the clock; each new stream takes the counter's value and advances
// it by one, so two streams of one run never share a seed.
#pragma once

#include <cstdint>
#include <memory>

class RandomStream {
public:
    // Seeds a new stream with the current seed counter, then advances it.
    RandomStream();
    ~RandomStream();
    RandomStream(const RandomStream&) = delete;
    RandomStream& operator=(const RandomStream&) = delete;

    // Replaces the process-wide seed counter.
    static void setSeedBase(int32_t seed);

    // Real in [0, 1).
    double unit();
    // Exponentially distributed real with the given rate: -ln(1 - u) / rate.
    double exponential(double rate);
    // Real in [a, b) for a < b; a when a == b.
    double uniform(double a, double b);
    // Integer in [0, n], n + 1 taken in 32 bits. Pre: 0 <= n.
    int32_t integerUpTo(int32_t n);

    // The next raw 32-bit output of the generator.
    uint32_t next();

    // The mappings of one raw output x to the draws above (without redraws).
    static double unitOf(uint32_t x);
    static double wideOf(uint32_t x);
    static uint32_t integerOf(uint32_t x, int32_t n);

private:
    struct Record;
    std::unique_ptr<Record> record_;
};
