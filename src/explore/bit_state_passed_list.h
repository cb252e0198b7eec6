// BitStatePassedList: the passed list of the under-approximating search.
//
// Representation: a BitStateTable (exponent k from "verifier:PASSEDSIZE",
// 27 at first; the table is made by initialise) and the adapter that
// presents states of the System for the discrete hash (made with the first
// state). A zone is remembered by setting its bit; put drops the zones whose
// bit is set. No memory per state.
// Owner: the depth-first checker that made it through the registry.
#pragma once

#include "explore/bit_state_table.h"
#include "explore/passed_list.h"
#include "explore/symbolic_css_state.h"

#include <memory>

class BitStatePassedList : public PassedList {
public:
    static BitStatePassedList* create() { return new BitStatePassedList(); }

    // "verifier:PASSEDSIZE": a new exponent frees the table. Other keys are
    // ignored.
    void setProperty(const char* key, void* value) override;
    // Makes the table (every bit clear) when there is none.
    void initialise() override;

    // Pre: initialised. Drops the zones of the state whose bit is set; false
    // and the state released when none is left, else passed on. Sets no bit.
    bool put(Successor* successor) override;
    void clearAll() override { table_.clearAll(); }
    // Pre: initialised. Sets the bit of every zone of state.
    void insert(SymbolicState* state) override;

    const BitStateTable& table() const { return table_; }

private:
    BitStatePassedList() = default;
    uint32_t discreteHashOf(SymbolicState& state);

    BitStateTable table_;
    std::unique_ptr<SymbolicCSSState> adapter_;
};
