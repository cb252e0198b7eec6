// The shared state store's view of the run-time model: a store sized for a
// System, and the adapter through which symbolic states of that System are
// stored and read back.
//
// The store keeps a location vector as one 32-bit word per static process
// slot. A SymbolicState holds Location pointers, which do not fit a word, so
// the adapter presents each location by its index in the System's location
// table (-1 for an empty slot) and turns stored indices back into pointers.
//
// Representation of SymbolicCSSState: the location table of the System, the
// System's static state-variable and meta-variable word counts, a word buffer of one word per static process (allocated once, with the
// adapter) and the CSSState record that points at the buffer and at the
// presented state's own variable and meta-variable arrays and federation.
// The record describes one state at a time: present() re-targets it, and it
// stays valid while the presented state keeps its arrays and the adapter
// makes no other call. Neither call allocates.
#pragma once

#include "base/object.h"
#include "explore/css.h"
#include "explore/css_state.h"

#include <cstdint>
#include <vector>

class LocationTable;
class SymbolicState;
class System;

// A store for the states of the System: its static state-variable words and
// its meta-variable words; compact chooses compressed integers and
// minimal-graph zones.
base::ObjectRef<CSS> createCSS(const System& system, bool compact);

class SymbolicCSSState {
public:
    // The System's process count and variable counts are read here: the
    // adapter serves states of that shape only.
    explicit SymbolicCSSState(System& system);
    SymbolicCSSState(const SymbolicCSSState&) = delete;
    SymbolicCSSState& operator=(const SymbolicCSSState&) = delete;

    // Pre: state belongs to the System and has the shape read at construction.
    // Post: the record holds the state's location indices, points at its
    // arrays and federation, and carries its key (SymbolicState::keyOf).
    CSSState* present(SymbolicState& state);
    // present() and the store's hashes of the result, ready for a lookup.
    CSS::HashedState hashed(const CSS& css, SymbolicState& state) { return css.hashState(present(state)); }
    // Writes the stored entry (a list part of css) into target: static
    // locations, state variables, meta variables unless the entry dropped
    // them, and the entry's zone as target's only zone. Mark and tag are the
    // caller's. Pre as for present().
    void read(CSS& css, void* listPart, SymbolicState& target);

private:
    bool fits(SymbolicState& state) const;

    LocationTable* table_;
    int32_t variableWords_;
    int32_t metaWords_;
    std::vector<int32_t> words_;
    CSSState record_;
};
