// All Locations of a compiled System.
//
// The Locations of the static processes are stored by value in a block whose
// elements never move (a deque: appending keeps every element in place, so the
// pointers that processes, edges and states hold stay valid however many are
// added); those of processes built for dynamic templates are allocated one by
// one behind them. Indices: static Locations 0 .. size() - 1 in the order
// added, dynamic ones after them. At most kMaxLocations Locations are allowed.
#pragma once

#include "runtime/location.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class LocationTable {
public:
    static constexpr int64_t kMaxLocations = 16777216;

    LocationTable() = default;
    LocationTable(const LocationTable&) = delete;
    LocationTable& operator=(const LocationTable&) = delete;
    ~LocationTable();

    // Throws RuntimeError when more than kMaxLocations are asked for.
    void reserve(int64_t count);
    // A new Location, static or dynamic; throws RuntimeError beyond kMaxLocations.
    Location& addLocation(int32_t processIndex, int32_t localIndex, std::string name, bool committed, bool urgent,
                          bool dynamic);
    // Number of static Locations.
    int32_t size() const { return static_cast<int32_t>(static_.size()); }
    int32_t getDynamicCount() const { return static_cast<int32_t>(dynamic_.size()); }
    // Pre: 0 <= index < size() + getDynamicCount().
    Location& at(int32_t index);
    const Location& at(int32_t index) const;

private:
    static void refuse();

    std::deque<Location> static_;
    std::vector<std::unique_ptr<Location>> dynamic_;
};
