// Intersection of federations: the union over the other's zones b of this
// federation's zones intersected with b. The intersections with the second
// to last zone of the other are made on reversed copies of this list and
// gathered in front; the intersection with the other's first zone is made in
// this list itself. Each new batch is reduced against what came before.
#include <cassert>

#include "dbm/fed.h"
#include "dbm/fed_list.h"
#include "dbm/matrix.h"

namespace dbm {

namespace {

// Intersects every zone of the list with z in place and erases the zones
// that become empty. A zone that strictly includes z becomes z (shared); of
// several such zones only the first is kept, the others would be z again.
void intersectListWithZone(ZoneList& list, const zoneref_t& z, uint32_t n) {
    bool tookZ = false;
    for (FedNode** link = &list.first; *link != nullptr;) {
        FedNode* node = *link;
        if (node->zone.intersectWithMatrix(z.matrix(), n)) {
            if (tookZ) {
                list.eraseAt(link);
                continue;
            }
            node->zone = z;
            tookZ = true;
        } else if (node->zone.isEmpty()) {
            list.eraseAt(link);
            continue;
        }
        link = &node->next;
    }
}

// A temporary list that gives its zones back unless it was handed over.
struct OwnedList {
    ZoneList zl;
    ~OwnedList() { freeFedList(zl.first); }
};

}  // namespace

void fed_t::meetWith(const fed_t& other) {
    if (h_ == other.h_) return;
    if (other.isEmpty()) {
        makeEmpty();
        return;
    }
    if (isEmpty()) return;
    assert(other.h_->dimension == h_->dimension);
    fed_t source = other;  // the other's zones stay alive and unchanged
    FedHeader* h = detach();
    const uint32_t n = h->dimension;
    OwnedList gathered;
    for (FedNode* b = source.h_->list->next; b != nullptr; b = b->next) {
        OwnedList batch;
        batch.zl = ZoneList{copyFedList(h->list, nullptr), h->count};
        intersectListWithZone(batch.zl, b->zone, n);
        const uint32_t start = gathered.zl.count;
        gathered.zl = concatLists(gathered.zl, batch.zl);
        batch.zl = ZoneList{};
        dbm::absorbAndMerge(gathered.zl.first, gathered.zl.count, n, start, 0);
    }
    ZoneList own{h->list, h->count};
    try {
        intersectListWithZone(own, source.h_->list->zone, n);
    } catch (...) {
        h->list = own.first;
        h->count = own.count;
        throw;
    }
    const uint32_t start = gathered.zl.count;
    ZoneList all = concatLists(gathered.zl, own);
    gathered.zl = ZoneList{};
    h->list = all.first;
    h->count = all.count;
    dbm::absorbAndMerge(h->list, h->count, n, start, 0);
}

}  // namespace dbm
