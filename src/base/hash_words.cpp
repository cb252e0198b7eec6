// Word-array helpers of hash.h that are not inline: comparison against one
// value, numbering of set bits, stepping past a double, and the unsigned sort.
#include "base/hash.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace base {

uint32_t differsFromValue(const uint32_t* a, size_t count, uint32_t value) {
    size_t rest = count & 7;
    uint32_t diff = 0;
    for (size_t k = 0; k < rest; ++k) diff |= a[k] ^ value;
    if (diff) return diff;
    for (size_t k = rest; k < count; k += 8) {
        diff = (a[k] ^ value) | (a[k + 1] ^ value) | (a[k + 2] ^ value) | (a[k + 3] ^ value) | (a[k + 4] ^ value) |
               (a[k + 5] ^ value) | (a[k + 6] ^ value) | (a[k + 7] ^ value);
        if (diff) return diff;
    }
    return 0;
}

uint32_t indexSetBits(const uint32_t* bits, uint32_t words, uint32_t* index) {
    uint32_t counter = 0;
    for (uint32_t i = 0; i < words; ++i) {
        for (uint32_t w = bits[i]; w != 0; w &= w - 1) index[32 * i + __builtin_ctz(w)] = counter++;
    }
    return counter;
}

namespace {
void checkStep(double step) {
    if (!(step > 0)) throw std::invalid_argument("step for the next double must be positive");
}
}  // namespace

double nextDoubleAbove(double a, double step) {
    checkStep(step);
    if (std::isinf(a)) return a;
    double s = a + step;
    while (s <= a) {
        step *= 2;
        s = a + step;
    }
    return s;
}

double nextDoubleBelow(double a, double step) {
    checkStep(step);
    if (std::isinf(a)) return a;
    double s = a - step;
    while (s >= a) {
        step *= 2;
        s = a - step;
    }
    return s;
}

namespace {
// Quicksort over the inclusive range [first, last], middle pivot; recurses on
// the smaller part and loops over the larger one.
void sortRange(uint32_t* a, ptrdiff_t first, ptrdiff_t last) {
    while (last - first >= 2) {
        uint32_t pivot = a[first + (last - first) / 2];
        ptrdiff_t i = first, j = last;
        while (i <= j) {
            while (a[i] < pivot) ++i;
            while (a[j] > pivot) --j;
            if (i <= j) std::swap(a[i++], a[j--]);
        }
        if (j - first < last - i) {
            sortRange(a, first, j);
            first = i;
        } else {
            sortRange(a, i, last);
            last = j;
        }
    }
    if (last - first == 1 && a[first] > a[last]) std::swap(a[first], a[last]);
}
}  // namespace

void sortWords(uint32_t* a, size_t count) {
    if (count < 2) return;
    sortRange(a, 0, static_cast<ptrdiff_t>(count) - 1);
}

}  // namespace base
