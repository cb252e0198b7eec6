// Source positions and diagnostics.
//
// The scanner numbers every character of all text fragments of a document
// with one running position. The PositionIndex keeps one line mark per
// fragment start and per line break, in non-decreasing order of position,
// and turns a position back into a fragment path, line and column by binary
// search. A diagnostic records both ends of the offending text with the
// marks that cover them, a message key (placeholders filled in) and a
// context text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace VESK {

struct linemark_t {
    uint32_t position = 0;  // running position of the line's first character
    int32_t offset = 0;     // offset of that character in its fragment
    int32_t line = 1;       // line within the fragment, from 1
    std::string path;       // XML path of the fragment
};

struct diagnostic_t {
    linemark_t start;
    linemark_t end;
    uint32_t startPosition = 0;
    uint32_t endPosition = 0;
    std::string message;
    std::string context;
    // Non-zero only in a summary record ("... and N more errors"): the
    // number N of records it stands for. A summary points at no text.
    uint64_t leftOut = 0;
};

class PositionIndex {
public:
    // Appends a mark. Throws std::logic_error("Positions must be
    // monotonically increasing") when the position is below the last one.
    void record(uint32_t position, int32_t offset, int32_t line, const std::string& path);
    // The last mark at or below the position (the first mark when all lie
    // above). Throws std::logic_error("No positions have been added") on an
    // empty index.
    const linemark_t& locate(uint32_t position) const;
    bool isEmpty() const { return marks_.empty(); }
    size_t size() const { return marks_.size(); }

private:
    std::vector<linemark_t> marks_;
};

}  // namespace VESK
