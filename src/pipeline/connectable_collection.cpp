// Owned member list of compound elements; see connectable_collection.h.
#include "pipeline/connectable_collection.h"

#include <new>

namespace pipeline {

// The head is advanced before the deletes so each node and its member is freed exactly once, in
// list order from the member added last.
ConnectableCollection::~ConnectableCollection() {
    while (head_ != nullptr) {
        Node* node = head_;
        head_ = node->next;
        delete node->member;
        delete node;
    }
}

void ConnectableCollection::add(Connectable* member) {
    if (member == nullptr) return;
    // The nothrow form makes allocation failure reach this branch, so the member is deleted here
    // before the exception; a throwing new would leak it.
    Node* node = new (std::nothrow) Node{head_, member};
    if (node == nullptr) {
        delete member;
        throw std::bad_alloc();
    }
    head_ = node;
}

void ConnectableCollection::setProperty(const char* key, void* value) {
    forEach([&](Connectable* member) { member->setProperty(key, value); });
}

void ConnectableCollection::initialise() {
    forEach([](Connectable* member) { member->initialise(); });
}

void ConnectableCollection::clear() {
    forEach([](Connectable* member) { member->clear(); });
}

// Counts by walking the whole list, so each call costs one step per member.
size_t ConnectableCollection::size() const {
    size_t n = 0;
    forEach([&](Connectable*) { ++n; });
    return n;
}

}  // namespace pipeline
