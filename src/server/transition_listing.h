// The body of the getTransitions reply: the records of one symbolic state's
// transitions ("0" enabled transition, "2" source zone without successor),
// then the zones of its deadlocked part ("1"), or, when evaluating a guard,
// invariant or update fails, one "3" record with the diagnostic.
//
// The pipeline is made from the model checker's registry for one reply:
// transition filter, copy filter, SourceFilter, successor filter, delay
// filter, PrintTransitionSink; a stage the registry does not supply is left
// out, except the transition filter.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

class ModelChecker;
class SymbolicState;

namespace server {

// Writes the records (not the "ok" line nor the closing "\n.\n"). The state is
// the caller's and keeps only its deadlocked part afterwards. documentText is
// the text the parsed system was read from (for the "3" record).
void writeTransitions(std::ostream& out, SymbolicState& state, ModelChecker& checker, int32_t zoneFormat,
                      const std::string& documentText);

}  // namespace server
