/*
 * Encodes int vectors and location-index vectors in the smallest form their values allow. Where
 * possible that is a constant, single-element or packed handle word; otherwise it is a bit-packed
 * entry in the inherited hash table. Each save first scans the vector for bit statistics and picks
 * a Layout. For entries it hands findOrInsert a match and a fill callback, each built from a copy
 * of a restartable element generator. Every reader goes through decode, which turns any handle
 * into a Decoded view of count, field width and field source. Plain fields are read sign-extended;
 * location fields are read unsigned and, when difference-coded, summed.
 */
#include "explore/compress_int_storage.h"

#include "base/hash.h"
#include "runtime/location_table.h"

#include <algorithm>
#include <cstring>

namespace storage {

namespace {

constexpr uint32_t kFillLoopLimit = 200;  // longer fills use std::fill
constexpr uint32_t kMaxInline = 23;       // longest vector in one packed word
// The constant form's count lives in bits 2-30 of the handle, 29 bits, so larger counts take
// another form.
constexpr uint32_t kConstantLimit = 1u << 29;
constexpr uint32_t kLongCount = 2048;  // from here the count has its own word

enum class Form { Constant, Single, Packed, Entry };

// How a vector is stored: form, field width in bits (packed forms and
// entries) and the entry's width code.
struct Layout {
    Form form;
    uint32_t width;
    uint32_t code;
};

Layout packed(uint32_t width) { return {Form::Packed, width, 0}; }
// Entry fields are 2^code bits wide; code 5 makes each field a whole 32-bit word.
Layout entry(uint32_t code) { return {Form::Entry, 1u << code, code}; }

// Only packed widths 1, 2, 4 and 8 reach this; 8 gives 3, so the exponent fits bits 2-3 of a
// packed word.
uint32_t widthExponent(uint32_t w) { return w == 1 ? 0 : w == 2 ? 1 : w == 4 ? 2 : 3; }

// Width 32 is handled apart because shifting 1u by 32 bits is undefined.
uint32_t fieldMask(uint32_t w) { return w == 32 ? 0xffffffffu : (1u << w) - 1; }

// Moves the field's top bit to bit 31 and shifts back arithmetically: with w 4, raw 0xF gives -1
// and raw 7 gives 7.
int32_t signExtend(uint32_t raw, uint32_t w) { return w == 32 ? int32_t(raw) : int32_t(raw << (32 - w)) >> (32 - w); }

// Plain (and masked) vectors: n selected elements; orBits, andBits and
// magnitude (the OR of v ^ (v >> 31)) over all values.
Layout choosePlain(uint32_t n, uint32_t orBits, uint32_t andBits, uint32_t m) {
    // Equal values with magnitude 0 are all 0 or all -1, the constant form. Otherwise, e.g. {3,
    // -2}: m = 3 | 1 = 3 and n = 2, so 4-bit packed fields. Each width's count limit keeps n * w
    // within the bits left after the count field.
    if (andBits == orBits && m == 0 && n < kConstantLimit) return {Form::Constant, 0, 0};
    if (n <= kMaxInline) {
        // A magnitude below 2^25 means the value fits the 26-bit two's complement single form.
        if (n == 1 && m < (1u << 25)) return {Form::Single, 0, 0};
        if (m <= 127) {
            if (m == 0) return packed(1);
            if (n <= 12 && m <= 1) return packed(2);
            if (n <= 6 && m <= 7) return packed(4);
            if (n <= 3) return packed(8);
        }
    }
    // Plain entry codes start at 1, so the narrowest plain entry field is 2 bits; magnitudes of
    // 2^15 and above take whole words.
    return entry(m <= 1 ? 1 : m <= 7 ? 2 : m <= 127 ? 3 : m < (1u << 15) ? 4 : 5);
}

// Location vectors: a the OR of the indices, d the OR of the unsigned steps.
Layout chooseLocations(uint32_t n, uint32_t a, uint32_t d, bool diff) {
    // Widths follow whichever values get stored. E.g. indices 1, 0, 1, 1: a = 1, but the step 0 -
    // 1 wraps to 0xffffffff, so absolute indices are stored in 1-bit packed fields.
    uint32_t v = diff ? d : a;
    if (n <= kMaxInline) {
        if (!diff && n == 1 && a <= 0x3fffff) return {Form::Single, 0, 0};
        if (v <= 255) {
            if (v <= 1) return packed(1);
            if (n <= 12 && v <= 3) return packed(2);
            if (n <= 6 && v <= 15) return packed(4);
            if (n <= 3) return packed(8);
        }
    }
    // Location codes start at 0 (1-bit fields), as indices are read unsigned.
    return entry(v <= 1 ? 0 : v <= 3 ? 1 : v <= 15 ? 2 : v <= 255 ? 3 : v < 0x10000 ? 4 : 5);
}

// Tag 2 marks plain values or absolute indices, tag 3 location steps.
uint32_t packedWord(uint32_t n, uint32_t w, uint32_t tag) { return (n << 4) | (widthExponent(w) << 2) | tag; }

// Words that n fields of w bits take in an entry.
uint32_t dataWords(uint32_t n, uint32_t w) { return uint32_t((uint64_t(n) * w + 31) / 32); }

uint32_t entryHeader(uint32_t hash, uint32_t n, uint32_t code, bool diff) {
    // From kLongCount on, the count field stays 0 and bit 3 is set; callers then pass the
    // count-word flag so findOrInsert stores and compares the count in the next word.
    return (hash & 0xffff0000u) | (n < kLongCount ? n << 5 : 8u) | (diff ? 16u : 0u) | code;
}

// Writes n fields of w bits taken from next() into data (zeroed here).
template <class Next>
void packFields(uint32_t* data, uint32_t n, uint32_t w, Next next) {
    // Whole-word fields are written directly; narrower ones are ORed in, so their words are
    // cleared first.
    if (w == 32) {
        for (uint32_t k = 0; k < n; ++k) data[k] = uint32_t(next());
        return;
    }
    std::memset(data, 0, size_t(dataWords(n, w)) * sizeof(uint32_t));
    uint32_t mask = fieldMask(w);
    for (uint32_t k = 0; k < n; ++k) {
        uint64_t bit = uint64_t(k) * w;
        // w is a power of two up to 16 here, so no field crosses a word: w 8, k 5 gives bit 40,
        // word 1, shift 8.
        data[bit >> 5] |= (uint32_t(next()) & mask) << (bit & 31);
    }
}

// True when the n fields equal next() truncated to w bits.
template <class Next>
bool fieldsMatch(const uint32_t* data, uint32_t n, uint32_t w, Next next) {
    uint32_t mask = fieldMask(w);
    for (uint32_t k = 0; k < n; ++k) {
        uint64_t bit = uint64_t(k) * w;
        // The saving vector's statistics chose w, and findOrInsert compares the header holding its
        // code first, so the vector's values fit w bits and truncation loses nothing.
        if (((data[bit >> 5] >> (bit & 31)) & mask) != (uint32_t(next()) & mask)) return false;
    }
    return true;
}

// A stored vector, decoded lazily: count, field source and how to read it.
struct Decoded {
    uint32_t n = 0;
    bool constant = false;  // every element is `value`
    int32_t value = 0;
    const uint32_t* data = nullptr;  // fields (null: inline, in `word`)
    uint32_t word = 0;               // inline fields, field 0 at bit 0
    uint32_t w = 32;
    bool diff = false;  // fields are steps of location indices

