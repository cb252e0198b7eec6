#include "server/process_tables.h"

#include "compiler/program_expression.h"
#include "reader/parse_context.h"
#include "runtime/channel_table.h"
#include "runtime/intern_table.h"
#include "runtime/symbolic_state.h"

namespace server {

void resetProcessTables() {
    clearChannels();
    clearInternTable();
    SymbolicState::resetSettings();
    clearConstantCaches();
    VESK::resetParseContext();
}

}  // namespace server
