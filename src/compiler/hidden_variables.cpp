/*
 * Creates the hidden variables that quantifier loops and temporaries need, and pools them while
 * queries are compiled. After beginQuery, non-dynamic requests of one kind reuse the pooled
 * variables in the order they are taken, so successive queries share them. Dynamic requests, and
 * any request before beginQuery, always get a fresh variable. forgetFrom drops pooled variables at
 * or above a given id, and pooledCount sums the sizes of all pools.
 */
#include "compiler/hidden_variables.h"

#include "runtime/runtime_errors.h"

#include <algorithm>
#include <limits>

namespace {
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
}  // namespace

Variable* HiddenVariables::create(System& system, HiddenKind kind, bool dynamic) {
    switch (kind) {
    case HiddenKind::Forall: return system.addStateVariable("FORALL", -1, kIntMax, -1, dynamic);
    case HiddenKind::ForallCounter: return system.addStateVariable("FORALLCOUNTER", -1, kIntMax, -1, dynamic);
    case HiddenKind::Exists: return system.addStateVariable("EXISTS", -1, kIntMax, -1, dynamic);
    case HiddenKind::ExistsCounter: return system.addStateVariable("EXISTSCOUNTER", -1, kIntMax, -1, dynamic);
    case HiddenKind::Sum: return system.addStateVariable("SUM", -1, kIntMax, 1, dynamic);
    case HiddenKind::SumCounter: return system.addStateVariable("SUMCOUNTER", -1, kIntMax, -1, dynamic);
    case HiddenKind::IntTemporary: return system.addSystemMetaVariable("", kIntMin, kIntMax, 0, dynamic);
    case HiddenKind::DoubleTemporary: return system.addSystemMetaFPVariable("", 0.0, dynamic);
    case HiddenKind::ForeachIterator: return system.addStateVariable("FOREACH", -1, kIntMax, -1, dynamic);
    case HiddenKind::SumIterator: return system.addStateVariable("SUM", -1, kIntMax, -1, dynamic);
    }
    throw Bug("Unknown hidden variable kind");
}

// Example: a query that takes two IntTemporary variables creates two. After beginQuery the next
// query reuses both, and a third request adds one more.
Variable* HiddenVariables::take(System& system, HiddenKind kind, bool dynamic) {
    if (!inQuery_ || dynamic) return create(system, kind, dynamic);
    Pool& pool = pools_[static_cast<size_t>(kind)];
    if (pool.taken == pool.variables.size()) pool.variables.emplace_back(create(system, kind, false));
    return pool.variables[pool.taken++].get();
}

void HiddenVariables::beginQuery() {
    inQuery_ = true;
    for (Pool& pool : pools_) pool.taken = 0;
}

// For example, pooled ids 10 and 14 with both taken: forgetFrom(12) keeps 10 and lowers taken to
// 1.
void HiddenVariables::forgetFrom(int32_t id) {
    for (Pool& pool : pools_) {
        std::erase_if(pool.variables, [id](const VariableRef& v) { return v->getId() >= id; });
        pool.taken = std::min(pool.taken, pool.variables.size());
    }
}

size_t HiddenVariables::pooledCount() const {
    size_t n = 0;
    for (const Pool& pool : pools_) n += pool.variables.size();
    return n;
}
