#include "server/process_tables.h"

#include "compiler/program_expression.h"
#include "reader/parse_context.h"
#include "runtime/channel_table.h"
#include "runtime/intern_table.h"
#include "runtime/real_clock_bounds.h"
#include "runtime/symbolic_state.h"

namespace server {

namespace {

// The parsed system outlives a dropped model checker (an option change keeps
// the model, a failed load keeps the previous one), and every query parsed
// against it appends line marks to its position index, which must grow. So
// the global position goes on from where it stood.
void resetParseContextKeepingPositions() {
    const uint32_t position = VESK::parseContext().globalPosition;
    VESK::resetParseContext();
    VESK::parseContext().globalPosition = position;
}

}  // namespace

void resetProcessTables() {
    clearChannels();
    clearInternTable();
    SymbolicState::resetSettings();
    RealClockBounds::reset();
    clearConstantCaches();
    resetParseContextKeepingPositions();
}

}  // namespace server
