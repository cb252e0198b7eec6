// Names bound to every value of their range: the ranges of a scope of bound
// names, the binding of values in an expression, and the expansion of an
// edge into one edge per combination of its select values.
#include "compiler/compiler.h"

#include "compiler/value_combinations.h"
#include "model/template.h"

using namespace VESK;

std::pair<int32_t, int32_t> Compiler::constantRange(const type_t& type) {
    const auto [lower, upper] = type.bounds();
    const int32_t from = evaluateConstant(lower);
    const int32_t to = evaluateConstant(upper);
    return {from, to};
}

std::vector<std::pair<int32_t, int32_t>> Compiler::boundRanges(const scope_t& names) {
    std::vector<std::pair<int32_t, int32_t>> ranges;
    const uint32_t count = names.isNull() ? 0 : names.count();
    ranges.reserve(count);
    for (uint32_t k = 0; k < count; ++k) {
        ranges.push_back(constantRange(names.entry(k).declaredType()));
    }
    return ranges;
}

expression_t Compiler::bindValues(const expression_t& e, const scope_t& names, const std::vector<int32_t>& values) {
    expression_t bound = e;
    for (size_t k = 0; k < values.size(); ++k) {
        bound = substituteConstant(bound, names.entry(static_cast<uint32_t>(k)), values[k]);
    }
    return bound;
}

std::deque<edgedef_t> Compiler::expandSelect(const edgedef_t& edge) {
    std::deque<edgedef_t> expanded;
    if (edge.select.isNull() || edge.select.count() == 0) {
        expanded.push_back(edge);
        return expanded;
    }
    ValueCombinations combinations(boundRanges(edge.select));
    do {
        const std::vector<int32_t>& values = combinations.values();
        edgedef_t& copy = expanded.emplace_back(edge);
        copy.guard = bindValues(edge.guard, edge.select, values);
        copy.assign = bindValues(edge.assign, edge.select, values);
        copy.sync = bindValues(edge.sync, edge.select, values);
        copy.prob = bindValues(edge.prob, edge.select, values);
        copy.selectValues.insert(copy.selectValues.end(), values.begin(), values.end());
    } while (combinations.next());
    return expanded;
}
