// The decode cache of a zone storage: recently used stored zones kept as full
// matrices, so that a zone compared many times is decoded once.
//
// kSlots slots; the slot of a handle is its numeric value modulo kSlots and
// holds at most one zone (handle, dimension d, d*d bounds). A newer zone
// replaces an older one in its slot, reusing the matrix when the dimension
// is the same.
#pragma once

#include "dbm/bound.h"
#include "explore/storage_words.h"

#include <cstdint>
#include <memory>

namespace storage {

class ZoneDecodeCache {
public:
    static constexpr uint32_t kSlots = 373;

    struct Slot {
        Handle handle = 0;
        uint32_t dimension = 0;
        std::unique_ptr<dbm::EncodedBound[]> matrix;
    };

    // The slot holding h, or null.
    const Slot* find(Handle h) const {
        const Slot& s = slots_[h % kSlots];
        return s.handle == h && s.matrix ? &s : nullptr;
    }
    // Keeps a copy of matrix m (dimension d) under h. Nothing when h is cached.
    void put(Handle h, const dbm::EncodedBound* m, uint32_t d);
    // Empties the slot of h when it holds h.
    void forget(Handle h) {
        Slot& s = slots_[h % kSlots];
        if (s.handle == h) s.handle = 0;
    }
    // Frees and empties every slot.
    void clear();

private:
    Slot slots_[kSlots];
};

}  // namespace storage
