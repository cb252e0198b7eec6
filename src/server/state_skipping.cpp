/*
 * Consumes a whole symbolic state argument by following its three-section frame only, without
 * reading any number.
 */
#include "server/state_skipping.h"

#include <string>

#include "server/wire.h"

namespace server {

void skipSymbolicState(std::istream& in) {
    skipToTerminator(in);
    std::string line;
    while (readLine(in, line, kArgumentLineLimit) && line != ".") skipToTerminator(in);
    skipToTerminator(in);
}

}  // namespace server
