// The query commands. They consume the query (and the start state) first, so
// that a refused command still leaves the client in step; checking the query
// belongs to query checking: the commands read their start state and the one
// property of their query (faulty states and queries get their error reply)
// and then answer that checking is not available yet.
#include <istream>
#include <ostream>

#include "base/protocol_error.h"
#include "check/property_query.h"
#include "runtime/symbolic_state.h"
#include "server/command_server.h"
#include "server/state_skipping.h"
#include "server/symbolic_state_io.h"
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
    ModelCheckerRef checker(&compiledModelChecker());
    base::ObjectRef<PropertyBuilder> builder = checker->createPropertyBuilder();
    readSingleProperty(*builder, checker->getParsedSystem(), query.c_str());
    throw ProtocolError("Query checking is not available yet");
}

void CommandServer::modelCheckFromState() {
    ModelCheckerRef checker;
    try {
        checker = &compiledModelChecker();
    } catch (...) {
        server::skipSymbolicState(in_);  // the arguments still belong to this command
        readQuery(in_);
        throw;
    }
    SymbolicState* start = nullptr;
    try {
        start = server::readSymbolicState(in_, *checker->system());
    } catch (const ProtocolError&) {
        readQuery(in_);
        throw;
    }
    start->release();
    std::string query = readQuery(in_);
    base::ObjectRef<PropertyBuilder> builder = checker->createPropertyBuilder();
    readSingleProperty(*builder, checker->getParsedSystem(), query.c_str());
    throw ProtocolError("Query checking is not available yet");
}
