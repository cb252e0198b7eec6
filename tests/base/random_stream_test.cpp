/*
 * Tests an mt19937 stream seeded from a shared counter: setSeedBase sets the counter, and each new
 * stream takes its current value and advances it by one. Outputs are compared with std::mt19937.
 * Each of the draws unit, exponential, uniform and integerUpTo consumes one output and maps it
 * through the static integerOf, unitOf or wideOf.
 */
#include "base/random_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// A stream seeded with exactly `seed` (the counter is set just before).
struct SeededStream {
    explicit SeededStream(int32_t seed) : stream((RandomStream::setSeedBase(seed), RandomStream())) {}
    RandomStream stream;
};

TEST(RandomStream, PublishedCheckValuesOfMt19937) {
    RandomStream::setSeedBase(5489);
    RandomStream stream;
    EXPECT_EQ(stream.next(), 3499211612u);
    for (int i = 2; i < 10000; ++i) stream.next();
    EXPECT_EQ(stream.next(), 4123659995u);
}

TEST(RandomStream, MatchesStandardGeneratorAcrossRegenerations) {
    for (int32_t seed : {0, 1, 42, -7, 2147483647}) {
        RandomStream::setSeedBase(seed);
        RandomStream stream;
        std::mt19937 reference(static_cast<uint32_t>(seed));
        // 2000 outputs run past the 624-word state several times, so regeneration is compared too;
        // a negative seed is taken as its uint32_t bit pattern.
        for (int i = 0; i < 2000; ++i) ASSERT_EQ(stream.next(), reference()) << "seed " << seed << " output " << i;
    }
}

TEST(RandomStream, SeedCounterAdvancesByOnePerStream) {
    RandomStream::setSeedBase(1000);
    RandomStream first;
    RandomStream second;
    RandomStream third;
    std::mt19937 r1000(1000), r1001(1001), r1002(1002);
    EXPECT_EQ(first.next(), r1000());
    EXPECT_EQ(second.next(), r1001());
    EXPECT_EQ(third.next(), r1002());
}

TEST(RandomStream, IntegerMappingTable) {
    struct Case {
        uint32_t x;
        int32_t n;
        uint32_t expected;
    };
    // The cases place x proportionally in 0..n: the half-range value 0x80000000 gives 5 of 0..9,
    // and n = 0 always gives 0.
    const Case cases[] = {
        {0u, 0, 0u},          {0xffffffffu, 0, 0u}, {0x7fffffffu, 1, 0u},
        {0x80000000u, 1, 1u}, {0xffffffffu, 1, 1u}, {0x80000000u, 9, 5u},
        {0xffffffffu, 9, 9u}, {0u, 2147483647, 0u}, {0xffffffffu, 2147483647, 2147483647u},
    };
    for (const Case& c : cases) EXPECT_EQ(RandomStream::integerOf(c.x, c.n), c.expected) << c.x << " " << c.n;
}

TEST(RandomStream, IntegerUpToOneSplitsAtHalfRange) {
    // raw is seeded like a, so its outputs predict a's draws; b with n = 0 always gives 0.
    SeededStream a(77), b(78);
    RandomStream::setSeedBase(77);
    RandomStream raw;
    for (int i = 0; i < 1000; ++i) {
        uint32_t x = raw.next();
        EXPECT_EQ(a.stream.integerUpTo(1), x >= 0x80000000u ? 1 : 0);
        EXPECT_EQ(b.stream.integerUpTo(0), 0);
    }
}

TEST(RandomStream, UnitMappingStaysBelowOne) {
    EXPECT_EQ(RandomStream::unitOf(0u), 0.0);
    EXPECT_LT(RandomStream::unitOf(0xffffffffu), 1.0);
    // wideOf stays below 4294967295.0, which keeps uniform below its upper bound.
    EXPECT_LT(RandomStream::wideOf(0xffffffffu), 4294967295.0);
    EXPECT_EQ(RandomStream::wideOf(0u), 0.0);
}

TEST(RandomStream, DrawsFollowTheirFormulasAndUseOneOutputEach) {
    SeededStream drawn(123);
    RandomStream::setSeedBase(123);
    RandomStream raw;

    double u = drawn.stream.unit();
    EXPECT_EQ(u, RandomStream::unitOf(raw.next()));

    double e = drawn.stream.exponential(2.5);
    // 1 - u stays above 0 because u is below 1, so the logarithm is finite.
    EXPECT_EQ(e, (-std::log(1.0 - RandomStream::unitOf(raw.next()))) / 2.5);

    double w = drawn.stream.uniform(-3.0, 5.0);
    EXPECT_EQ(w, -3.0 + ((5.0 - -3.0) * RandomStream::wideOf(raw.next())) / 4294967295.0);

    int32_t k = drawn.stream.integerUpTo(6);
    EXPECT_EQ(static_cast<uint32_t>(k), RandomStream::integerOf(raw.next(), 6));

    EXPECT_EQ(drawn.stream.next(), raw.next());
}

TEST(RandomStream, DrawsStayInTheirRanges) {
    SeededStream s(9);
    for (int i = 0; i < 10000; ++i) {
        double u = s.stream.unit();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        double w = s.stream.uniform(2.0, 3.0);
        ASSERT_GE(w, 2.0);
        ASSERT_LT(w, 3.0);
        ASSERT_EQ(s.stream.uniform(4.5, 4.5), 4.5);
        ASSERT_GE(s.stream.exponential(1.0), 0.0);
        int32_t k = s.stream.integerUpTo(5);
        ASSERT_GE(k, 0);
        ASSERT_LE(k, 5);
    }
}

}  // namespace
