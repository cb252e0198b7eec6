// One setting line of setOptions applied to the option set.
//
// A line is a name, blanks, and a value (only the blank separates). Unknown
// names are ignored. Each option has its own rule for which values it takes
// and whether a change drops the model checker; drop is called for that (for
// "statistical" before its numbers are read, so it is dropped even when one
// of them fails). Every failure throws ProtocolError; settings stored before
// it stay stored.
#pragma once

#include <functional>
#include <string>

struct VerifierOptions;

void applySetting(VerifierOptions& options, const std::string& line, const std::function<void()>& drop);
