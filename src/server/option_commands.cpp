// setOptions, getOptionsInfo and version.
#include <istream>
#include <ostream>

#include "base/protocol_error.h"
#include "server/command_server.h"
#include "server/option_settings.h"
#include "server/options_description.h"
#include "server/version.h"
#include "server/wire.h"

// Applies setting lines up to the "." line. When one fails, the remaining
// setting lines are consumed before the error reply, so that the command
// gets exactly one reply and the client stays in step.
void CommandServer::setOptions() {
    std::string line;
    try {
        for (;;) {
            if (!server::readArgumentLine(in_, line)) throw ProtocolError("$syntax_error");
            if (line == ".") break;
            applySetting(options_, line, [this] { dropModelChecker(); });
        }
    } catch (...) {
        if (line != ".") server::skipToDotLine(in_);
        throw;
    }
    out_ << "ok\n.\n";
    out_.flush();
}

void CommandServer::getOptionsInfo() {
    out_ << "ok\n";
    server::writePayload(out_, optionsDescription());
}

void CommandServer::version() {
    out_ << "ok\n";
    server::writePayload(out_, versionBanner());
}
