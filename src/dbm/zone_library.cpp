// Matrix block allocation and recycling, and the start-up and exit of the
// zone library's process-wide structures (see zone_library.h).
#include "dbm/zone_library.h"

#include <cstring>
#include <new>

#include "base/exceptions.h"
#include "dbm/chunk_pool.h"
#include "dbm/matrix.h"

namespace dbm {

namespace {

// Set when the recycling lists are gone at exit: blocks released afterwards
// (by objects that outlive the zone library) go straight back to the
// allocator.
bool listsClosed = false;

MatrixBlock* newBlock(uint32_t n) { return static_cast<MatrixBlock*>(::operator new(matrixBlockBytes(n))); }
void freeBlock(MatrixBlock* block) { ::operator delete(block); }

MatrixBlock* popBlock(MatrixFreeLists& record, uint32_t n) {
    if (n < record.size && record.lists[n] != nullptr) {
        MatrixBlock* block = record.lists[n];
        record.lists[n] = block->nextBlock();
        return block;
    }
    return newBlock(n);
}

void pushBlock(MatrixFreeLists& record, MatrixBlock* block) {
    uint32_t n = block->dimension();
    if (n >= record.size) {
        uint32_t size = n + 8;
        MatrixBlock** grown = new MatrixBlock*[size]();
        std::memcpy(grown, record.lists, sizeof(MatrixBlock*) * record.size);
        delete[] record.lists;
        record.lists = grown;
        record.size = size;
    }
    block->next = record.lists[n];
    record.lists[n] = block;
}

}  // namespace

MatrixBlock* allocMatrixBlock(uint32_t n) {
    if (n == 0 || n > kMaxDimension)
        throw RuntimeException("zone dimension %u is outside the range 1 to %u", n, kMaxDimension);
    return popBlock(matrixFreeLists(), n);
}

void recycleMatrixBlock(MatrixBlock* block) {
    if (listsClosed) {
        freeBlock(block);
        return;
    }
    pushBlock(matrixFreeLists(), block);
}

void releaseMatrixBlock(MatrixBlock* block) {
    if (block->isInterned() && !listsClosed) matrixInternTable().unlink(block, false);
    recycleMatrixBlock(block);
}

MatrixFreeLists::MatrixFreeLists() { initMatrixFreeLists(*this); }

MatrixFreeLists::~MatrixFreeLists() {
    // Release the unit zone by hand: the accessors of this record must not be
    // used while it is being destroyed.
    MatrixBlock* unit = unitZone.relinquish();
    if (unit != nullptr && --unit->refCount == 0) {
        if (unit->isInterned()) matrixInternTable().unlink(unit, true);
        freeBlock(unit);
    }
    for (uint32_t n = 0; n < size; ++n) {
        for (MatrixBlock* b = lists[n]; b != nullptr;) {
            MatrixBlock* next = b->nextBlock();
            freeBlock(b);
            b = next;
        }
    }
    delete[] lists;
    lists = nullptr;
    size = 0;
    listsClosed = true;
}

void initMatrixFreeLists(MatrixFreeLists& record) {
    record.lists = new MatrixBlock*[MatrixFreeLists::kInitialSize]();
    record.size = MatrixFreeLists::kInitialSize;
    MatrixBlock* unit = popBlock(record, 1);
    unit->info = 1;
    unit->refCount = 1;
    unit->matrix()[0] = kLeZero;
    record.unitZone = zoneref_t::adopt(unit);
    record.unitZone.deduplicate();  // the table is empty: no other block is touched
}

MatrixInternTable& matrixInternTable() {
    static MatrixInternTable table;
    return table;
}

MatrixFreeLists& matrixFreeLists() {
    matrixInternTable();  // constructed first, destroyed last
    static MatrixFreeLists record;
    return record;
}

ChunkPool& fedHeaderPool() {
    matrixFreeLists();
    static ChunkPool pool(sizeof(FedHeader), kFedHeadersPerChunk);
    return pool;
}

ChunkPool& fedNodePool() {
    fedHeaderPool();
    static ChunkPool pool(sizeof(FedNode), kFedNodesPerChunk);
    return pool;
}

void initZoneLibrary() {
    matrixInternTable();
    matrixFreeLists();
    fedHeaderPool();
    fedNodePool();
}

namespace {
// The library is up before the entry point runs.
const bool zoneLibraryStarted = (initZoneLibrary(), true);
}  // namespace

}  // namespace dbm
