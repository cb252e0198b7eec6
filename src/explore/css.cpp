/*
 * Keeps symbolic states as hashed entries, each a header followed by a list part of caller-chosen
 * size, and moves them between numbered lists by rewriting the list id in the header. Callers hash
 * a state once with hashState. They then either insert it or run checkInclusion. checkInclusion
 * walks findMatch and nextMatch along the chain of the entry hash and lets relateAndEliminate trim
 * the federation. removeNode keeps a block that an order still points at, and releaseFromOrder
 * frees it later.
 */
#include "explore/css.h"

#include "base/hash.h"
#include "dbm/fed.h"
#include "runtime/runtime_errors.h"

#include <cassert>
#include <new>

namespace {

constexpr int kCompressedIntegers = 1;
constexpr int kCopiedIntegers = 0;
constexpr int kMinimalGraph16 = 3;
constexpr int kCopy16 = 1;

uint32_t zoneHash(const dbm::zoneref_t& zone) {
    // An empty zone hashes as its word alone. A non-empty one hashes all n*n encoded bounds, so
    // dimension 3 hashes 9 bounds.
    if (zone.isEmpty()) return uint32_t(zone.word());
    uint32_t n = zone.getDimension();
    return base::hashBytes(zone.matrix(), n * n * uint32_t(sizeof(dbm::EncodedBound)), 0);
}

}  // namespace

CSS::CSS(uint32_t variableCount, uint32_t metaCount, bool compact)
    : variableCount_(variableCount), metaCount_(metaCount), listCounts_(1, -1) {
    base::ObjectRef<base::DataAllocator> allocator(new base::DataAllocator());
    discrete_ = storage::createDiscreteStorage(allocator.get(), 0, compact ? kCompressedIntegers : kCopiedIntegers);
    zones_ = storage::createZoneStorage(allocator.get(), 0, compact ? kMinimalGraph16 : kCopy16);
}

CSS::~CSS() {
    for (uint32_t b = 0; b < table_.getBucketCount(); ++b) {
        HashEntry* e = table_.detachBucket(b);
        while (e != nullptr) {
            node_t* node = static_cast<node_t*>(e);
            e = e->next;
            releaseHandles(node);
            freeNode(node);
        }
    }
}

uint32_t CSS::entryHash(uint32_t a, uint32_t b) {
    uint32_t c = 0;
    // Mixes the two hashes with a third word that starts at 0, using fixed subtract, shift and xor
    // rounds. Inserts store the result as the entry hash and lookups pick their chain with it, so
    // both must use this function.
    a -= b;
    a -= c;
    a ^= (c >> 13);
    b -= c;
    b -= a;
    b ^= (a << 8);
    c -= a;
    c -= b;
    c ^= (b >> 13);
    a -= b;
    a -= c;
    a ^= (c >> 12);
    b -= c;
    b -= a;
    b ^= (a << 16);
    c -= a;
    c -= b;
    c ^= (b >> 5);
    a -= b;
    a -= c;
    a ^= (c >> 3);
    b -= c;
    b -= a;
    b ^= (a << 10);
    c -= a;
    c -= b;
    c ^= (b >> 15);
    return c;
}

CSS::HashedState CSS::hashState(CSSState* state) const {
    // Each location and each variable is hashed as four bytes, so three locations hash 12 bytes.
    uint32_t locations = base::hashBytes(state->locations, state->locationCount * 4, 0);
    uint32_t variables = base::hashBytes(state->variables, variableCount_ * 4, 0);
    return {locations, variables, state};
}

int32_t CSS::newList() {
    // Ids run from 1 up to listIdLimit_, which fits the id bits of listAndFlags.
    if (nextListId_ > listIdLimit_) throw Bug("CSS::newList: the store has no list id left");
    listCounts_.push_back(0);
    return int32_t(nextListId_++);
}

CSS::node_t* CSS::allocateNode(size_t listPartBytes) {
    // The list part starts right after the header in the same block. Only the header is
    // constructed here.
    void* block = ::operator new(sizeof(node_t) + listPartBytes);
    return new (block) node_t();
}

void CSS::freeNode(node_t* node) {
    node->~node_t();
    ::operator delete(static_cast<void*>(node));
}

