// The query commands. They consume the query (and the start state) first, so
// that a refused command still leaves the client in step; checking the query
// belongs to query checking: modelCheck reads the one property of its query
// (faulty queries get their error reply) and then answers that checking is
// not available yet.
#include <istream>
#include <ostream>

#include "check/property_query.h"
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
    ModelCheckerRef checker = modelChecker_;
    base::ObjectRef<PropertyBuilder> builder = checker->createPropertyBuilder();
    readSingleProperty(*builder, checker->getParsedSystem(), query.c_str());
    throw ProtocolError("Query checking is not available yet");
}

void CommandServer::modelCheckFromState() {
    server::skipSymbolicState(in_);
    std::string query = readQuery(in_);
    ensureModelChecker();
    throw ProtocolError("Query checking is not available yet");
}
