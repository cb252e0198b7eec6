// Raw zone lists of the federation algorithms: a first node and a count, as
// in FedHeader, used for the temporary lists of subtraction, intersection and
// reduction. Erasing a node releases its zone and gives the node back to the
// pool.
#pragma once

#include "dbm/fed.h"
#include "dbm/fed_pool.h"

namespace dbm {

struct ZoneList {
    FedNode* first = nullptr;
    uint32_t count = 0;

    void pushFront(FedNode* node) {
        node->next = first;
        first = node;
        ++count;
    }
    // Pre: *link points into this list.
    void eraseAt(FedNode** link) {
        FedNode* node = *link;
        *link = node->next;
        freeFedNode(node);
        --count;
    }
};

// Last node of a non-empty list.
inline FedNode* lastNode(FedNode* first) {
    while (first->next != nullptr) first = first->next;
    return first;
}

// a followed by b; both are taken over.
inline ZoneList concatLists(ZoneList a, ZoneList b) {
    if (a.first == nullptr) return b;
    if (b.first != nullptr) lastNode(a.first)->next = b.first;
    return ZoneList{a.first, a.count + b.count};
}

inline uint32_t listLength(const FedNode* node) {
    uint32_t k = 0;
    for (; node != nullptr; node = node->next) ++k;
    return k;
}

}  // namespace dbm
