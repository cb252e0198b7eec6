// Search orders: the order in which a passed/waiting list explores its
// waiting entries.
//
// A StateOrder<E> holds small element values (pointers to the list part of a
// stored entry, or a three-word record copied by value) and only knows the
// order in which they leave; the list owns what they point at and takes every
// element out before it destroys the order.
//   QueueOrder     first in, first out (breadth-first search)
//   StackOrder     last in, first out (depth-first search)
//   PriorityOrder  smallest priority first (signed); the priority is the
//                  priority function ("verifier:PRIORITYFUNCTION") applied to
//                  the state at put. Within a class the element put last
//                  leaves first, unless "verifier:RANDOMISE" is on: then each
//                  new element joins the front or the back of its class as the
//                  parity of lrand48() decides (odd: back).
// Representation: queue and stack keep one SearchOrderRing; the priority order
// keeps an ordered map from priority to a non-empty ring, so a lookup costs a
// search over the distinct priorities present. Emptied classes keep their map
// node and ring storage on a spare list for the next new class, so after the
// first growth put and get allocate nothing.
// Invariants: size() is the number of elements held; no class is empty.
// Orders are on the innermost loop of every search: put, get and size are
// the only virtual calls per state.
#pragma once

#include "explore/search_order_ring.h"
#include "pipeline/connectable.h"
#include "pipeline/property_values.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

class SymbolicState;

// Kinds of order sent with "verifier:STATE_ORDER".
enum class StateOrderKind : int32_t { Queue = 0, Stack = 1, Priority = 2 };

template <typename E>
class StateOrder : public pipeline::Connectable {
public:
    // Adds e; state is what e stands for and is only read (by a priority function).
    virtual void put(SymbolicState* state, const E& e) = 0;
    // Takes the next element out; false (e unchanged) when empty.
    virtual bool get(E& e) = 0;
    virtual int32_t size() = 0;
    // A new empty order of the same class and configuration, owned by the caller.
    virtual StateOrder* cloneEmpty() = 0;
};

template <typename E>
class QueueOrder : public StateOrder<E> {
public:
    void put(SymbolicState*, const E& e) override { ring_.pushBack(e); }
    bool get(E& e) override {
        if (ring_.empty()) return false;
        e = ring_.popFront();
        return true;
    }
    int32_t size() override { return static_cast<int32_t>(ring_.size()); }
    StateOrder<E>* cloneEmpty() override { return new QueueOrder(); }

private:
    SearchOrderRing<E> ring_;
};

template <typename E>
class StackOrder : public StateOrder<E> {
public:
    void put(SymbolicState*, const E& e) override { ring_.pushBack(e); }
    bool get(E& e) override {
        if (ring_.empty()) return false;
        e = ring_.popBack();
        return true;
    }
    int32_t size() override { return static_cast<int32_t>(ring_.size()); }
    StateOrder<E>* cloneEmpty() override { return new StackOrder(); }

private:
    SearchOrderRing<E> ring_;
};

// Throws Bug: a priority order was given a state before its priority function.
[[noreturn]] void priorityOrderWithoutFunction();

template <typename E>
class PriorityOrder : public StateOrder<E> {
public:
    void setProperty(const char* key, void* value) override {
        if (key == pipeline::keys::kPriorityFunction) {
            priority_ = pipeline::read<pipeline::keys::kPriorityFunction>(value);
        } else if (key == pipeline::keys::kRandomise) {
            randomise_ = pipeline::read<pipeline::keys::kRandomise>(value);
        }
    }

    // Pre: a priority function was set (Bug otherwise).
    void put(SymbolicState* state, const E& e) override {
        if (priority_ == nullptr) priorityOrderWithoutFunction();
        SearchOrderRing<E>& ring = classOf(priority_(state));
        if (randomise_ && (lrand48() & 1) != 0) {
            ring.pushBack(e);
        } else {
            ring.pushFront(e);
        }
        ++count_;
    }

    bool get(E& e) override {
        if (count_ == 0) return false;
        --count_;
        auto first = classes_.begin();
        e = first->second.popFront();
        if (first->second.empty()) spare_.push_back(classes_.extract(first));
        return true;
    }

    int32_t size() override { return count_; }

    StateOrder<E>* cloneEmpty() override {
        auto* clone = new PriorityOrder();
        clone->priority_ = priority_;
        clone->randomise_ = randomise_;
        return clone;
    }

    pipeline::StateFunction getPriorityFunction() const { return priority_; }
    bool isRandomised() const { return randomise_; }

private:
    using Classes = std::map<int32_t, SearchOrderRing<E>>;

    // The class of priority p, made from a spare node when new.
    SearchOrderRing<E>& classOf(int32_t p) {
        auto it = classes_.find(p);
        if (it != classes_.end()) return it->second;
        if (spare_.empty()) return classes_.emplace(p, SearchOrderRing<E>()).first->second;
        typename Classes::node_type node = std::move(spare_.back());
        spare_.pop_back();
        node.key() = p;
        return classes_.insert(std::move(node)).position->second;
    }

    int32_t count_ = 0;
    Classes classes_;
    bool randomise_ = false;
    pipeline::StateFunction priority_ = nullptr;
    std::vector<typename Classes::node_type> spare_;
};

// The order of a "verifier:STATE_ORDER" value: a new queue, stack or priority
// order, or null for any other value.
template <typename E>
StateOrder<E>* makeStateOrder(int32_t kind) {
    switch (static_cast<StateOrderKind>(kind)) {
    case StateOrderKind::Queue: return new QueueOrder<E>();
    case StateOrderKind::Stack: return new StackOrder<E>();
    case StateOrderKind::Priority: return new PriorityOrder<E>();
    }
    return nullptr;
}
