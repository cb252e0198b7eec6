// ConnectableCollection: the owned members of a compound element.
//
// Representation: a singly linked list of nodes, each holding the next node
// and one member. add pushes a new node at the front, so the list runs from
// the member added last to the one added first, and setProperty, initialise
// and clear reach the members in that order. The collection owns its members
// and deletes each exactly once when it is destroyed (through the virtual
// destructor of Connectable), then its nodes.
#pragma once

#include "pipeline/connectable.h"

#include <cstddef>

namespace pipeline {

class ConnectableCollection {
public:
    ConnectableCollection() = default;
    ConnectableCollection(const ConnectableCollection&) = delete;
    ConnectableCollection& operator=(const ConnectableCollection&) = delete;
    virtual ~ConnectableCollection();

    // Takes ownership of member (also when the node cannot be allocated: the
    // member is then deleted before std::bad_alloc passes on). Null is ignored.
    void add(Connectable* member);

    void setProperty(const char* key, void* value);
    void initialise();
    void clear();

    size_t size() const;
    bool empty() const { return head_ == nullptr; }

    // Calls f(member) in list order (last added first).
    template <typename F>
    void forEach(F&& f) const {
        for (Node* node = head_; node != nullptr; node = node->next) f(node->member);
    }

private:
    struct Node {
        Node* next;
        Connectable* member;
    };

    Node* head_ = nullptr;
};

}  // namespace pipeline
