// The process-wide tables of the engine, each with its owner, and the one
// reset that empties them when the server drops its model.
//
// A table holds what one compiled model (or one parse) leaves behind for the
// code that runs on it; nothing of it may reach the next model or query.
//
//   table                           owner                          emptied by
//   run-time channel table          runtime/channel_table.h        clearChannels()
//   run-time intern table           runtime/intern_table.h         clearInternTable()
//   symbolic state settings:        runtime/symbolic_state.h       SymbolicState::resetSettings()
//     tauClockIndex (per model),
//     key function (per search, set by ScopedKeyFunction)
//   real clock bounds on zones      runtime/real_clock_bounds.h    RealClockBounds::reset()
//     (per symbolic command, set by ExactScope)
//   bytecode constant caches        compiler/program_expression.h  clearConstantCaches()
//   reader parse context            reader/parse_context.h         resetParseContext()
//     (the per-parse part is also cleared after every parse by the driver;
//     the global position is kept: the parsed system, which outlives the
//     model checker, takes further line marks with every query)
//
// Engine-lifetime, never reset: the zone library's pools, free lists and
// matrix intern table (dbm/zone_library.h), the seed counter of the random
// streams (base/random_stream.h), and constant lookup tables (keywords,
// commands, options, node kinds).
//
// A new process-wide table is added to this list and to resetProcessTables().
#pragma once

namespace server {

// Empties every table listed above. Runs when the server drops its model
// checker (the owner of the compiled model): on every new document, on the
// faults that drop the model, and at the end of the session.
// Pre: nothing of the dropped model is in use any more and no parse runs.
void resetProcessTables();

}  // namespace server
