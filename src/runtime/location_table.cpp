/*
 * Owns every Location of a System. Static Locations are kept by value in a deque and dynamic ones
 * are separately allocated. Both share one index space, statics first. addLocation gives each new
 * Location the next index and enforces the kMaxLocations limit. at() maps an index to the right
 * store.
 */
#include "runtime/location_table.h"

#include "runtime/runtime_errors.h"

#include <cassert>

LocationTable::~LocationTable() {
    // Dynamic Locations are destroyed before the static ones.
    dynamic_.clear();
    static_.clear();
}

void LocationTable::refuse() { throw RuntimeError("Cannot handle systems with more than 16777216 locations"); }

// Checks the limit only and allocates nothing.
void LocationTable::reserve(int64_t count) {
    if (count > kMaxLocations) refuse();
}

Location& LocationTable::addLocation(int32_t processIndex, int32_t localIndex, std::string name, bool committed,
                                     bool urgent, bool dynamic) {
    const int64_t index = static_cast<int64_t>(static_.size()) + static_cast<int64_t>(dynamic_.size());
    if (index >= kMaxLocations) refuse();
    if (!dynamic) {
        // The index counts both stores, so a static added after a dynamic one would break at()'s
        // mapping. With 3 statics and 1 dynamic, a new static would get index 4 while at(3) would
        // return it.
        if (!dynamic_.empty()) {
            throw Bug("A static location was added after a dynamic one");
        }
        // Appending to a deque leaves existing elements in place, so returned references stay
        // valid.
        return static_.emplace_back(static_cast<int32_t>(index), processIndex, localIndex, std::move(name), committed,
                                    urgent);
    }
    dynamic_.push_back(std::make_unique<Location>(static_cast<int32_t>(index), processIndex, localIndex,
                                                  std::move(name), committed, urgent));
    return *dynamic_.back();
}

Location& LocationTable::at(int32_t index) {
    assert(index >= 0 && index < size() + getDynamicCount());
    // With 10 statics, index 12 maps to dynamic_[2].
    return index < size() ? static_[index] : *dynamic_[index - size()];
}

const Location& LocationTable::at(int32_t index) const {
    assert(index >= 0 && index < size() + getDynamicCount());
    return index < size() ? static_[index] : *dynamic_[index - size()];
}