    // Inline fields in word are already shifted so field 0 starts at bit 0, read the same way as
    // entry data.
    const uint32_t* fields() const { return data ? data : &word; }
    uint32_t raw(uint32_t k) const {
        const uint32_t* f = fields();
        if (w == 32) return f[k];
        uint64_t bit = uint64_t(k) * w;
        return (f[bit >> 5] >> (bit & 31)) & fieldMask(w);
    }
};

// location: unsigned fields; plain: sign-extended ones.
Decoded decode(Handle h) {
    Decoded d;
    // Handle 0 decodes to an empty, non-constant vector with null data.
    if (h == 0) return d;
    uint32_t word = uint32_t(h);
    switch (word & 3) {
    case 0: {
        const uint32_t* e = wordsOf(h);
        uint32_t header = e[0];
        // With bit 3 set the count is the word after the header and data start one word later.
        bool longCount = (header & 8) != 0;
        d.n = longCount ? e[1] : (header >> 5) & 0x7ff;
        d.w = 1u << (header & 7);
        // Entries with 32-bit fields hold absolute indices even when the difference bit is set, so
        // diff is cleared.
        d.diff = (header & 16) != 0 && d.w != 32;
        d.data = e + 1 + longCount;
        return d;
    }
    case 1:
        d.n = (word >> 2) & 0x1fffffff;
        d.constant = true;
        // Bit 31 chooses between a vector of -1 and one of 0.
        d.value = (word & 0x80000000u) ? -1 : 0;
        return d;
    default: {
        uint32_t e = (word >> 2) & 3;
        // The count field has 5 - e bits from bit 4; the single form element * 64 + 14 has e = 3
        // and a 2-bit count field of 0.
        uint32_t count = (word >> 4) & ((1u << (5 - e)) - 1);
        if (count == 0) {
            d.n = 1;
            d.constant = true;
            d.value = int32_t(word) >> 6;  // plain reading; locations use word >> 6
            // Locations read this unsigned value, which forEachIndex emits for the single form.
            d.word = word >> 6;
            return d;
        }
        d.n = count;
        d.w = 1u << e;
        // Fields start at bit 9 - e, right after the count field.
        d.word = word >> (9 - e);
        d.diff = (word & 3) == 3;
        return d;
    }
    }
}

// Plain element k of a non-constant decoded vector.
int32_t plainAt(const Decoded& d, uint32_t k) { return signExtend(d.raw(k), d.w); }

// Calls emit(index) for the n location indices of h in order.
template <class Emit>
void forEachIndex(const Decoded& d, Emit emit) {
    if (d.constant) {  // the single form (locations have no constant form)
        for (uint32_t k = 0; k < d.n; ++k) emit(d.word);
        return;
    }
    uint32_t sum = 0;
    for (uint32_t k = 0; k < d.n; ++k) {
        uint32_t v = d.raw(k);
        // Steps are summed with unsigned wraparound, undoing saveLocations' subtraction, so
        // decreasing indices come back; emit returning false ends the walk.
        sum = d.diff ? sum + v : v;
        if (!emit(sum)) return;
    }
}

void fillValue(int32_t* out, uint32_t n, int32_t value) {
    if (n < kFillLoopLimit) base::fillWords(out, n, value);
    else
        std::fill(out, out + n, value);
}

// Writes the plain elements of d into out.
void unpackPlain(int32_t* out, const Decoded& d) {
    if (d.constant) {
        fillValue(out, d.n, d.value);
    } else if (d.w == 32) {
        // Only table entries have 32-bit fields, so data is set here.
        base::copyWordRange(out, reinterpret_cast<const int32_t*>(d.data), d.n);
    } else {
        for (uint32_t k = 0; k < d.n; ++k) out[k] = plainAt(d, k);
    }
}

}  // namespace

// Chooses the form of n values (statistics as in choosePlain) delivered by
// next(), and returns its handle, making a table entry when needed.
template <class Next>
Handle CompressIntStorage::saveValues(uint32_t n, uint32_t orBits, uint32_t andBits, uint32_t m, uint32_t hash,
                                      Next next) {
    // The empty vector is handle 0 whatever the hash.
    if (n == 0) return 0;
    Layout layout = choosePlain(n, orBits, andBits, m);
    switch (layout.form) {
    // E.g. five -1s give 5 * 4 + 1 = 21 with bit 31 set; orBits is nonzero here only for the all
    // -1 vector.
    case Form::Constant: return Handle(n * 4 + 1) | (orBits ? Handle(0x80000000u) : 0);
    // The unsigned multiply puts the value's low 26 bits in bits 6-31, and 14 sets tag 2 with e =
    // 3 and a zero count field.
    case Form::Single: return Handle(uint32_t(next()) * 64u + 14u);
    case Form::Packed: {
        uint32_t word = packedWord(n, layout.width, 2);
        uint32_t fields = 0;
        packFields(&fields, n, layout.width, next);
        // Packed layouts keep n * w within 24 bits, so the fields fit from bit 9 - e.
        return Handle(word | (fields << (9 - widthExponent(layout.width))));
    }
    case Form::Entry: break;
    }
    uint32_t w = layout.width;
    // match and fill each copy next, so each call starts at the first element; next itself was not
    // advanced on this path.
    return findOrInsert(
        hash, entryHeader(hash, n, layout.code, false), n >= kLongCount, n, dataWords(n, w),
        [&](const uint32_t* data) { return fieldsMatch(data, n, w, Next(next)); },
        [&](uint32_t* data) { packFields(data, n, w, Next(next)); });
}

Handle CompressIntStorage::save(const int32_t* values, uint32_t count, uint32_t hash) {
    uint32_t orBits = 0, andBits = ~0u, m = 0;
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t v = uint32_t(values[k]);
        orBits |= v;
        andBits &= v;
        // m takes v for non-negative values and ~v for negative ones, so its top bit bounds the
        // two's complement width: -8 adds 7, 8 adds 8.
        m |= uint32_t(values[k] ^ (values[k] >> 31));
    }
    const int32_t* p = values;
    return saveValues(count, orBits, andBits, m, hash, [p]() mutable { return *p++; });
}

