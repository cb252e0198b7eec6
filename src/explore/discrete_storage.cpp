/*
 * Chooses the discrete storage: kind 1 gives the bit-packed CompressIntStorage, every other kind
 * CopyIntStorage; only compactness level 2 maps to kind 1.
 */
#include "explore/discrete_storage.h"

#include "explore/compress_int_storage.h"
#include "explore/copy_int_storage.h"

namespace storage {

DiscreteStorage* createDiscreteStorage(base::DataAllocator* allocator, uint32_t growthShift, int kind) {
    if (kind == 1) return new CompressIntStorage(allocator, growthShift);
    return new CopyIntStorage(allocator, growthShift);
}

const char* discreteStorageName(int kind) { return kind == 1 ? "Compress integers" : "Copy integers"; }

int discreteStorageKindOfLevel(int level) { return level == 2 ? 1 : 0; }

}  // namespace storage
