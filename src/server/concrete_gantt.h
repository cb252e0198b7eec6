// The gantt records of a concrete successor: for every gantt-chart row of
// the model and every (predicate, value) pair of the row, the windows of
// delays during which the predicate holds from the concrete state on.
//
// Text: the number of records and a blank; for each record the row number
// (its position among the System's rows), a blank, the value, a blank, and
// the bound text of the window's lower and upper delay; then "\n.\n".
// When the state can delay, each zone of the predicate's solution (the
// predicate evaluated on the state's discrete part with the unconstrained
// zone) gives one record: the least delay after which the clock values enter
// it and the greatest delay during which they stay, clocks stopped in the
// current locations held still; the value is evaluated on that solution.
// When it cannot delay, a predicate that holds on the state gives one record
// with the zero window and the value evaluated on the state.
#pragma once

#include <iosfwd>

class ConcreteState;

namespace server {

void writeGanttRecords(std::ostream& out, ConcreteState& state);

}  // namespace server
