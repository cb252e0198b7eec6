// SymmetryFilter: replaces every successor by a canonical representative of
// its class under the permutations of the model's scalar sets, so that
// symmetric states are stored once.
//
// Representation: a copy of the compiler's scalar-set records (taken when
// "verifier:SCALARSET_INFO" arrives; later changes to the compiler's record
// do not reach the filter), the System ("verifier:SYSTEM", counted; it names
// the locations of the processes), and per record a permutation array of its
// n elements, which holds 0..n-1 between two uses.
//
// Canonical form: per record, the elements are sorted by the element order
// (locations of their processes, then their variables walked together with
// the set's element-valued variables by increasing id, then their clocks) with
// a cocktail-shaker sort that reads the state without changing it; the
// permutation is then applied by at most n-1 exchanges of two elements.
// Exchanging elements A and B renames A and B in the element-valued
// variables and swaps the two elements' process locations (by local index),
// variables and clocks (in every zone).
//
// A record whose elements do not match one another (differing numbers of
// processes, variables or clocks, processes of differing location counts, a
// clock outside the zones) admits no exchange and is left alone: no
// reduction, never a wrong state. initialise decides this once.
#pragma once

#include "compiler/scalarset_info.h"
#include "pipeline/filter.h"
#include "pipeline/successor.h"
#include "runtime/system.h"

#include <cstdint>
#include <vector>

class SymbolicState;

class SymmetryFilter : public pipeline::AbstractFilter<Successor, Successor> {
public:
    static SymmetryFilter* create() { return new SymmetryFilter(); }

    // Reads "verifier:SCALARSET_INFO" (records copied) and "verifier:SYSTEM".
    void setProperty(const char* key, void* value) override;
    // Sets up the permutation arrays and decides which records can be used.
    // Throws Bug when a record with processes arrives without a System.
    void initialise() override;
    // Pre: initialise was called; the successor's state has a zone. Post:
    // every zone of the state went downstream in a canonical state of its own
    // (the zones after the first in clones, with the same transition and no
    // attachment, then the state itself with its first zone); answers the OR
    // of downstream's answers. Allocates nothing but pooled states.
    bool put(Successor* successor) override;

    // Replaces the state (one zone) by its canonical representative.
    // Pre: initialise was called. Post: every permutation array is the identity.
    void canonicalise(SymbolicState& state);

    // -1: element a comes before element b of record r in the state, +1: after,
    // 0: undecided. Reads the state only.
    int32_t compareElements(size_t r, int32_t a, int32_t b, SymbolicState& state) const;
    // Exchanges elements a and b of record r in the state.
    void exchangeElements(size_t r, int32_t a, int32_t b, SymbolicState& state) const;

    size_t recordCount() const { return records_.size(); }
    // Whether record r takes part in canonicalisation (see the file comment).
    bool isUsable(size_t r) const { return usable_[r] != 0; }

protected:
    SymmetryFilter() = default;

private:
    using Record = ScalarsetInfo::Scalarset;

    bool consistent(const Record& record) const;
    int32_t compareProcesses(const Record& record, int32_t a, int32_t b, SymbolicState& state) const;
    int32_t compareVariables(const Record& record, int32_t a, int32_t b, SymbolicState& state) const;
    int32_t compareClocks(const Record& record, int32_t a, int32_t b, const SymbolicState& state) const;
    // Cocktail-shaker sort of record r's permutation by the element order.
    void sortPermutation(size_t r, SymbolicState& state);
    // Applies record r's sorted permutation and restores the identity.
    void applyPermutation(size_t r, SymbolicState& state);

    std::vector<Record> records_;
    SystemRef system_;
    std::vector<std::vector<int32_t>> permutations_;
    std::vector<uint8_t> usable_;
};
