/*
 * Saves a zone as its minimal constraint graph, analysing the graph once so that the same analysis
 * serves both the equality check against stored entries and the writing of a new one.
 */
#include "explore/min_dbm_storage.h"

#include "dbm/encoded.h"
#include "dbm/min_graph.h"

#include <cassert>

namespace storage {

Handle MinDBMStorage::save(const dbm::zoneref_t& zone, uint32_t hash) {
    uint32_t d = zone.getDimension();
    // A zone over the reference clock alone is not stored; it gets handle 0.
    if (d == 1) return 0;
    assert(!zone.isEmpty());
    const dbm::EncodedBound* m = zone.matrix();
    bits_.assign(dbm::minGraphWords(d), 0);
    uint32_t count = dbm::analyseMinimalGraph(m, d, bits_.data());
    Handle h = findOrInsert(
        hash, [&](dbm::EncodedDBM form) { return dbm::equalsEncodedAnalysed(m, d, bits_.data(), count, form); },
        [&] {
            return dbm::writeEncodedAnalysed(m, d, bits_.data(), count, use16(), allocator_.get(), base::allocateWords,
                                             base::releaseWords, kLeadingWords);
        });
    cacheMatrix(h, m, d);
    return h;
}

}  // namespace storage