Handle CompressIntStorage::saveMasked(const int32_t* values, uint32_t length, const uint32_t* mask, uint32_t maskWords,
                                      uint32_t hash) {
    uint32_t orBits = 0, andBits = ~0u, m = 0, n = 0;
    // The statistics span all length values, selected or not, while n counts only selected ones; a
    // constant handle then stands for the whole vector, as equalsMasked reads it.
    for (uint32_t k = 0; k < length; ++k) {
        uint32_t v = uint32_t(values[k]);
        orBits |= v;
        andBits &= v;
        m |= uint32_t(values[k] ^ (values[k] >> 31));
        n += isSelectedWithin(mask, maskWords, k);
    }
    uint32_t i = 0;
    // Each call skips unselected positions and returns the next selected value; copies in
    // saveValues restart from position 0.
    auto next = [values, mask, maskWords, i]() mutable {
        while (!isSelectedWithin(mask, maskWords, i)) ++i;
        return values[i++];
    };
    return saveValues(n, orBits, andBits, m, hash, next);
}

Handle CompressIntStorage::saveLocations(const Location* const* locations, uint32_t count, uint32_t hash,
                                         const LocationTable&) {
    if (count == 0) return 0;
    uint32_t a = 0, d = 0, previous = 0;
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t x = uint32_t(locations[k]->getIndex());
        a |= x;
        // Steps use unsigned subtraction, so a decrease wraps to a huge step; the first step is
        // the index itself, so for one element d equals a and diff stays false.
        d |= x - previous;
        previous = x;
    }
    // Difference coding is chosen only when the ORed steps are smaller than the ORed indices, e.g.
    // 5, 6, 7: a = 7, d = 5 | 1 | 1 = 5.
    bool diff = d < a;
    Layout layout = chooseLocations(count, a, d, diff);
    auto steps = [locations, diff, previous = 0u, k = 0u]() mutable {
        uint32_t x = uint32_t(locations[k++]->getIndex());
        uint32_t v = diff ? x - previous : x;
        previous = x;
        return int32_t(v);
    };
    switch (layout.form) {
    // With one element a is that index, stored from bit 6.
    case Form::Single: return Handle(a * 64u + 14u);
    case Form::Packed: {
        uint32_t fields = 0;
        packFields(&fields, count, layout.width, steps);
        uint32_t word = packedWord(count, layout.width, diff ? 3 : 2);
        return Handle(word | (fields << (9 - widthExponent(layout.width))));
    }
    default: break;
    }
    uint32_t w = layout.width;
    auto indices = [locations, k = 0u]() mutable { return locations[k++]->getIndex(); };
    // 32-bit entries store absolute indices even with the difference bit in the header, matching
    // decode.
    bool stepsStored = diff && w != 32;
    auto match = [&](const uint32_t* data) {
        // Each decltype copy restarts its generator at the first location.
        return stepsStored ? fieldsMatch(data, count, w, decltype(steps)(steps))
                           : fieldsMatch(data, count, w, decltype(indices)(indices));
    };
    auto fill = [&](uint32_t* data) {
        if (stepsStored) packFields(data, count, w, decltype(steps)(steps));
        else
            packFields(data, count, w, decltype(indices)(indices));
    };
    return findOrInsert(hash, entryHeader(hash, count, layout.code, diff), count >= kLongCount, count,
                        dataWords(count, w), match, fill);
}

