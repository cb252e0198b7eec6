// Temporary word arrays for the zone encoders and analysers: bit matrices and
// clock links live in an inline buffer on the stack; only arrays too large
// for it (big dimensions) fall back to the heap.
#pragma once

#include <cstdint>
#include <memory>

namespace dbm {

class ScratchWords {
public:
    static constexpr uint32_t kInlineWords = 1024;

    // Post: data() has room for `words` words (contents undefined).
    explicit ScratchWords(uint32_t words)
        : heap_(words > kInlineWords ? new uint32_t[words] : nullptr), data_(heap_ ? heap_.get() : inline_) {}
    ScratchWords(const ScratchWords&) = delete;
    ScratchWords& operator=(const ScratchWords&) = delete;

    uint32_t* data() { return data_; }

private:
    std::unique_ptr<uint32_t[]> heap_;
    uint32_t* data_;
    uint32_t inline_[kInlineWords];
};

}  // namespace dbm
