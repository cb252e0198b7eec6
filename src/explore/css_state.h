// The view of a symbolic state through which the shared state store (CSS)
// reads a state to store it and writes a stored state back.
//
// The store needs nothing else of a symbolic state: its location vector as
// one 32-bit word per static process slot, its state and meta variables, its
// federation and the key that the query checker may define (0 when none). A
// symbolic state class presents itself by filling this record with pointers
// to its own arrays; the store never keeps the pointers beyond a call.
#pragma once

#include <cstdint>

namespace dbm {
class fed_t;
}

struct CSSState {
    int32_t* locations = nullptr;      // locationCount words
    uint32_t locationCount = 0;        // static process count
    int32_t* variables = nullptr;      // the store's variable count words
    int32_t* metaVariables = nullptr;  // the store's meta-variable count words
    dbm::fed_t* federation = nullptr;
    int32_t key = 0;  // keyOf(state)
};