void CSS::insertNode(const HashedState& s, const dbm::zoneref_t& zone, int32_t listId, node_t* node) {
    assert(listId > 0 && uint32_t(listId) < nextListId_);
    const CSSState& state = *s.state;
    node->variables = discrete_->save(state.variables, variableCount_, s.variableHash);
    node->meta = discrete_->save(state.metaVariables, metaCount_,
                                 base::hashBytes(state.metaVariables, metaCount_ * 4, 0));
    node->locations = discrete_->save(state.locations, state.locationCount, s.locationHash);
    node->zone = zones_->save(zone, zoneHash(zone));
    node->key = state.key;
    // Every new entry starts waiting; list 3 gives 0x10000003. A list that never queues its
    // entries must clear the flag, or removeNode keeps the block.
    node->listAndFlags = uint32_t(listId) | kWaitingFlag;
    node->hash = entryHash(s.locationHash, s.variableHash);
    table_.insert(node);
    ++listCounts_[listId];
}

CSS::node_t* CSS::insertNewNode(const HashedState& s, const dbm::zoneref_t& zone, int32_t listId,
                                size_t listPartBytes) {
    node_t* node = allocateNode(listPartBytes);
    try {
        insertNode(s, zone, listId, node);
    } catch (...) {
        freeNode(node);
        throw;
    }
    return node;
}

bool CSS::matches(const node_t* e, uint32_t hash, const CSSState& state, const ListSet& lists) const {
    return e->hash == hash && inSet(lists, e->listId()) &&
           discrete_->equals(state.locations, state.locationCount, e->locations) &&
           discrete_->equals(state.variables, variableCount_, e->variables);
}

CSS::MatchCursor CSS::findMatch(const HashedState& s, const ListSet& lists) const {
    uint32_t hash = entryHash(s.locationHash, s.variableHash);
    HashEntry* e = table_.chainOf(hash);
    while (e != nullptr && !matches(static_cast<node_t*>(e), hash, *s.state, lists)) e = e->next;
    return {&lists, static_cast<node_t*>(e)};
}

void CSS::nextMatch(MatchCursor& cursor) const {
    const node_t* at = cursor.entry;
    HashEntry* e = at->next;
    for (; e != nullptr; e = e->next) {
        const node_t* n = static_cast<node_t*>(e);
        // Handles are compared instead of contents. Equal discrete parts share their handles and
        // their entry hash, so further matches lie later in the same chain.
        if (n->locations == at->locations && n->variables == at->variables && inSet(*cursor.lists, n->listId())) break;
    }
    cursor.entry = static_cast<node_t*>(e);
}

CSS::ListCursor CSS::firstInLists(const ListSet& lists) const {
    ListCursor cursor{&lists, 0, nullptr};
    // The cursor keeps the bucket index, so nextInLists can resume in the chain it stopped in.
    // With no member of the set, entry stays null.
    for (; cursor.bucket < table_.getBucketCount(); ++cursor.bucket) {
        for (HashEntry* e = table_.bucketHead(cursor.bucket); e != nullptr; e = e->next) {
            if (inSet(lists, static_cast<node_t*>(e)->listId())) {
                cursor.entry = static_cast<node_t*>(e);
                return cursor;
            }
        }
    }
    return cursor;
}

void CSS::nextInLists(ListCursor& cursor) const {
    HashEntry* e = cursor.entry->next;
    for (;;) {
        for (; e != nullptr; e = e->next) {
            if (inSet(*cursor.lists, static_cast<node_t*>(e)->listId())) {
                cursor.entry = static_cast<node_t*>(e);
                return;
            }
        }
        if (++cursor.bucket >= table_.getBucketCount()) break;
        e = table_.bucketHead(cursor.bucket);
    }
    cursor.entry = nullptr;
}

void CSS::releaseHandles(node_t* node) {
    discrete_->release(node->locations);
    discrete_->release(node->variables);
    discrete_->release(node->meta);
    zones_->release(node->zone);
    node->locations = node->variables = node->meta = node->zone = 0;
}

void CSS::removeNode(node_t* node) {
    uint32_t id = node->listId();
    if (id == 0) return;  // already out of the store; its block is the order's
    // A waiting entry loses only its id bits and keeps its flag, so the order holding it later
    // reads list id 0.
    --listCounts_[id];
    table_.remove(node);
    releaseHandles(node);
    if (node->isWaiting()) node->listAndFlags &= ~kListIdBits;
    else
        freeNode(node);
}

