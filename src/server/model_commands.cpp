// Model loading (newXMLSystem2, newXMLSystem3) and getSystemInfo.
#include <istream>
#include <ostream>

#include "base/host_statistics.h"
#include "server/command_server.h"
#include "server/protocol_error.h"
#include "server/wire.h"

void CommandServer::newXMLSystem2() { newXMLSystem(2); }

void CommandServer::newXMLSystem3() { newXMLSystem(3); }

// Reads the document and keeps it as the last system text. Parsing, type
// checking and compiling it belong to the model reader and query checking;
// until they are wired in, the command answers with an error and leaves the
// previously loaded model (none) current.
void CommandServer::newXMLSystem(int /*replyVersion*/) {
    dropModelChecker();
    std::string document;
    if (!server::readBlock(in_, document)) throw ProtocolError("Protocol violation when receiving system");
    lastSystemText_ = std::move(document);
    throw ProtocolError("Model loading is not available yet");
}

// Replies with the host's total memory with swap, total memory and swap
// total (KiB); known figures switch progress records on for good.
void CommandServer::getSystemInfo() {
    HostMemory memory;
    base::readHostMemory(memory, meminfoPath_);
    if (memory.totalWithSwap != 0) options_.progress = true;
    out_ << "ok\n" << memory.totalWithSwap << ' ' << memory.total << ' ' << memory.swapTotal << "\n.\n";
    out_.flush();
}