uint32_t CompressIntStorage::length(Handle h) {
    if (h == 0) return 0;
    uint32_t word = uint32_t(h);
    switch (word & 3) {
    case 0: {
        const uint32_t* e = wordsOf(h);
        // Reads the count as decode does, without building a Decoded.
        return (e[0] & 8) ? e[1] : (e[0] >> 5) & 0x7ff;
    }
    case 1: return (word >> 2) & 0x1fffffff;
    default: {
        uint32_t e = (word >> 2) & 3;
        uint32_t count = (word >> 4) & ((1u << (5 - e)) - 1);
        // A zero count field is the single form, one element.
        return count == 0 ? 1 : count;
    }
    }
}

uint32_t CompressIntStorage::unpack(int32_t* out, Handle h) {
    Decoded d = decode(h);
    unpackPlain(out, d);
    return d.n;
}

bool CompressIntStorage::equals(const int32_t* values, uint32_t count, Handle h) {
    Decoded d = decode(h);
    if (d.n != count) return false;
    // The empty vector (handle 0) has no fields: equalWords would see its null
    // data and answer false, so a model without variables never found a state.
    if (count == 0) return true;
    // Constant and single forms both compare each value with d.value.
    if (d.constant) {
        for (uint32_t k = 0; k < count; ++k)
            if (values[k] != d.value) return false;
        return true;
    }
    // 32-bit fields occur only in entries, so d.data is set.
    if (d.w == 32) return base::equalWords(reinterpret_cast<const int32_t*>(d.data), values, count);
    for (uint32_t k = 0; k < count; ++k)
        if (plainAt(d, k) != values[k]) return false;
    return true;
}

