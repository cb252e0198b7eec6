// Process-wide state of the zone library and its start-up and exit order.
//
// Four structures live for the whole process, created in this order and torn
// down in the reverse order:
//   1. the intern table of matrix blocks (32768 buckets);
//   2. the recycling lists of blocks by dimension, with the shared zone of
//      dimension 1 (entered in the intern table);
//   3. the pool of federation headers (200 per chunk);
//   4. the pool of federation list nodes (600 per chunk).
// Each is a function-local static, and initZoneLibrary() (run by a static
// initialiser of this unit, and harmless to call again) creates them in that
// order. Function-local statics are destroyed in the reverse order of their
// construction, so the node pool goes first and the intern table last, after
// the unit zone has been taken out of it. The order does not depend on the
// unspecified order of static objects across files.
#pragma once

#include <cstdint>

#include "dbm/intern_table.h"
#include "dbm/matrix_block.h"
#include "dbm/zoneref.h"

namespace dbm {

// Recycling lists of matrix blocks, index = dimension; grows on demand.
struct MatrixFreeLists {
    static constexpr uint32_t kInitialSize = 16;

    MatrixBlock** lists = nullptr;
    uint32_t size = 0;
    zoneref_t unitZone{1};  // the shared zone of dimension 1

    MatrixFreeLists();
    ~MatrixFreeLists();
    MatrixFreeLists(const MatrixFreeLists&) = delete;
    MatrixFreeLists& operator=(const MatrixFreeLists&) = delete;
};

// Start-up of the recycling lists and the shared dimension-1 zone.
void initMatrixFreeLists(MatrixFreeLists& record);

MatrixInternTable& matrixInternTable();
MatrixFreeLists& matrixFreeLists();

// Creates the four structures in their order; later calls do nothing.
void initZoneLibrary();

}  // namespace dbm