void CSS::moveNode(node_t* node, int32_t id) {
    uint32_t old = node->listId();
    if (old == 0) return;
    if (id == 0) {
        removeNode(node);
        return;
    }
    if (uint32_t(id) == old) return;
    --listCounts_[old];
    ++listCounts_[id];
    // The waiting flag survives: moving 0x10000003 to list 5 gives (0x10000003 & ~0x0fffffff) | 5
    // = 0x10000005.
    node->listAndFlags = (node->listAndFlags & ~kListIdBits) | uint32_t(id);
}

void CSS::moveLists(const ListSet& lists, int32_t target) {
    if (lists.empty()) return;
    for (uint32_t b = 0; b < table_.getBucketCount(); ++b) {
        HashEntry* e = table_.bucketHead(b);
        while (e != nullptr) {
            node_t* node = static_cast<node_t*>(e);
            e = e->next;
            if (lists.count(int32_t(node->listId())) != 0) moveNode(node, target);
        }
    }
}

void CSS::releaseFromOrder(node_t* node) {
    // An entry already out of the store is freed now. One still in the store keeps its list and
    // loses only the waiting flag, so a later removeNode frees it.
    if (node->listId() == 0) freeNode(node);
    else
        node->clearWaiting();
}

void CSS::dropMeta(void* listPart) {
    node_t* node = node_t::ofListPart(listPart);
    if (node->meta != 0) discrete_->release(node->meta);
    node->meta = 0;
}

void CSS::readState(void* listPart, CSSState& target) {
    const node_t* node = node_t::ofListPart(listPart);
    discrete_->unpack(target.locations, node->locations);
    discrete_->unpack(target.variables, node->variables);
    if (node->meta != 0) discrete_->unpack(target.metaVariables, node->meta);
    dbm::zoneref_t zone(1);
    zones_->read(zone, node->zone);
    target.federation->assignZone(zone);
}

int CSS::relateAndEliminate(dbm::fed_t& federation, int32_t key, node_t* entry) {
    for (dbm::fed_t::WriteWalk walk(federation); !walk.atEnd();) {
        switch (zones_->relation(walk.zone(), entry->zone)) {
        case dbm::Superset:
            // A federation zone covers the entry. This answers 1 at once, without walking further
            // zones, only when the entry's key is not below the state's; for example, entry key 2
            // against key 1.
            if (entry->key >= key) return 1;
            walk.next();
            break;
        case dbm::Different: walk.next(); break;
        case dbm::Subset:
            if (key >= entry->key) walk.erase();
            else
                walk.next();
            break;
        case dbm::Equal:
            // For equal zones, a lower state key counts the entry as covered; otherwise the
            // federation zone is dropped.
            if (key < entry->key) return 1;
            walk.erase();
            break;
        default: throw Bug("Invalid relation in CSS::relateAndEliminate");
        }
    }
    return federation.isEmpty() ? 2 : 0;
}

bool CSS::checkInclusion(const HashedState& s, dbm::fed_t& federation, const ListSet& eliminate,
                         const ListSet& relate) {
    int32_t key = s.state->key;
    for (MatchCursor cursor = findMatch(s, relate); cursor.entry != nullptr;) {
        node_t* entry = cursor.entry;
        // Advanced before relating, because removeNode below may free this entry.
        nextMatch(cursor);
        // The walk to the match after next starts from there: its first
        // entry is fetched while this one's zone is compared.
        if (cursor.entry != nullptr) __builtin_prefetch(cursor.entry->next);
        int r = relateAndEliminate(federation, key, entry);
        if (r == 2) return true;
        // Answer 1 does not stop the walk. The entry goes only if its list is in the eliminate
        // set, and later matches still trim the federation.
        if (r == 1 && eliminate.count(int32_t(entry->listId())) != 0) removeNode(entry);
    }
    return false;
}

void CSS::hullWithNode(dbm::fed_t& federation, void* listPart) {
    const node_t* node = node_t::ofListPart(listPart);
    // The federation is reduced to one hull zone first. If it is empty, it takes the entry's zone
    // read at its own dimension; otherwise that zone is widened in place.
    federation.collapseToHull();
    if (federation.isEmpty()) {
        dbm::zoneref_t zone(federation.getDimension());
        zones_->read(zone, node->zone);
        federation.assignZone(zone);
        return;
    }
    dbm::fed_t::WriteWalk walk(federation);
    zones_->hullWith(walk.zone(), node->zone);
}
