// The per-check table of dynamic instances: one DynamicInstances record per
// dynamic template of the System, in template order, each listing the
// System's dynamic process slots of that template (in the System's order).
// Building it stores each process's position in its record (poolPosition).
//
// A statistical check builds one table before its first run; every run's
// working copy uses it without owning it and starts with no instance alive
// (attach). Spawning and exiting during the run go through the records.
//
// Representation: the records, owned here. Owner: the checker, for one put.
#pragma once

#include "runtime/concrete_state.h"

#include <vector>

class System;

namespace smc {

class DynamicInstanceTable {
public:
    // Pre: every dynamic process names a dynamic template of the System.
    explicit DynamicInstanceTable(const System& system);

    // Whether the System has dynamic templates at all.
    bool empty() const { return records_.empty(); }
    // The start of a run: the copy uses the table (not owned), it has one
    // empty location slot per dynamic process (its location vector grows
    // when it has fewer), no instance is alive.
    void attach(ConcreteState& run);
    std::vector<DynamicInstances>& records() { return records_; }

private:
    const System& system_;
    std::vector<DynamicInstances> records_;
};

}  // namespace smc
