// The hidden variables that compiled code needs besides the model's own: the
// instance and counter variables of dynamic quantifiers ("FORALL",
// "FORALLCOUNTER", "EXISTS", ...), the iterator variables of foreach and
// dynamic-sum expressions ("FOREACH", "SUM") and the temporaries that carry a value
// passed to a reference parameter.
//
// Representation: per kind, the pool of variables that query compilations
// created, and how many of them the current query has taken. Owner: the
// Compiler; the variables themselves live in the System.
//
// Model code keeps its hidden variables for good, so outside a query every
// take creates a new variable. Code of a query is evaluated only while that
// query is checked, so the next query takes the same variables again instead
// of adding new ones (and growing every state by the hidden state variables)
// on every query. Within one query every take answers a distinct variable, so
// nested and sibling quantifiers never share one. Code compiled for a dynamic
// instance takes instance variables, never pooled, so that a spawn leaves the
// static part of the System as it is.
//
// Invariant: every pooled variable is in the System. Whoever removes
// variables from the System calls forgetFrom first with the same id.
#pragma once

#include "runtime/system.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

enum class HiddenKind {
    Forall,
    ForallCounter,
    Exists,
    ExistsCounter,
    Sum,
    SumCounter,
    IntTemporary,
    DoubleTemporary,
    ForeachIterator,
    SumIterator
};

class HiddenVariables {
public:
    // A variable of that kind: pooled inside a query, new otherwise. Dynamic
    // temporaries (compiled for a dynamic instance) are never pooled.
    Variable* take(System& system, HiddenKind kind, bool dynamic);
    // Frees every pooled variable for the query that begins.
    void beginQuery();
    void endQuery() { inQuery_ = false; }
    bool inQuery() const { return inQuery_; }
    // Drops the pooled variables whose id is at least `id` (they are about to
    // be removed from the System).
    void forgetFrom(int32_t id);
    size_t pooledCount() const;

private:
    static constexpr size_t kKinds = 10;
    struct Pool {
        std::vector<VariableRef> variables;
        size_t taken = 0;
    };
    static Variable* create(System& system, HiddenKind kind, bool dynamic);

    std::array<Pool, kKinds> pools_;
    bool inQuery_ = false;
};
