// Temporary arrays of the federation operations (delayed valuations, marks,
// candidate lists, bit matrices): an inline buffer on the stack, with a heap
// fallback only for sizes beyond it (very large dimensions or zone counts).
#pragma once

#include <cstddef>
#include <memory>

namespace dbm {

template <typename T, size_t Inline>
class FedScratch {
public:
    // Post: data() has room for count elements (contents undefined).
    explicit FedScratch(size_t count)
        : heap_(count > Inline ? new T[count] : nullptr), data_(heap_ ? heap_.get() : inline_) {}
    FedScratch(const FedScratch&) = delete;
    FedScratch& operator=(const FedScratch&) = delete;

    T* data() { return data_; }
    T& operator[](size_t k) { return data_[k]; }

private:
    std::unique_ptr<T[]> heap_;
    T* data_;
    T inline_[Inline];
};

}  // namespace dbm