uint32_t CompressIntStorage::unpackMasked(int32_t* out, uint32_t length, Handle h, const uint32_t* mask) {
    Decoded d = decode(h);
    uint32_t k = 0;
    for (uint32_t i = 0; i < length; ++i) {
        // Selected positions take stored elements in order; unselected ones, and every position
        // for an empty vector, become 0.
        if (d.n != 0 && isSelected(mask, i) && k < d.n) {
            out[i] = d.constant ? d.value : plainAt(d, k);
            ++k;
        } else {
            out[i] = 0;
        }
    }
    return d.n;
}

bool CompressIntStorage::equalsMasked(const int32_t* values, uint32_t length, Handle h, const uint32_t* mask,
                                      uint32_t maskWords) {
    Decoded d = decode(h);
    if (d.n != countSelected(length, mask, maskWords)) return false;
    if (d.constant && (uint32_t(h) & 3) == 1) {
        // The constant form stands for a whole vector of 0 or of -1.
        for (uint32_t i = 0; i < length; ++i)
            if (values[i] != d.value) return false;
        return true;
    }
    // The single form is constant too but has tag 10 or 11, so its value is compared at the one
    // selected position.
    uint32_t k = 0;
    for (uint32_t i = 0; i < length; ++i) {
        if (!isSelectedWithin(mask, maskWords, i)) continue;
        int32_t stored = d.constant ? d.value : plainAt(d, k);
        ++k;
        if (stored != values[i]) return false;
    }
    return true;
}

uint32_t CompressIntStorage::unpackLocations(const Location** out, Handle h, const LocationTable& base) {
    Decoded d = decode(h);
    uint32_t k = 0;
    forEachIndex(d, [&](uint32_t index) {
        // Each index is resolved to its location in base.
        out[k++] = &base.at(int32_t(index));
        return true;
    });
    return d.n;
}

bool CompressIntStorage::equalsLocations(const Location* const* locations, uint32_t count, const LocationTable&,
                                         Handle h) {
    Decoded d = decode(h);
    if (d.n != count) return false;
    bool equal = true;
    uint32_t k = 0;
    forEachIndex(d, [&](uint32_t index) {
        // A mismatch stops the walk and leaves equal false.
        equal = uint32_t(locations[k++]->getIndex()) == index;
        return equal;
    });
    return equal;
}

void CompressIntStorage::unpackChained(ChainRecord** out, ChainRecord* records, Handle h) {
    Decoded d = decode(h);
    for (uint32_t k = 0; k < d.n; ++k) {
        int32_t e = d.constant ? d.value : plainAt(d, k);
        // Each element indexes records; every record on that chain is written to out at its own
        // slot.
        for (ChainRecord* r = &records[e]; r != nullptr; r = r->next) out[r->slot] = r;
    }
}

}  // namespace storage
