// The System's gantt rows: one row per gantt chart, or per combination of a
// chart's parameter values; one (predicate, value) pair per entry, or per
// combination of an entry's select values. Rows are numbered by their
// position in the System's list.
#include "compiler/compiler.h"

#include "compiler/value_combinations.h"
#include "model/declarations.h"

using namespace VESK;

namespace {

// A chart after its parameters are bound: its row name and its entries.
struct BoundChart {
    std::string name;
    std::vector<ganttentry_t> entries;
};

std::string rowName(const std::string& chart, const std::vector<int32_t>& values) {
    std::string name = chart + "(";
    for (size_t k = 0; k < values.size(); ++k) {
        if (k > 0) name += ',';
        name += std::to_string(values[k]);
    }
    return name + ")";
}

}  // namespace

void Compiler::compileGanttChart(const std::list<ganttdef_t>& charts) {
    std::vector<BoundChart> bound;
    for (const ganttdef_t& chart : charts) {
        if (chart.parameters.isNull() || chart.parameters.count() == 0) {
            bound.push_back({chart.name, {chart.entries.begin(), chart.entries.end()}});
            continue;
        }
        ValueCombinations combinations(boundRanges(chart.parameters));
        do {
            const std::vector<int32_t>& values = combinations.values();
            BoundChart& one = bound.emplace_back(BoundChart{rowName(chart.name, values), {}});
            for (const ganttentry_t& entry : chart.entries) {
                one.entries.push_back({entry.select, bindValues(entry.condition, chart.parameters, values),
                                       bindValues(entry.value, chart.parameters, values)});
            }
        } while (combinations.next());
    }
    for (const BoundChart& chart : bound) {
        GanttRow row{chart.name, {}};
        for (const ganttentry_t& entry : chart.entries) {
            if (entry.select.isNull() || entry.select.count() == 0) {
                addGanttPair(row, entry.condition, entry.value);
                continue;
            }
            ValueCombinations combinations(boundRanges(entry.select));
            do {
                const std::vector<int32_t>& values = combinations.values();
                addGanttPair(row, bindValues(entry.condition, entry.select, values),
                             bindValues(entry.value, entry.select, values));
            } while (combinations.next());
        }
        system_->ganttRows.push_back(std::move(row));
    }
}

// The value is compiled before the predicate.
void Compiler::addGanttPair(GanttRow& row, const expression_t& predicate, const expression_t& value) {
    ExpressionRef compiledValue = makeExpression(value, false);
    ExpressionRef compiledPredicate = compilePredicate(predicate, ExpressionRef());
    row.entries.emplace_back(compiledPredicate, compiledValue);
}
