// Union with absorption, convex hull and text of federations. Zones added by
// addZone/addAll go to the front of the list; a present zone included in an
// added one is erased, and an added zone included in a present one is not
// added.
#include <cassert>

#include "dbm/fed.h"
#include "dbm/fed_list.h"
#include "dbm/matrix.h"

namespace dbm {

bool fed_t::makeRoomFor(const EncodedBound* m) {
    const uint32_t n = h_->dimension;
    bool uncovered = true;
    for (WriteWalk w(*this); !w.atEnd();) {
        Relation r = compareMatrices(w.zone().matrix(), m, n);
        if (r == Superset) {
            uncovered = false;
            w.next();
        } else if (r & Subset) {
            w.erase();
        } else {
            w.next();
        }
    }
    return uncovered;
}

void fed_t::addZone(const zoneref_t& z) {
    if (isEmpty()) {
        assignZone(z);
        return;
    }
    if (z.isEmpty()) return;
    assert(z.getDimension() == h_->dimension);
    // z may be a zone of this very list: hold it before anything is erased.
    zoneref_t added = z;
    if (makeRoomFor(added.matrix())) {
        FedNode* node = newFedNode(h_->list);
        node->zone = added;
        h_->list = node;
        ++h_->count;
    }
}

void fed_t::addAll(const fed_t& other) {
    if (h_ == other.h_) return;
    if (isEmpty()) {
        *this = other;
        return;
    }
    if (other.isEmpty()) return;
    assert(other.h_->dimension == h_->dimension);
    // Hold the other header: it stays unchanged while this one is changed.
    fed_t source = other;
    detach();
    for (const zoneref_t& z : source) {
        if (makeRoomFor(z.matrix())) {
            FedNode* node = newFedNode(h_->list);
            node->zone = z;
            h_->list = node;
            ++h_->count;
        }
    }
}

void fed_t::collapseToHull() {
    if (h_->count < 2) return;
    FedHeader* h = detach();
    FedNode* first = h->list;
    while (first->next != nullptr) {
        first->zone.hullWith(first->next->zone);
        FedNode* used = first->next;
        first->next = used->next;
        freeFedNode(used);
        --h->count;
    }
}

std::string fed_t::formatConstraints(const ClockAccessor* accessor, bool all) const {
    if (isEmpty()) return "false";
    std::string text;
    for (const FedNode* node = h_->list; node != nullptr; node = node->next) {
        if (node != h_->list) text += " || ";
        text += node->zone.formatConstraints(accessor, all);
    }
    return text;
}

}  // namespace dbm
