// Helpers for the stored-zone tests: closed zones built from constraints, and
// an allocation context that records what the writers ask for and guards the
// words around each block.
#pragma once

#include "base/data_allocator.h"
#include "dbm/bound.h"
#include "dbm/encoded.h"
#include "dbm/matrix.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace encoded_testing {

using dbm::DiffConstraint;
using dbm::EncodedBound;
using Matrix = std::vector<EncodedBound>;

constexpr uint32_t kPoison = 0xdeadbeefu;
constexpr uint32_t kGuardWords = 4;
constexpr uint32_t kLeading = 3;

inline EncodedBound le(int32_t c) { return dbm::boundLe(c); }
inline EncodedBound lt(int32_t c) { return dbm::boundLt(c); }

// The closed zone of dimension n under the constraints (must not be empty).
inline Matrix zone(uint32_t n, std::initializer_list<DiffConstraint> constraints = {}) {
    Matrix D(n * n);
    dbm::initMatrix(D.data(), n);
    std::vector<DiffConstraint> list(constraints);
    for (const DiffConstraint& c : list) D[c.i * n + c.j] = std::min(D[c.i * n + c.j], c.bound);
    EXPECT_TRUE(dbm::closeMatrix(D.data(), n));
    return D;
}

// Hands out blocks from a DataAllocator, poisons them and keeps kGuardWords
// poisoned words behind each; remembers the size of the last request.
class RecordingArena {
public:
    static uint32_t* allocate(uint32_t words, void* context) {
        auto* self = static_cast<RecordingArena*>(context);
        uint32_t* block = self->pool_.allocate(words + kGuardWords);
        for (uint32_t k = 0; k < words + kGuardWords; ++k) block[k] = kPoison;
        self->lastWords = words;
        self->lastBlock = block;
        ++self->requests;
        return block;
    }
    static void release(uint32_t* block, uint32_t words, void* context) {
        static_cast<RecordingArena*>(context)->pool_.deallocate(block, words + kGuardWords);
    }

    uint32_t lastWords = 0;
    uint32_t* lastBlock = nullptr;
    int requests = 0;

private:
    base::DataAllocator pool_;
};

// A zone written through the arena: the form, its written size and checks that
// the writer filled exactly its words (leading words and guards untouched).
struct Written {
    const uint32_t* form;
    uint32_t words;
};

inline Written write(RecordingArena& arena, const Matrix& D, uint32_t n, bool minimal, bool allow16) {
    uint32_t* block = dbm::writeEncoded(D.data(), n, minimal, allow16, &arena, &RecordingArena::allocate,
                                        &RecordingArena::release, kLeading);
    EXPECT_EQ(block, arena.lastBlock);
    uint32_t words = arena.lastWords - kLeading;
    for (uint32_t k = 0; k < kLeading; ++k) EXPECT_EQ(block[k], kPoison) << "leading word " << k;
    for (uint32_t k = 0; k < kGuardWords; ++k) EXPECT_EQ(block[arena.lastWords + k], kPoison) << "guard word " << k;
    for (uint32_t k = kLeading; k < arena.lastWords; ++k) EXPECT_NE(block[k], kPoison) << "unwritten word " << k;
    return {block + kLeading, words};
}

inline std::vector<uint32_t> words(const Written& w) { return {w.form, w.form + w.words}; }

inline Matrix decode(const Written& w, uint32_t n) {
    Matrix out(std::max<uint32_t>(n * n, 1), 0x55555555);
    EXPECT_EQ(dbm::decodeEncoded(out.data(), w.form), n);
    return out;
}

}  // namespace encoded_testing
