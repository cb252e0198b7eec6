// Minimal constraint graph: clocks tied by zero cycles form classes, classes
// are represented by their smallest clock (the leader), the edges between
// leaders that no third leader implies are kept, and each class contributes
// one cycle through its members in increasing order.
//
// Scratch: two words a clock (class links and the leader list), on the stack.
#include "dbm/min_graph.h"

#include "dbm/encoded_scratch.h"

#include <bit>
#include <cstring>

namespace dbm {

namespace {

constexpr uint32_t kNoClass = 0xffffffffu;

void setBit(uint32_t* bits, uint32_t k) { bits[k >> 5] |= 1u << (k & 31); }

uint32_t countBits(const uint32_t* bits, uint32_t words) {
    uint32_t count = 0;
    for (uint32_t w = 0; w < words; ++w) count += static_cast<uint32_t>(std::popcount(bits[w]));
    return count;
}

// True when x_i - x_j and x_j - x_i are both bounded with constants summing
// to 0: the two clocks keep a fixed distance. Strictness is ignored.
bool onZeroCycle(const EncodedBound* D, uint32_t n, uint32_t i, uint32_t j) {
    EncodedBound ij = D[i * n + j];
    EncodedBound ji = D[j * n + i];
    if (ij == kInfinity || ji == kInfinity) return false;
    return (ij >> 1) + (ji >> 1) == 0;
}

// Groups the clocks into zero-cycle classes. next[c] is the following member
// of c's class (kNoClass at the end); leaders receives the class leaders in
// increasing order. Returns the number of leaders.
uint32_t formClasses(const EncodedBound* D, uint32_t n, uint32_t* next, uint32_t* leaders) {
    // next doubles as the "already classed" mark: kNoClass = not yet seen.
    // A classed clock at the end of its chain points at itself meanwhile.
    for (uint32_t c = 0; c < n; ++c) next[c] = kNoClass;
    uint32_t leaderCount = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (next[i] != kNoClass) continue;
        leaders[leaderCount++] = i;
        uint32_t last = i;
        next[i] = i;
        for (uint32_t j = i + 1; j < n; ++j) {
            if (next[j] != kNoClass || !onZeroCycle(D, n, i, j)) continue;
            next[last] = j;
            next[j] = j;
            last = j;
        }
    }
    for (uint32_t c = 0; c < n; ++c)
        if (next[c] == c) next[c] = kNoClass;
    return leaderCount;
}

// True when some third leader s gives D(a, s) + D(s, b) <= D(a, b).
bool impliedByThirdLeader(const EncodedBound* D, uint32_t n, const uint32_t* leaders, uint32_t leaderCount, uint32_t a,
                          uint32_t b) {
    const EncodedBound ab = D[a * n + b];
    for (uint32_t t = 0; t < leaderCount; ++t) {
        uint32_t s = leaders[t];
        if (s == a || s == b) continue;
        EncodedBound as = D[a * n + s];
        EncodedBound sb = D[s * n + b];
        if (as != kInfinity && sb != kInfinity && addBounds(as, sb) <= ab) return true;
    }
    return false;
}

void markLeaderEdges(const EncodedBound* D, uint32_t n, const uint32_t* leaders, uint32_t leaderCount, uint32_t* bits) {
    for (uint32_t x = 0; x < leaderCount; ++x) {
        uint32_t a = leaders[x];
        for (uint32_t y = 0; y < leaderCount; ++y) {
            uint32_t b = leaders[y];
            if (a == b || D[a * n + b] == kInfinity) continue;
            if (!impliedByThirdLeader(D, n, leaders, leaderCount, a, b)) setBit(bits, a * n + b);
        }
    }
}

// One cycle per class of two or more clocks: m0 -> m1 -> ... -> mk -> m0.
void markClassCycles(uint32_t n, const uint32_t* next, const uint32_t* leaders, uint32_t leaderCount, uint32_t* bits) {
    for (uint32_t x = 0; x < leaderCount; ++x) {
        uint32_t leader = leaders[x];
        if (next[leader] == kNoClass) continue;
        uint32_t m = leader;
        while (next[m] != kNoClass) {
            setBit(bits, m * n + next[m]);
            m = next[m];
        }
        setBit(bits, m * n + leader);
    }
}

}  // namespace

uint32_t analyseMinimalGraph(const EncodedBound* D, uint32_t n, uint32_t* bits) {
    if (n < 2) {
        bits[0] = 0;
        return 0;
    }
    const uint32_t words = minGraphWords(n);
    std::memset(bits, 0, words * sizeof *bits);
    if (n == 2) {
        setBit(bits, 1);
        if (D[2] == kInfinity) return 1;
        setBit(bits, 2);
        return 2;
    }
    ScratchWords scratch(2 * n);
    uint32_t* next = scratch.data();
    uint32_t* leaders = next + n;
    uint32_t leaderCount = formClasses(D, n, next, leaders);
    markLeaderEdges(D, n, leaders, leaderCount, bits);
    markClassCycles(n, next, leaders, leaderCount, bits);
    return countBits(bits, words);
}

uint32_t dropImplicitLowerBounds(const EncodedBound* D, uint32_t n, uint32_t* bits, uint32_t count) {
    for (uint32_t i = 1; i < n; ++i) {
        if (D[i] > 0 && minGraphBit(bits, i)) {
            bits[i >> 5] &= ~(1u << (i & 31));
            --count;
        }
    }
    return count;
}

}  // namespace dbm
