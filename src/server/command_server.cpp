// The command loop and the fault policy around each command.
#include "server/command_server.h"

#include <istream>
#include <ostream>

#include "base/protocol_error.h"
#include "server/command_table.h"
#include "server/fault_policy.h"
#include "server/process_tables.h"
#include "server/wire.h"

CommandServer::CommandServer(std::istream& in, std::ostream& out, const base::EnvironmentSwitches& switches)
    : in_(in), out_(out), switches_(switches) {
    options_.setStatisticalDefaults();
}

// Releases the compiled model and the tables it filled even when run returned on quit or failure.
CommandServer::~CommandServer() { dropModelChecker(); }

void CommandServer::greet() {
    out_ << "ok\n.\n";
    out_.flush();
}

int CommandServer::run() {
    std::string line;
    for (;;) {
        // A handler that stopped in the middle of a read must not leave the
        // input failed, or every later read would look like the end of input.
        if (in_.fail() && !in_.eof() && !in_.bad()) in_.clear();
        if (!server::readCommandLine(in_, line)) break;
        if (line.empty()) continue;
        Step step = serveLine(line);
        out_.flush();
        // Quit and Fail return without dropping the model checker; the destructor drops it
        // instead.
        if (step == Step::Quit) return 0;
        if (step == Step::Fail) return 1;
    }
    // Reached only at the end of input.
    dropModelChecker();
    return 0;
}

CommandServer::Step CommandServer::serveLine(const std::string& line) {
    bool quit = false;
    Step step = runGuarded([&] {
        const CommandEntry* entry = lookupCommand(line.data(), line.size());
        // An unknown word is a protocol error: it gets an error reply and the loop goes on.
        if (!entry) throw ProtocolError("%s: Unknown command", line.c_str());
        if (!entry->handler) {
            // Only "quit" has no handler. The flag is set inside the lambda because runGuarded
            // returns Continue for any normal return.
            quit = true;
            return;
        }
        (this->*(entry->handler))();
    });
    return quit ? Step::Quit : step;
}

CommandServer::Step CommandServer::runGuarded(const std::function<void()>& action) {
    try {
        action();
        return Step::Continue;
    } catch (const std::exception& e) {
        return answerFault(e);
    } catch (...) {
        // A throw that is not a std::exception cannot be classified, so it ends the session with
        // status 1.
        writeError("Internal error: unknown exception");
        return Step::Fail;
    }
}

CommandServer::Step CommandServer::answerFault(const std::exception& e) {
    switch (classifyFault(e)) {
    case Fault::Protocol: writeError(e.what()); return Step::Continue;
    case Fault::MemoryExhausted:
        // Memory exhaustion first drops the model checker to free the compiled model, then answers
        // with the fixed $memory_exhausted payload instead of the exception's text.
        dropModelChecker();
        out_ << "error\n$memory_exhausted\n.\n";
        out_.flush();
        return Step::Continue;
    case Fault::Recoverable:
        dropModelChecker();
        writeError(e.what());
        return Step::Continue;
    // An internal fault still gets an error reply, and then the loop stops with status 1.
    case Fault::Internal: writeError(e.what()); return Step::Fail;
    }
    // Reached only for a Fault value outside the four cases.
    return Step::Fail;
}

void CommandServer::writeError(const char* message) {
    out_ << "error\n";
    server::writePayload(out_, message);
    out_.flush();
}
