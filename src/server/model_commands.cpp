// Model loading (newXMLSystem2, newXMLSystem3) and getSystemInfo.
//
// A load reads the document, keeps it as the last system text whatever
// happens next, and fills a fresh parsed system from it. A document with
// errors (syntax, structure or types) leaves the previous parsed system
// current. A document without errors replaces it and is compiled; a model
// that fails to compile or whose initial state is undefined leaves no parsed
// system current. A model holding parts the compiler cannot translate yet is
// answered with an error reply.
#include <istream>
#include <memory>
#include <ostream>

#include "base/host_statistics.h"
#include "base/protocol_error.h"
#include "model/system.h"
#include "reader/load.h"
#include "server/command_server.h"
#include "server/model_replies.h"
#include "server/wire.h"

void CommandServer::newXMLSystem2() { newXMLSystem(2); }

void CommandServer::newXMLSystem3() { newXMLSystem(3); }

void CommandServer::newXMLSystem(int replyVersion) {
    dropModelChecker();
    std::string document;
    if (!server::readBlock(in_, document)) throw ProtocolError("Protocol violation when receiving system");
    lastSystemText_ = std::move(document);

    auto loaded = std::make_shared<VESK::TimedAutomataSystem>();
    VESK::loadXmlBuffer(lastSystemText_.c_str(), *loaded, !switches_.oldSyntax);
    if (loaded->anyErrors()) {
        server::writeLoadFailure(out_, lastSystemText_, loaded->errorList(), loaded->warningList());
        return;
    }
    parsedSystem_ = std::move(loaded);
    parsedSystemText_ = lastSystemText_;
    ensureModelChecker();
    checkInitialState();
    if (parsedSystem_->anyErrors()) {
        server::writeLoadFailure(out_, lastSystemText_, parsedSystem_->errorList(), parsedSystem_->warningList());
        dropModelChecker();
        parsedSystem_.reset();
        parsedSystemText_.clear();
        return;
    }
    server::writeLoadSuccess(out_, lastSystemText_, parsedSystem_->warningList(), compiledNames(), replyVersion);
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
