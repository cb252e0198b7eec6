// Chunked storage of the name texts of one parse.

#include "reader/text_arena.h"

#include <cassert>
#include <cstring>

namespace VESK {

// A new chunk starts when the text and its terminator do not fit. For example, with 65530 bytes
// used, an 8-character text needs 9 and goes to a fresh chunk.
const char* TextArena::store(const char* text, std::size_t length) {
    assert(length < chunkSize);
    if (chunks_.empty() || used_ + length + 1 > chunkSize) {
        chunks_.push_back(std::make_unique<char[]>(chunkSize));
        used_ = 0;
    }
    char* copy = chunks_.back().get() + used_;
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    used_ += length + 1;
    return copy;
}

void TextArena::reset() {
    // Texts stored earlier in the kept chunk get overwritten by later stores.
    if (chunks_.size() > 1) chunks_.resize(1);
    used_ = 0;
}

}  // namespace VESK
