// Storage for the name texts of one parse.
//
// Token and production values carry names as pointers into this arena, so a
// parser stack entry stays a few bytes instead of holding a 4001-character
// field. Texts live in 64 KiB chunks on the heap and stay valid until reset(),
// which the driver calls before each parse; the first chunk is kept for reuse.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace VESK {

class TextArena {
public:
    // Copies length characters of text plus a terminator; the result stays
    // valid until reset(). Pre: length <= 4000.
    const char* store(const char* text, std::size_t length);
    void reset();

private:
    static constexpr std::size_t chunkSize = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> chunks_;
    std::size_t used_ = chunkSize;  // bytes used in the last chunk
};

}  // namespace VESK
