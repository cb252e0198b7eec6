// SearchOrderRing: the double-ended ring of elements behind the search orders.
//
// Representation: a power-of-two array of trivially copyable elements used
// as a ring; head_ is the index of the front element, count_ the number held.
// Elements live at (head_ + i) & (capacity - 1) for i < count_. The array
// doubles when full and is never shrunk, so a ring that is emptied and refilled
// does not allocate again: pushing an element allocates only when the ring
// grows past its largest size so far.
#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

template <typename E>
class SearchOrderRing {
    static_assert(std::is_trivially_copyable_v<E>, "ring elements are copied as bytes");

public:
    SearchOrderRing() = default;
    SearchOrderRing(SearchOrderRing&&) noexcept = default;
    SearchOrderRing& operator=(SearchOrderRing&&) noexcept = default;

    uint32_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

    void pushBack(const E& e) {
        if (count_ == capacity_) grow();
        slots_[(head_ + count_) & (capacity_ - 1)] = e;
        ++count_;
    }
    void pushFront(const E& e) {
        if (count_ == capacity_) grow();
        head_ = (head_ - 1) & (capacity_ - 1);
        slots_[head_] = e;
        ++count_;
    }
    // Pre: not empty.
    E popFront() {
        assert(count_ > 0);
        E e = slots_[head_];
        head_ = (head_ + 1) & (capacity_ - 1);
        --count_;
        return e;
    }
    // Pre: not empty.
    E popBack() {
        assert(count_ > 0);
        --count_;
        return slots_[(head_ + count_) & (capacity_ - 1)];
    }

private:
    static constexpr uint32_t kInitialCapacity = 16;

    // Post: capacity doubled (or initial), elements moved to indices 0..count-1.
    void grow() {
        uint32_t capacity = capacity_ == 0 ? kInitialCapacity : capacity_ * 2;
        std::unique_ptr<E[]> slots(new E[capacity]);
        for (uint32_t i = 0; i < count_; ++i) slots[i] = slots_[(head_ + i) & (capacity_ - 1)];
        slots_ = std::move(slots);
        capacity_ = capacity;
        head_ = 0;
    }

    std::unique_ptr<E[]> slots_;
    uint32_t capacity_ = 0;
    uint32_t head_ = 0;
    uint32_t count_ = 0;
};
