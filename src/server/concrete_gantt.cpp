// The gantt records of a concrete state; see concrete_gantt.h.
#include "server/concrete_gantt.h"

#include <ostream>
#include <vector>

#include "runtime/concrete_state.h"
#include "runtime/symbolic_state.h"
#include "runtime/system.h"
#include "server/concrete_bounds.h"
#include "server/concrete_held_state.h"

namespace server {

namespace {

// One reply record: the gantt row, the value shown, and the delay window as two bounds that
// writeBound writes.
struct GanttRecord {
    size_t row;
    int32_t value;
    double lower;
    uint8_t lowerStrict;
    double upper;
    uint8_t upperStrict;
};

// What the records are computed against.
struct GanttSource {
    ConcreteState& state;
    SymbolicState& solutions;  // the discrete part with the unconstrained zone
    const uint32_t* stopped;   // null when no clock is stopped
};

void addDelayed(std::vector<GanttRecord>& records, size_t row, const GanttSource& source, Expression& predicate,
                Expression& value) {
    // Each entry works on its own copy, because evaluating the predicate may narrow the copy's
    // zone, which the loop below then reads; a zero result ends the entry.
    HeldState copy(source.solutions.copy());
    if (predicate.evaluate(*copy) == 0) return;
    const int32_t shown = value.evaluate(*copy);
    const double* values = source.state.getClockValues().values;
    const uint32_t n = copy->zone.getDimension();
    // The zone may be a union. Each part gives a record only when both the delay to enter it and
    // the delay to leave it can be found from the current clock values.
    for (const dbm::zoneref_t& zone : copy->zone) {
        GanttRecord record{row, shown, 0.0, 0, 0.0, 0};
        double enter = 0.0, leave = 0.0;
        if (zone.delayToEnter(values, n, &enter, &record.lower, &record.lowerStrict, source.stopped) &&
            zone.delayToLeave(values, n, &leave, &record.upper, &record.upperStrict, source.stopped)) {
            records.push_back(record);
        }
    }
}

void addImmediate(std::vector<GanttRecord>& records, size_t row, ConcreteState& state, Expression& predicate,
                  Expression& value) {
    if (predicate.evaluate(state) == 0) return;
    records.push_back(GanttRecord{row, value.evaluate(state), 0.0, 0, 0.0, 0});
}

}  // namespace

void writeGanttRecords(std::ostream& out, ConcreteState& state) {
    System& system = *state.getSystem();
    HeldState solutions(system.takeState());
    solutions->assignDiscrete(state);
    // The buffer holds two words per clock word, zeroed; getStoppedClocks fills it, and its result
    // decides whether the buffer or null is passed on.
    std::vector<uint32_t> stopped(2 * static_cast<size_t>(system.getClockWords()), 0u);
    const GanttSource source{state, *solutions,
                             system.getStoppedClocks(state, stopped.data()) ? stopped.data() : nullptr};
    // When time cannot pass, entries are evaluated on the concrete state alone, and their records
    // carry the zero window.
    const bool canDelay = state.canDelay(nullptr);
    std::vector<GanttRecord> records;
    for (size_t row = 0; row < system.ganttRows.size(); ++row) {
        for (const auto& [predicate, value] : system.ganttRows[row].entries) {
            if (canDelay) {
                addDelayed(records, row, source, *predicate, *value);
            } else {
                addImmediate(records, row, state, *predicate, *value);
            }
        }
    }
    // The count comes first, then each record's row, value and two bounds, and then the reply
    // terminator.
    out << records.size() << ' ';
    for (const GanttRecord& record : records) {
        out << record.row << ' ' << record.value << ' ';
        writeBound(out, record.lowerStrict != 0, record.lower);
        writeBound(out, record.upperStrict != 0, record.upper);
    }
    out << "\n.\n";
}

}  // namespace server
