// zoneref_t::formatConstraints: a zone as a conjunction of clock constraints,
// "(1<=x && y==2 && x-y<=1)". The selected entries are marked in a bit matrix
// of n*n bits (bit i*n + j for entry (i, j)): every finite off-diagonal entry
// for the full form, the minimal constraint graph without the implicit lower
// bounds x >= 0 for the minimal form. An entry whose transposed entry makes
// the difference exact is written once, as an equality.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "dbm/clock_accessor.h"
#include "dbm/min_graph.h"
#include "dbm/zoneref.h"

namespace dbm {

namespace {

constexpr uint32_t kStackBitWords = 128;  // zones up to dimension 64

class BitMatrix {
public:
    explicit BitMatrix(uint32_t n) : words_((size_t(n) * n + 31) / 32) {
        if (words_ > kStackBitWords) heap_.assign(words_, 0);
        else
            std::fill(local_, local_ + words_, 0u);
    }
    uint32_t* data() { return words_ > kStackBitWords ? heap_.data() : local_; }
    bool test(size_t k) { return (data()[k >> 5] >> (k & 31)) & 1; }
    void set(size_t k) { data()[k >> 5] |= 1u << (k & 31); }
    void clear(size_t k) { data()[k >> 5] &= ~(1u << (k & 31)); }

private:
    size_t words_;
    uint32_t local_[kStackBitWords];
    std::vector<uint32_t> heap_;
};

std::string number(const char* format, int32_t value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

std::string opNumber(const char* op, int32_t value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%d", op, value);
    return buf;
}

// One constraint for entry (i, j) with bound u and transposed bound v.
std::string constraintText(const ClockAccessor& names, uint32_t i, uint32_t j, EncodedBound u, bool equality) {
    int32_t c = constantOf(u);
    if (equality) {
        if (i == 0) return names.nameOfClock(j) + number("==%d", -c);
        if (j == 0) return names.nameOfClock(i) + number("==%d", c);
        if (u == kLeZero) return names.nameOfClock(i) + "==" + names.nameOfClock(j);
        return names.nameOfClock(i) + "-" + names.nameOfClock(j) + number("==%d", c);
    }
    const char* op = isStrict(u) ? "<" : "<=";
    if (i == 0) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%d%s", -c, op);
        return buf + names.nameOfClock(j);
    }
    if (j == 0) return names.nameOfClock(i) + opNumber(op, c);
    if (c == 0) return names.nameOfClock(i) + op + names.nameOfClock(j);
    return names.nameOfClock(i) + "-" + names.nameOfClock(j) + opNumber(op, c);
}

}  // namespace

std::string zoneref_t::formatConstraints(const ClockAccessor* accessor, bool all) const {
    if (isEmpty()) return "false";
    uint32_t n = getDimension();
    const EncodedBound* D = matrix();
    BitMatrix marks(n);
    uint32_t count;
    if (all) {
        count = n * (n - 1);
        for (size_t k = 0; k < size_t(n) * n; ++k)
            if (k / n != k % n && D[k] != kInfinity) marks.set(k);
    } else {
        count = analyseMinimalGraph(D, n, marks.data());
        count = dropImplicitLowerBounds(D, n, marks.data(), count);
    }
    if (count == 0) return "true";
    std::string text = "(";
    bool first = true;
    for (uint32_t i = 0; i < n && count > 0; ++i) {
        for (uint32_t j = 0; j < n && count > 0; ++j) {
            size_t k = size_t(i) * n + j;
            if (!marks.test(k)) continue;
            EncodedBound u = D[k], v = D[size_t(j) * n + i];
            bool equality = v != kInfinity && addBounds(u, v) == kLeZero;
            if (equality && marks.test(size_t(j) * n + i)) {
                marks.clear(size_t(j) * n + i);
                --count;
            }
            if (!first) text += " && ";
            first = false;
            text += constraintText(*accessor, i, j, u, equality);
            --count;
        }
    }
    return text + ")";
}

}  // namespace dbm
