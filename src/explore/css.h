// CSS: the shared state store behind the inclusion-checking passed/waiting
// lists and passed lists of one search configuration.
//
// The store keeps symbolic states as entries of one zone each, indexed by
// their discrete part, and partitions the entries into numbered lists (ids
// from 1, handed out by newList) so that states move between lists without
// being copied. Vectors and zones are interned in a discrete storage and a
// zone storage that share one pooled allocator: an entry holds handles only.
//
// An entry (node_t) is one heap block: the header below followed directly by
// the list part of the list type that made it (allocateNode). Lists refer to
// an entry by the address of its list part.
//   next, hash           chain link and entry hash (ChainedHashTable record)
//   locations, variables, meta   discrete handles (meta may be 0: dropMeta)
//   zone                 zone storage handle
//   key                  the state's key at insertion
//   listAndFlags         bits 0-27 list id (0: no longer in the store),
//                        bit 28 waiting flag (an order may still point here)
// Invariants: an entry is in the table exactly when its list id is not 0;
// listCount(id) is the number of table entries with that id; entries with
// equal discrete parts share their location and variable handles. A removed
// entry whose waiting flag is set stays allocated with list id 0 until the
// list whose order points at it frees it (releaseFromOrder).
//
// A list set is an ordered set of list ids: for findMatch and firstInLists an
// empty set means every list, for moveLists and as an eliminate set it means
// none.
#pragma once

#include "base/object.h"
#include "explore/css_state.h"
#include "explore/discrete_storage.h"
#include "explore/zone_storage.h"
#include "runtime/chained_hash_table.h"

#include <cstdint>
#include <set>
#include <vector>

namespace dbm {
class fed_t;
class zoneref_t;
}  // namespace dbm

class CSS : public base::Object {
public:
    using ListSet = std::set<int32_t>;

    static constexpr uint32_t kListIdBits = 0x0fffffffu;
    static constexpr uint32_t kWaitingFlag = 0x10000000u;
    // Largest list id one store hands out.
    static constexpr uint32_t kMaxListId = kListIdBits;

    struct node_t : HashEntry {
        storage::Handle locations = 0;
        storage::Handle variables = 0;
        storage::Handle meta = 0;
        storage::Handle zone = 0;
        int32_t key = 0;
        uint32_t listAndFlags = 0;

        uint32_t listId() const { return listAndFlags & kListIdBits; }
        bool isWaiting() const { return (listAndFlags & kWaitingFlag) != 0; }
        void clearWaiting() { listAndFlags &= ~kWaitingFlag; }
        void* listPart() { return this + 1; }
        static node_t* ofListPart(void* part) { return static_cast<node_t*>(part) - 1; }
    };

    // A state with the hashes of its location vector and its variables
    // (base::hashBytes, seed 0), computed once by the caller.
    struct HashedState {
        uint32_t locationHash;
        uint32_t variableHash;
        CSSState* state;
    };

    // Entries with the discrete part of a state, in lists of a set.
    struct MatchCursor {
        const ListSet* lists;
        node_t* entry;
    };
    // Every entry of the lists of a set, in table order.
    struct ListCursor {
        const ListSet* lists;
        uint32_t bucket;
        node_t* entry;
    };

    // compact: compressed integers and minimal-graph zones with 16-bit
    // bounds; otherwise copied integers and zone copies with 16-bit bounds.
    CSS(uint32_t variableCount, uint32_t metaCount, bool compact);
    ~CSS() override;
    CSS(const CSS&) = delete;
    CSS& operator=(const CSS&) = delete;

    // The hashes of a state as every caller must compute them.
    HashedState hashState(CSSState* state) const;
    // Mix of the two hashes that chooses the entry's chain.
    static uint32_t entryHash(uint32_t locationHash, uint32_t variableHash);

    // A fresh list id with count 0. Throws Bug when the ids are exhausted.
    int32_t newList();
    int32_t listCount(int32_t id) const { return listCounts_[id]; }

    // An entry block with listPartBytes bytes of list part; the header is
    // zeroed. Throws std::bad_alloc.
    static node_t* allocateNode(size_t listPartBytes);
    static void freeNode(node_t* node);

    // Pre: listId != 0; zone is a zone of state's federation (not empty
    // unless of dimension 1). Fills the node's header, links it, counts it.
    void insertNode(const HashedState& s, const dbm::zoneref_t& zone, int32_t listId, node_t* node);
    // allocateNode and insertNode in one: the node is freed again when the
    // insertion throws. Pre as insertNode; answers the linked node.
    node_t* insertNewNode(const HashedState& s, const dbm::zoneref_t& zone, int32_t listId, size_t listPartBytes);

    // The cursors keep the address of the list set: it must outlive them.
    MatchCursor findMatch(const HashedState& s, const ListSet& lists) const;
    MatchCursor findMatch(const HashedState& s, ListSet&& lists) const = delete;
    void nextMatch(MatchCursor& cursor) const;
    ListCursor firstInLists(const ListSet& lists) const;
    ListCursor firstInLists(ListSet&& lists) const = delete;
    void nextInLists(ListCursor& cursor) const;

    // Takes the entry out of the store: counts, chain and handles. A waiting
    // entry keeps its block with list id 0; any other is freed. Nothing for
    // an entry that is already out of the store.
    void removeNode(node_t* node);
    // Moves the entry to list id (0 removes it). Nothing for an entry that is
    // already out of the store.
    void moveNode(node_t* node, int32_t id);
    void moveLists(const ListSet& lists, int32_t target);
    // For a list that takes an entry out of its order: frees the block of an
    // entry that is out of the store, else clears its waiting flag.
    static void releaseFromOrder(node_t* node);

    void dropMeta(void* listPart);
    // Writes the stored state into target (a 0 meta handle leaves the meta
    // variables as they were); the federation becomes the entry's zone.
    void readState(void* listPart, CSSState& target);

    // 0: not covered by and not covering; 1: the entry is covered by a zone
    // of federation; 2: every zone was covered and removed from federation.
    int relateAndEliminate(dbm::fed_t& federation, int32_t key, node_t* entry);
    // True when the state is covered; otherwise federation has lost the zones
    // that entries of the relate set cover, and entries of the eliminate set
    // that the state covers are removed.
    bool checkInclusion(const HashedState& s, dbm::fed_t& federation, const ListSet& eliminate, const ListSet& relate);
    void hullWithNode(dbm::fed_t& federation, void* listPart);

    uint32_t entryCount() const { return table_.size(); }
    uint32_t bucketCount() const { return table_.getBucketCount(); }
    storage::DiscreteStorage& discreteStorage() const { return *discrete_; }
    storage::ZoneStorage& zoneStorage() const { return *zones_; }
    uint32_t variableCount() const { return variableCount_; }
    uint32_t metaCount() const { return metaCount_; }

private:
    friend class CSSTestAccess;

    static bool inSet(const ListSet& lists, uint32_t id) { return lists.empty() || lists.count(int32_t(id)) != 0; }
    bool matches(const node_t* e, uint32_t hash, const CSSState& state, const ListSet& lists) const;
    void releaseHandles(node_t* node);

    uint32_t nextListId_ = 1;
    uint32_t listIdLimit_ = kMaxListId;
    uint32_t variableCount_;
    uint32_t metaCount_;
    ChainedHashTable table_;
    std::vector<int32_t> listCounts_;
    base::ObjectRef<storage::DiscreteStorage> discrete_;
    base::ObjectRef<storage::ZoneStorage> zones_;
};
