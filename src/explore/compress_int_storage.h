// CompressIntStorage: a discrete storage that packs elements into as few bits
// as their values need and keeps short vectors inside the handle word.
//
// Handle forms, by the low two bits of the handle word (bit positions within
// the low 32 bits):
//   00, value 0   the empty vector
//   00, other     address of the header word of a table entry (below)
//   01            constant vector: bits 2-30 the count (below 2^29); bit 31
//                 set: every element is -1, clear: every element is 0
//   10            packed vector: bits 2-3 e, fields of w = 2^e bits; bits 4 to
//                 8-e the count n >= 1; from bit 9-e n fields, element 0
//                 lowest; plain vectors hold w-bit two's complement values,
//                 location vectors unsigned indices
//   11            as 10 with the differences of successive location indices
//                 (the first relative to index 0); location vectors only
//   10/11 with a zero count field: single element in bits 6-31 (26-bit two's
//                 complement, or an unsigned location index); the word is
//                 always element * 64 + 14
//
// A table entry (see CopyIntStorage for the table) has the header
//   bits 0-2 width code c (w = 2^c bits; 5: plain words), bit 3 count in the
//   next word (count >= 2048, count field 0), bit 4 difference coding
//   (location vectors; with c = 5 the words hold absolute indices anyway),
//   bits 5-15 the count when below 2048, bits 16-31 bits 16-31 of the hash,
// then the count word when bit 3 is set, then ceil(n * w / 32) data words in
// which element k takes the w bits from bit (k * w) % 32 of word k * w / 32.
#pragma once

#include "explore/copy_int_storage.h"

namespace storage {

class CompressIntStorage : public CopyIntStorage {
public:
    using CopyIntStorage::CopyIntStorage;

    void unpackChained(ChainRecord** out, ChainRecord* records, Handle h) override;
    uint32_t unpackLocations(const Location** out, Handle h, const LocationTable& base) override;
    Handle saveLocations(const Location* const* locations, uint32_t count, uint32_t hash,
                         const LocationTable& base) override;
    bool equalsLocations(const Location* const* locations, uint32_t count, const LocationTable& base,
                         Handle h) override;
    uint32_t unpack(int32_t* out, Handle h) override;
    Handle save(const int32_t* values, uint32_t count, uint32_t hash) override;
    bool equals(const int32_t* values, uint32_t count, Handle h) override;
    uint32_t unpackMasked(int32_t* out, uint32_t length, Handle h, const uint32_t* mask) override;
    Handle saveMasked(const int32_t* values, uint32_t length, const uint32_t* mask, uint32_t maskWords,
                      uint32_t hash) override;
    bool equalsMasked(const int32_t* values, uint32_t length, Handle h, const uint32_t* mask,
                      uint32_t maskWords) override;
    uint32_t length(Handle h) override;

private:
    template <class Next>
    Handle saveValues(uint32_t n, uint32_t orBits, uint32_t andBits, uint32_t magnitude, uint32_t hash, Next next);
    template <class Next>
    Handle saveIndices(uint32_t n, const uint32_t* indices, uint32_t hash, Next next);
};

}  // namespace storage
