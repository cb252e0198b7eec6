// Position index: appending line marks and locating positions.
#include "model/positions.h"

#include <stdexcept>

namespace VESK {

void PositionIndex::record(uint32_t position, int32_t offset, int32_t line, const std::string& path) {
    // Equal positions are accepted, so a fragment start and a line break at one position may both
    // be kept.
    if (!marks_.empty() && position < marks_.back().position) {
        throw std::logic_error("Positions must be monotonically increasing");
    }
    marks_.push_back(linemark_t{position, offset, line, path});
}

const linemark_t& PositionIndex::locate(uint32_t position) const {
    if (marks_.empty()) throw std::logic_error("No positions have been added");
    size_t lo = 0, hi = marks_.size();
    // Keeps marks_[lo].position <= position unless lo is 0; with marks at 0, 10 and 20, position
    // 15 ends at lo = 1.
    while (lo + 1 < hi) {
        size_t mid = (lo + hi) / 2;
        if (position >= marks_[mid].position) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return marks_[lo];
}

}  // namespace VESK
