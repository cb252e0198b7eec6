// Layout of the stored (encoded) zone form, shared by its writer and readers.
//
// An encoded zone is a word array whose first word is the header:
//   bits 0-15  dimension n (clocks including the reference clock)
//   bit 16     bounds are 16-bit signed halves, two to a word (lower address first)
//   bit 17     pair-list layout (only together with bit 18)
//   bit 18     minimal graph (clear: copy of the matrix without its diagonal)
//   bits 19-20 pair-list index width: 0 = 4-bit, 1 = 8-bit, 2 = 16-bit indices
//   bit 21     minimal forms: the constraint count is the word after the header
//   bits 22-31 minimal forms with fewer than 1024 constraints: the count
// Bits 16-18 are the form code; codes 2 and 3 are never written (corrupt).
//
// Copy forms: the n(n-1) off-diagonal entries in row-major order, one a word
// or two a word (16-bit: 0x7ffe stands for no bound).
// Minimal forms: [count word] bounds of the constraints in increasing entry
// index (16-bit section padded to whole words), then either the n² bit matrix
// of the graph or one (i, j) pair per constraint, row in the low half of each
// pair, packed from the low bits of each word up.
// One-word forms: header 0 or 1 (dimension 0 or 1), and n | 0x60000 (minimal,
// no constraints: the unconstrained zone of dimension n).
#pragma once

#include "dbm/bound.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace dbm::encoded {

constexpr uint32_t kDimensionMask = 0xffff;
constexpr uint32_t kHalfBounds = 1u << 16;
constexpr uint32_t kPairList = 1u << 17;
constexpr uint32_t kMinimal = 1u << 18;
constexpr uint32_t kWidthShift = 19;
constexpr uint32_t kWidthMask = 3u << kWidthShift;
constexpr uint32_t kCountWord = 1u << 21;
constexpr uint32_t kCountShift = 22;
constexpr uint32_t kMaxInlineCount = 1023;
constexpr uint32_t kFormShift = 16;

// Form codes (bits 16-18).
enum Form : uint32_t {
    Copy32 = 0,
    Copy16 = 1,
    Corrupt2 = 2,
    Corrupt3 = 3,
    BitMatrix32 = 4,
    BitMatrix16 = 5,
    PairList32 = 6,
    PairList16 = 7,
};

// The 16-bit stand-in for "no bound"; finite 16-bit values lie in [-32766, 32765].
constexpr uint32_t kHalfInfinity = 0x7ffe;
// Largest magnitude mark that still allows 16-bit bounds.
constexpr uint32_t kMaxHalfMark = 32765;

inline uint32_t dimensionOf(uint32_t header) { return header & kDimensionMask; }
inline Form formOf(uint32_t header) { return static_cast<Form>((header >> kFormShift) & 7); }
inline bool isCorruptForm(Form f) { return f == Corrupt2 || f == Corrupt3; }
inline bool isMinimalForm(Form f) { return f >= BitMatrix32; }
inline bool hasHalfBounds(Form f) { return (f & 1) != 0; }

// Bits of one packed (i, j) pair for a width code.
inline uint32_t pairBits(uint32_t widthCode) { return 8u << widthCode; }
// Width code chosen for dimension n: 4-bit indices up to 16 clocks, 8-bit up to 256.
inline uint32_t widthCodeFor(uint32_t n) { return n <= 16 ? 0 : n <= 256 ? 1 : 2; }

// Magnitude mark of one bound: v for v >= 0, -v - 1 for v < 0. The largest
// mark over all finite bounds tells whether they all fit 16 bits
// (mark <= kMaxHalfMark, that is every value in [-32766, 32765]). The marks
// are combined by their maximum, never OR-ed: an OR can exceed every single
// mark (32765 | 2 = 32767) and would refuse bounds that fit.
inline uint32_t markOf(EncodedBound v) { return static_cast<uint32_t>(v ^ (v >> 31)); }
// Mark of one matrix entry: 0 for no bound, which is stored as kHalfInfinity.
inline uint32_t entryMarkOf(EncodedBound v) { return v == kInfinity ? 0 : markOf(v); }

inline EncodedBound fromHalf(uint32_t half) {
    half &= 0xffff;
    return half == kHalfInfinity ? kInfinity : static_cast<EncodedBound>(static_cast<int16_t>(half));
}

inline uint32_t toHalf(EncodedBound v) { return v == kInfinity ? kHalfInfinity : static_cast<uint32_t>(v) & 0xffff; }

// Bound number k of a run of 16-bit bounds (two a word, lower address first).
inline EncodedBound halfAt(const uint32_t* words, uint32_t k) {
    uint16_t half;
    std::memcpy(&half, reinterpret_cast<const char*>(words) + 2 * std::size_t{k}, sizeof half);
    return fromHalf(half);
}

inline void storeHalf(uint32_t* words, uint32_t k, EncodedBound v) {
    auto half = static_cast<uint16_t>(toHalf(v));
    std::memcpy(reinterpret_cast<char*>(words) + 2 * std::size_t{k}, &half, sizeof half);
}

inline uint32_t copyEntries(uint32_t n) { return n * (n - 1); }

// Words of each layout, header included; c constraints.
inline uint32_t copySize(uint32_t n, bool half) { return n < 2 ? 1 : 1 + (half ? copyEntries(n) / 2 : copyEntries(n)); }
inline uint32_t minimalHeadWords(uint32_t c) { return c > kMaxInlineCount ? 2 : 1; }
inline uint32_t boundWords(uint32_t c, bool half) { return half ? (c + 1) / 2 : c; }
inline uint32_t bitMatrixSize(uint32_t n, uint32_t c, bool half) {
    return minimalHeadWords(c) + boundWords(c, half) + (n * n + 31) / 32;
}
inline uint32_t pairListSize(uint32_t c, bool half, uint32_t widthCode) {
    return minimalHeadWords(c) + boundWords(c, half) + (c * pairBits(widthCode) + 31) / 32;
}

// Constraint count of a minimal form, and the first word after the count.
inline uint32_t minimalCount(const uint32_t* form) { return (form[0] & kCountWord) ? form[1] : form[0] >> kCountShift; }
inline const uint32_t* minimalBounds(const uint32_t* form) { return form + ((form[0] & kCountWord) ? 2 : 1); }

// Ends the process on a stored zone with a never-written form code: writes
// the red "invalid encoded DBM" line for the given operation text (for
// instance " fatal error: invalid encoded DBM to read") to standard error and
// exits with status 2 without unwinding.
[[noreturn]] void failCorruptForm(const char* text);

inline constexpr const char* kCorruptCompare = " fatal error: invalid encoded DBM to compare with";
inline constexpr const char* kCorruptTest = " fatal error: invalid encoded DBM to test";
inline constexpr const char* kCorruptRead = " fatal error: invalid encoded DBM to read";
inline constexpr const char* kCorruptRelation = " fatal error: invalid encoded DBM to compute relation with";

}  // namespace dbm::encoded
