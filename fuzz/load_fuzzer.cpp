// Fuzz harness of model loading: the input is a model document, loaded as
// the engine loads one with newXMLSystem3, through the engine's own command
// server: read as a block, parsed and type-checked (new syntax), compiled,
// its initial state tried, and answered with the failed-load reply (which
// quotes the text of every diagnostic's element) or the success reply with
// the names of the compiled model. So a document that makes the compiler
// allocate or work without end is found (time-out or memory limit), not
// only faults of the reader.
//
// The whole input is the document: a line holding a single "." (which
// would end the block) is widened to ". ". An internal fault, which ends the
// engine with status 1, is a finding too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "base/environment_switches.h"
#include "server/command_server.h"

namespace {

// The block reader drops carriage returns and ends at a line ".".
bool endsBlock(std::string line) {
    std::erase(line, '\r');
    return line == ".";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream document(std::string(reinterpret_cast<const char*>(data), size));
    std::string session = "newXMLSystem3\n";
    std::string line;
    while (std::getline(document, line)) session += (endsBlock(line) ? ". " : line) + "\n";
    session += ".\n";
    std::istringstream in(session);
    std::ostringstream out;
    CommandServer server(in, out, base::EnvironmentSwitches());
    if (server.run() != 0) std::abort();
    return 0;
}
