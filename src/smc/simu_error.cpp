/*
 * Reports model faults found during simulation. Each public report passes its own fault text to
 * report, which raises the error flag and then, if a feedback text is set, writes a description of
 * the state into it.
 */
#include "smc/simu_error.h"

#include "runtime/concrete_state.h"
#include "runtime/edge.h"
#include "runtime/location.h"
#include "runtime/runtime_errors.h"
#include "runtime/system.h"
#include "runtime/system_clock_accessor.h"

#include <sstream>

namespace smc {

void SimuError::reportHybridGuard(ConcreteState& state, int32_t p) {
    report(state, p, "\nhas a general hybrid guard enabled without urgent channel.", nullptr);
}

void SimuError::reportInputDeterminism(ConcreteState& state, int32_t p) {
    report(state, p, "\nviolates input determinism.", nullptr);
}

void SimuError::reportModelSanity(ConcreteState& state, int32_t p, Edge* const* edges) {
    report(state, p, "\nviolates model sanity with transition\n", edges);
}

void SimuError::reportTimeLock(ConcreteState& state, int32_t p) { report(state, p, "\nis time-locked.\n", nullptr); }

// Head (the state's locations or the process's location), the clock
// valuation with 32 significant digits, the variable values, the final text
// and, for a sanity report, the executed edges one per line.
void SimuError::report(ConcreteState& state, int32_t p, const char* text, Edge* const* edges) {
    // The flag must be set before any report, even one that has no text to write.
    if (errorFlag_ == nullptr) throw Bug("Simulation stage reports a model fault without an error flag");
    *errorFlag_ = true;
    // Without a feedback text, raising the flag is the whole report.
    if (message_ == nullptr) return;
    // A system given by setReportSystem takes precedence over the state's own.
    System* system = system_ != nullptr ? system_ : state.getSystem();
    std::ostringstream out;
    // With p == -1 every location is printed; otherwise only process p's location, shown as "-" if
    // it has none.
    if (p == -1) {
        out << "State\n";
        system->printLocations(state, out);
    } else {
        Location* location = state.getLocation(p);
        out << "Location " << system->getProcess(p)->getName() << '.'
            << (location != nullptr ? location->getName() : std::string("-"));
    }
    out << "\n[ ";
    SystemClockAccessor names(system, state);
    const ClockValues& clocks = state.getClockValues();
    // The precision stays set on the stream, so it also applies to the variable values printed
    // after the clocks.
    out.precision(32);
    // Listing starts at index 1, so clock 0 is not printed.
    for (int32_t c = 1; c < clocks.totalCount; ++c) out << names.nameOfClock(c) << '=' << clocks.values[c] << ' ';
    out << "]\n";
    system->printVariableValues(state, out);
    out << text;
    // Edges are printed up to the null terminator; a null list prints none.
    for (; edges != nullptr && *edges != nullptr; ++edges) printEdge(*edges, out) << '\n';
    *message_ = out.str();
}

}  // namespace smc
