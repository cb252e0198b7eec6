// Writers of the stored zone form: copy forms, the small-dimension forms and
// the minimal-graph forms (bit matrix or pair list). The size of the chosen
// form is computed before anything is written, so one block of the exact size
// is taken from the caller's allocation callback.
#include "dbm/encoded.h"

#include "dbm/encoded_format.h"
#include "dbm/encoded_scratch.h"
#include "dbm/min_graph.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

namespace dbm {

using namespace encoded;

namespace {

// Largest magnitude mark of the finite entries among count entries.
uint32_t markOfEntries(const EncodedBound* D, uint32_t count) {
    uint32_t mark = 0;
    for (uint32_t k = 0; k < count; ++k) mark = std::max(mark, entryMarkOf(D[k]));
    return mark;
}

bool useHalfBounds(const EncodedBound* D, uint32_t n, bool allow16) {
    return allow16 && markOfEntries(D, n * n) <= kMaxHalfMark;
}

uint32_t* takeBlock(uint32_t size, void* context, base::AllocateWordsFn alloc, uint32_t leading) {
    return alloc(leading + size, context);
}

uint32_t* writeOneWord(uint32_t header, void* context, base::AllocateWordsFn alloc, uint32_t leading) {
    uint32_t* block = takeBlock(1, context, alloc, leading);
    block[leading] = header;
    return block;
}

// Off-diagonal entries of D in row-major order, one a word or two a word.
template <bool Half>
void writeCopyEntries(const EncodedBound* D, uint32_t n, uint32_t* out) {
    uint32_t k = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const EncodedBound* row = D + i * n;
        for (uint32_t j = 0; j < n; ++j) {
            if (j == i) continue;
            if constexpr (Half) storeHalf(out, k, row[j]);
            else
                out[k] = static_cast<uint32_t>(row[j]);
            ++k;
        }
    }
}

uint32_t* writeCopy(const EncodedBound* D, uint32_t n, bool half, void* context, base::AllocateWordsFn alloc,
                    uint32_t leading) {
    uint32_t* block = takeBlock(copySize(n, half), context, alloc, leading);
    uint32_t* form = block + leading;
    form[0] = n | (half ? kHalfBounds : 0);
    if (half) writeCopyEntries<true>(D, n, form + 1);
    else
        writeCopyEntries<false>(D, n, form + 1);
    return block;
}

// Dimensions 0 to 2: the header alone for n <= 1; for n = 2 the unconstrained
// one-word form or a copy of the two off-diagonal entries, with 16-bit bounds
// only when the caller allows them and both fit.
uint32_t* writeSmall(const EncodedBound* D, uint32_t n, bool allow16, void* context, base::AllocateWordsFn alloc,
                     uint32_t leading) {
    if (n < 2) return writeOneWord(n, context, alloc, leading);
    if (D[1] == kLeZero && D[2] == kInfinity) return writeOneWord(2 | kMinimal | kPairList, context, alloc, leading);
    const bool half = allow16 && std::max(entryMarkOf(D[1]), entryMarkOf(D[2])) <= kMaxHalfMark;
    return writeCopy(D, 2, half, context, alloc, leading);
}

struct MinimalLayout {
    bool half;
    bool pairList;
    uint32_t widthCode;
    uint32_t size;
};

uint32_t minimalHeader(uint32_t n, uint32_t count, const MinimalLayout& layout) {
    uint32_t header = n | kMinimal | (layout.half ? kHalfBounds : 0);
    if (layout.pairList) header |= kPairList | (layout.widthCode << kWidthShift);
    header |= count > kMaxInlineCount ? kCountWord : count << kCountShift;
    return header;
}

// Bounds of the set bits (increasing entry index), then the constraint set.
void writeMinimalBody(const EncodedBound* D, uint32_t n, const uint32_t* bits, uint32_t count,
                      const MinimalLayout& layout, uint32_t* bounds) {
    const uint32_t words = minGraphWords(n);
    uint32_t* set = bounds + boundWords(count, layout.half);
    if (layout.half && (count & 1)) bounds[count / 2] = 0;  // zero padding half
    const uint32_t pairWidth = pairBits(layout.widthCode);
    const uint32_t indexBits = pairWidth / 2;
    if (layout.pairList) std::memset(set, 0, ((count * pairWidth + 31) / 32) * sizeof *set);
    uint32_t c = 0;
    for (uint32_t w = 0; w < words; ++w) {
        for (uint32_t word = bits[w]; word != 0; word &= word - 1) {
            uint32_t k = w * 32 + static_cast<uint32_t>(std::countr_zero(word));
            if (layout.half) storeHalf(bounds, c, D[k]);
            else
                bounds[c] = static_cast<uint32_t>(D[k]);
            if (layout.pairList) {
                uint32_t pair = (k / n) | ((k % n) << indexBits);
                uint32_t bit = c * pairWidth;
                set[bit / 32] |= pair << (bit % 32);
            }
            ++c;
        }
    }
    assert(c == count);
    if (!layout.pairList) std::memcpy(set, bits, words * sizeof *set);
}

MinimalLayout chooseLayout(uint32_t n, uint32_t count, bool half) {
    const uint32_t widthCode = widthCodeFor(n);
    const uint32_t copy = copySize(n, half);
    const uint32_t matrix = bitMatrixSize(n, count, half);
    const uint32_t pairs = pairListSize(count, half, widthCode);
    if (copy <= matrix && copy <= pairs) return {half, false, widthCode, 0};
    if (matrix <= pairs && matrix < copy) return {half, false, widthCode, matrix};
    return {half, true, widthCode, pairs};
}

}  // namespace

uint32_t* writeEncoded(const EncodedBound* D, uint32_t n, bool minimal, bool allow16, void* context,
                       base::AllocateWordsFn alloc, base::ReleaseWordsFn release, uint32_t leading) {
    assert(n <= kDimensionMask);
    if (minimal) {
        ScratchWords bits(minGraphWords(n) + 1);
        uint32_t count = analyseMinimalGraph(D, n, bits.data());
        return writeEncodedAnalysed(D, n, bits.data(), count, allow16, context, alloc, release, leading);
    }
    if (n <= 2) return writeSmall(D, n, allow16, context, alloc, leading);
    return writeCopy(D, n, useHalfBounds(D, n, allow16), context, alloc, leading);
}

uint32_t* writeEncodedAnalysed(const EncodedBound* D, uint32_t n, uint32_t* bits, uint32_t count, bool allow16,
                               void* context, base::AllocateWordsFn alloc, base::ReleaseWordsFn /*release*/,
                               uint32_t leading) {
    assert(n <= kDimensionMask);
    if (n >= 2) count = dropImplicitLowerBounds(D, n, bits, count);
    if (count == 0) return writeOneWord(n | kMinimal | kPairList, context, alloc, leading);
    if (n <= 2) return writeSmall(D, n, allow16, context, alloc, leading);
    const MinimalLayout layout = chooseLayout(n, count, useHalfBounds(D, n, allow16));
    if (layout.size == 0) return writeCopy(D, n, layout.half, context, alloc, leading);
    uint32_t* block = takeBlock(layout.size, context, alloc, leading);
    uint32_t* form = block + leading;
    form[0] = minimalHeader(n, count, layout);
    uint32_t* bounds = form + 1;
    if (count > kMaxInlineCount) *bounds++ = count;
    writeMinimalBody(D, n, bits, count, layout, bounds);
    return block;
}

}  // namespace dbm
