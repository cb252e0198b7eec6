// The query commands. They consume the query (and the start state) first, so
// that a refused command still leaves the client in step; checking the query
// belongs to query checking once it is wired in.
#include <istream>
#include <ostream>

#include "server/command_server.h"
#include "base/protocol_error.h"
#include "server/state_skipping.h"
#include "server/wire.h"

namespace {
std::string readQuery(std::istream& in) {
    std::string query;
    if (!server::readBlock(in, query)) throw ProtocolError("Protocol violation when receiving property");
    return query;
}
}  // namespace

void CommandServer::modelCheck() {
    std::string query = readQuery(in_);
    ensureModelChecker();
    throw ProtocolError("Query checking is not available yet");
}

void CommandServer::modelCheckFromState() {
    server::skipSymbolicState(in_);
    std::string query = readQuery(in_);
    ensureModelChecker();
    throw ProtocolError("Query checking is not available yet");
}
