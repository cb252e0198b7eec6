// Helpers of the shared state store tests: a symbolic state made of plain
// vectors and a federation, presented to the store through CSSState, and
// access to the store's private limits.
#pragma once

#include "dbm/fed.h"
#include "explore/css.h"

#include <vector>

// The size of the list part the tests give a node: two words.
inline constexpr size_t kListPart = 2 * sizeof(int32_t);

struct TestState {
    std::vector<int32_t> locations;
    std::vector<int32_t> variables;
    std::vector<int32_t> meta;
    dbm::fed_t federation;
    int32_t key = 0;
    CSSState view;

    TestState(std::vector<int32_t> l, std::vector<int32_t> v, std::vector<int32_t> m, dbm::fed_t f, int32_t k = 0)
        : locations(std::move(l)), variables(std::move(v)), meta(std::move(m)), federation(std::move(f)), key(k) {
        refresh();
    }
    TestState(const TestState&) = delete;
    TestState& operator=(const TestState&) = delete;

    // Points the view at the current vectors.
    CSSState* refresh() {
        view = {locations.data(), uint32_t(locations.size()), variables.data(), meta.data(), &federation, key};
        return &view;
    }
};

class CSSTestAccess {
public:
    static void setListIdLimit(CSS& css, uint32_t limit) { css.listIdLimit_ = limit; }
    static void setZoneStorage(CSS& css, storage::ZoneStorage* zones) { css.zones_ = zones; }
};
