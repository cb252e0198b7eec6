// Federation headers and lists: the handle protocol (copy, assign, release,
// detach), emptying and assignment. The list representation is described in
// fed.h; headers and nodes come from the pools of fed_pool.h.
#include <cassert>

#include "dbm/fed.h"
#include "dbm/fed_list.h"
#include "dbm/fed_pool.h"
#include "dbm/matrix.h"

namespace dbm {

FedHeader* newFedHeader(uint32_t dimension, uint32_t count, FedNode* list) {
    FedHeader* h = allocFedHeader();
    h->count = count;
    h->list = list;
    h->refCount = 1;
    h->dimension = dimension;
    return h;
}

void freeFedList(FedNode* first) {
    while (first != nullptr) {
        FedNode* next = first->next;
        freeFedNode(first);
        first = next;
    }
}

void freeFedHeader(FedHeader* header) {
    freeFedList(header->list);
    header->list = nullptr;
    header->count = 0;
    freeFedHeaderSlot(header);
}

FedNode* copyFedList(const FedNode* source, FedNode* dest) {
    FedNode* const original = dest;
    try {
        for (; source != nullptr; source = source->next) {
            FedNode* node = newFedNode(dest);
            node->zone = source->zone;
            dest = node;
        }
    } catch (...) {
        // Give back the nodes made so far; the original destination stays.
        while (dest != original) {
            FedNode* next = dest->next;
            freeFedNode(dest);
            dest = next;
        }
        throw;
    }
    return dest;
}

fed_t::fed_t(uint32_t n) : h_(newFedHeader(n, 0, nullptr)) {}

fed_t::fed_t(const zoneref_t& z) {
    if (z.isEmpty()) {
        h_ = newFedHeader(z.getDimension(), 0, nullptr);
        return;
    }
    FedNode* node = newFedNode(nullptr);
    node->zone = z;
    try {
        h_ = newFedHeader(z.getDimension(), 1, node);
    } catch (...) {
        freeFedNode(node);
        throw;
    }
}

fed_t& fed_t::operator=(const fed_t& other) {
    FedHeader* old = h_;
    ++other.h_->refCount;
    h_ = other.h_;
    release(old);
    return *this;
}

void fed_t::detachShared() {
    // Build the private copy first: if it cannot be had, this handle still
    // shares the old header and nothing was released twice.
    FedNode* list = copyFedList(h_->list, nullptr);
    FedHeader* fresh;
    try {
        fresh = newFedHeader(h_->dimension, h_->count, list);
    } catch (...) {
        freeFedList(list);
        throw;
    }
    --h_->refCount;
    h_ = fresh;
}

void fed_t::WriteWalk::erase() {
    FedNode* node = *link_;
    *link_ = node->next;
    freeFedNode(node);
    --header_->count;
}

void fed_t::clearToDimension(uint32_t n) {
    if (h_->refCount == 1) {
        freeFedList(h_->list);
        h_->list = nullptr;
        h_->count = 0;
        h_->dimension = n;
        return;
    }
    FedHeader* fresh = newFedHeader(n, 0, nullptr);
    --h_->refCount;
    h_ = fresh;
}

void fed_t::makeEmpty() {
    if (h_->list != nullptr) clearToDimension(h_->dimension);
}

void fed_t::assignZone(const zoneref_t& z) {
    if (z.isEmpty()) {
        clearToDimension(z.getDimension());
        return;
    }
    // The new node holds z before the old list goes: z may live in that list.
    if (h_->refCount == 1) {
        FedNode* node = newFedNode(h_->list);
        node->zone = z;
        h_->dimension = z.getDimension();
        freeFedList(node->next);
        node->next = nullptr;
        h_->list = node;
        h_->count = 1;
        return;
    }
    FedNode* node = newFedNode(nullptr);
    node->zone = z;
    FedHeader* fresh;
    try {
        fresh = newFedHeader(z.getDimension(), 1, node);
    } catch (...) {
        freeFedNode(node);
        throw;
    }
    --h_->refCount;
    h_ = fresh;
}

namespace {

bool allEntriesLeZero(const EncodedBound* m, uint32_t n) {
    for (uint32_t k = 0, end = n * n; k < end; ++k) {
        if (m[k] != kLeZero) return false;
    }
    return true;
}

}  // namespace

void fed_t::resetToOrigin() {
    if (h_->count == 1 && allEntriesLeZero(h_->list->zone.matrix(), h_->dimension)) return;
    zoneref_t z = zoneref_t(h_->dimension);
    z.resetToOrigin();
    assignZone(z);
}

void fed_t::resetToUnconstrained() {
    if (h_->count == 1 && isInitMatrix(h_->list->zone.matrix(), h_->dimension)) return;
    zoneref_t z = zoneref_t(h_->dimension);
    z.resetToUnconstrained();
    assignZone(z);
}

}  // namespace dbm
