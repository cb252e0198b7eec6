// MinDBMStorage: the zone storage that keeps every zone as its minimal
// constraint graph (dbm::writeEncodedAnalysed). The graph of a zone is
// analysed once per save and serves both the comparison with every candidate
// entry and the writing of a new one; everything else is DBMStorage's.
#pragma once

#include "explore/dbm_storage.h"

#include <vector>

namespace storage {

class MinDBMStorage : public DBMStorage {
public:
    using DBMStorage::DBMStorage;

    Handle save(const dbm::zoneref_t& zone, uint32_t hash) override;

private:
    std::vector<uint32_t> bits_;  // analysis of the zone being saved
};

}  // namespace storage
