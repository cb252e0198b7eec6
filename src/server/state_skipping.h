// Skipping of state arguments that cannot be read for lack of a model.
//
// A command that needs the loaded model still consumes the arguments the
// client sent with it, so that one command gets one reply and the client
// stays in step. Without a compiled system the argument's numbers cannot be
// checked, so only its frame is followed.
#pragma once

#include <iosfwd>

namespace server {

// A symbolic state: the location section up to ".\n"; constraint entries,
// each a line and the rest up to ".\n", ended by a line that is exactly ".";
// then the variable section up to ".\n".
void skipSymbolicState(std::istream& in);

}  // namespace server
