/*
 * Checks how CommandServer turns handler faults into replies, how its line loop reads commands and
 * argument blocks, and how it answers setOptions, getSystemInfo and newXMLSystem3. The fixture
 * builds a server over string streams and installs a FakeChecker whose destructor sets a flag, so
 * each test can see whether the server discarded its model checker. The expected replies show the
 * wire format: "ok" or "error", then the text, then a terminating dot. In error messages a dot is
 * doubled ("a.b" becomes "a..b") and a dot is appended.
 */
#include "server/command_server.h"

#include <gtest/gtest.h>

#include <new>
#include <sstream>
#include <stdexcept>

#include "base/exceptions.h"
#include "base/protocol_error.h"
#include "model/system.h"
#include "server/fault_policy.h"
#include "server/options_description.h"

namespace {

// A model checker that never compiles anything; records its destruction.
struct FakeChecker : ModelChecker {
    // The flag is held by reference, so it must outlive the checker; the fixture's
    // checkerDestroyed member does.
    explicit FakeChecker(bool& destroyed)
        : ModelChecker(emptyModel(), VerifierOptions{}, base::EnvironmentSwitches{}), destroyed_(destroyed) {}
    // A function-local static, so the model reference handed to the ModelChecker base stays valid
    // for every FakeChecker built.
    static VESK::TimedAutomataSystem& emptyModel() {
        static VESK::TimedAutomataSystem model;
        return model;
    }
    // Destruction is the only signal the tests have that the server deleted the checker it was
    // given.
    ~FakeChecker() override { destroyed_ = true; }
    bool& destroyed_;
};

// A server over string streams with a fake model checker installed.
class Server : public ::testing::Test {
protected:
    // The old server is destroyed before the flag is reset; in the other order, the old checker's
    // destructor would set the flag the new test reads. clear() drops eof and fail bits left by
    // the previous input.
    void start(const std::string& input) {
        server.reset();
        checkerDestroyed = false;
        in.clear();
        in.str(input);
        server = std::make_unique<CommandServer>(in, out, base::EnvironmentSwitches{});
        // The server deletes this checker whenever it drops it, which is what checkerDestroyed
        // observes.
        server->installModelChecker(new FakeChecker(checkerDestroyed));
    }

    std::istringstream in;
    std::ostringstream out;
    std::unique_ptr<CommandServer> server;
    bool checkerDestroyed = false;
};

// Protocol and input errors map to Protocol, allocation failures to MemoryExhausted, and the
// logic_error family (out_of_range included) to Internal. Every other std::exception, even a bare
// one, maps to Recoverable.
TEST(FaultPolicy, ClassifiesTheExceptionFamilies) {
    EXPECT_EQ(classifyFault(ProtocolError("x")), Fault::Protocol);
    EXPECT_EQ(classifyFault(InputError("x")), Fault::Protocol);
    EXPECT_EQ(classifyFault(std::bad_alloc()), Fault::MemoryExhausted);
    EXPECT_EQ(classifyFault(std::bad_array_new_length()), Fault::MemoryExhausted);
    EXPECT_EQ(classifyFault(RuntimeException("x")), Fault::Recoverable);
    EXPECT_EQ(classifyFault(SystemException("x")), Fault::Recoverable);
    EXPECT_EQ(classifyFault(InvalidOptionsException("x")), Fault::Recoverable);
    EXPECT_EQ(classifyFault(SuccessorException("s", "t", "m")), Fault::Recoverable);
    EXPECT_EQ(classifyFault(std::runtime_error("x")), Fault::Recoverable);
    EXPECT_EQ(classifyFault(std::exception()), Fault::Recoverable);
    EXPECT_EQ(classifyFault(std::logic_error("x")), Fault::Internal);
    EXPECT_EQ(classifyFault(std::out_of_range("x")), Fault::Internal);
}

// Protocol faults keep the checker; memory and recoverable faults drop it and go on; logic errors
// and non-std throws keep it and return Fail. InputError leaves "%" as is, while ProtocolError and
// RuntimeException format their arguments printf-style.
TEST_F(Server, HandlerFaultsGetOneErrorReplyEach) {
    struct Case {
        std::function<void()> thrower;
        const char* reply;
        CommandServer::Step step;
        bool dropsChecker;
    };
    const Case cases[] = {
        {[] { throw ProtocolError("bad %s", "a.b"); }, "error\nbad a..b.\n", CommandServer::Step::Continue, false},
        {[] { throw InputError("100% wrong"); }, "error\n100% wrong.\n", CommandServer::Step::Continue, false},
        {[] { throw std::bad_alloc(); }, "error\n$memory_exhausted\n.\n", CommandServer::Step::Continue, true},
        {[] { throw RuntimeException("rate %d", 3); }, "error\nrate 3.\n", CommandServer::Step::Continue, true},
        {[] { throw SuccessorException("s", "t", "$Combinatorial_explosion_caused_overflow"); },
         "error\n$Combinatorial_explosion_caused_overflow.\n", CommandServer::Step::Continue, true},
        {[] { throw std::runtime_error("document rejected"); }, "error\ndocument rejected.\n",
         CommandServer::Step::Continue, true},
        {[] { throw std::logic_error("Internal error"); }, "error\nInternal error.\n", CommandServer::Step::Fail,
         false},
        {[] { throw 42; }, "error\nInternal error: unknown exception.\n", CommandServer::Step::Fail, false},
    };
    for (const Case& c : cases) {
        // out is cleared here because start() leaves the output stream untouched.
        out.str("");
        start("");
        EXPECT_EQ(server->runGuarded(c.thrower), c.step) << c.reply;
        EXPECT_EQ(out.str(), c.reply);
        EXPECT_EQ(checkerDestroyed, c.dropsChecker) << c.reply;
        EXPECT_EQ(server->hasModelChecker(), !c.dropsChecker) << c.reply;
    }
}

// The server does not rewind output, so a partial "ok" reply stays and the error reply follows it.
TEST_F(Server, ReplyWrittenBeforeTheFaultStaysOnTheWire) {
    start("");
    server->runGuarded([this] {
        out << "ok\nT\n";
        throw ProtocolError("$Cannot_generate_trace");
    });
    EXPECT_EQ(out.str(), "ok\nT\nerror\n$Cannot_generate_trace.\n");
}

// Unknown commands are answered with the line itself, and the loop continues. run() returns 0 when
// input ends and drops the checker then.
TEST_F(Server, LoopEndsWithStatusOneOnlyForInternalFaults) {
    start("version\n");
    EXPECT_EQ(server->serveLine("nope"), CommandServer::Step::Continue);
    EXPECT_EQ(server->serveLine("quit"), CommandServer::Step::Quit);
    EXPECT_EQ(out.str(), "error\nnope: Unknown command.\n");
    EXPECT_EQ(server->run(), 0);
    EXPECT_TRUE(checkerDestroyed);  // dropped at the end of input
}

// Only the first 99 characters of the 120-character line reach the error text. The next line is
// still served, and concreteModelCheck answers "ok" then a dot.
TEST_F(Server, OverlongCommandLineIsUnknownAndTheLoopGoesOn) {
    start(std::string(120, 'x') + "\nconcreteModelCheck\n");
    EXPECT_EQ(server->run(), 0);
    EXPECT_EQ(out.str(), "error\n" + std::string(99, 'x') + ": Unknown command.\nok\n.\n");
}

// The failed extraction consumes nothing. Once run() clears the fail bit, "x" is read as a command
// line.
TEST_F(Server, FailedStreamIsClearedBeforeTheNextCommand) {
    start("x\nconcreteModelCheck\n");
    server->runGuarded([this] {
        int value;
        in >> value;  // a handler that reads a number badly and gives up
    });
    ASSERT_TRUE(in.fail());
    EXPECT_EQ(server->run(), 0);
    EXPECT_EQ(out.str(), "error\nx: Unknown command.\nok\n.\n");
}

// Settings apply in order until "reuse yes" fails: order 2 stays set, hashsize 9 never applies
// (hashSize stays 27), and the lines through "." are still consumed. The checker is dropped even
// though the reply is an error.
TEST_F(Server, SetOptionsFailureConsumesTheRemainingSettings) {
    start("order 2\nreuse yes\norder 1\nhashsize 9\n.\nconcreteModelCheck\n");
    EXPECT_EQ(server->serveLine("setOptions"), CommandServer::Step::Continue);
    EXPECT_EQ(out.str(), "error\nProtocol violation: T, F, 0 or 1 expected.\n");
    EXPECT_EQ(server->options().order, 2);
    EXPECT_EQ(server->options().hashSize, 27);
    EXPECT_TRUE(checkerDestroyed);
    EXPECT_EQ(server->run(), 0);
    EXPECT_EQ(out.str(), "error\nProtocol violation: T, F, 0 or 1 expected.\nok\n.\n");
}

// An empty settings block changes no option and keeps the checker.
TEST_F(Server, SetOptionsWithOnlyTheDotLineChangesNothing) {
    start(".\n");
    server->serveLine("setOptions");
    EXPECT_EQ(out.str(), "ok\n.\n");
    EXPECT_FALSE(checkerDestroyed);
    EXPECT_EQ(server->options().order, 0);
}

TEST_F(Server, SmcSettingsNeverDropTheChecker) {
    start("smcparametric 0\nmodest 1\n.\n");
    server->serveLine("setOptions");
    EXPECT_EQ(out.str(), "ok\n.\n");
    EXPECT_FALSE(checkerDestroyed);
    EXPECT_FALSE(server->options().smcParametric);
    EXPECT_TRUE(server->options().modest);
}

// The setting before the overlong line applies and the one after it does not; the rest of the
// block is skipped up to ".", so the next command is served normally.
TEST_F(Server, OverlongSettingLineIsRefusedAndSkipped) {
    start("order 2\nrepresentation " + std::string(100, '1') + "\norder 1\n.\nconcreteModelCheck\n");
    server->serveLine("setOptions");
    EXPECT_EQ(out.str(), "error\nArgument line too long.\n");
    EXPECT_EQ(server->options().order, 2);
    EXPECT_EQ(server->options().representation, 1);
    server->run();
    EXPECT_EQ(out.str(), "error\nArgument line too long.\nok\n.\n");
}

// The text is one line with no newline, so it fits a single reply line.
TEST_F(Server, OptionsDescriptionIsTheFixedText) {
    std::string_view text = optionsDescription();
    EXPECT_EQ(text.size(), 3471u);
    EXPECT_EQ(text.substr(0, 46), "<?xml version='1.0' encoding='UTF-8'?><server>");
    EXPECT_EQ(text.substr(text.size() - 18), "</option></server>");
    EXPECT_EQ(text.find('\n'), std::string_view::npos);
    EXPECT_EQ(text.find("zoneFormat"), std::string_view::npos);
}

// An unreadable memory file gives three zeros and leaves progress off.
TEST_F(Server, SystemInfoFromUnreadableFileIsThreeZerosWithoutProgress) {
    start("");
    server->setMeminfoPath("/nonexistent/meminfo");
    server->serveLine("getSystemInfo");
    EXPECT_EQ(out.str(), "ok\n0 0 0\n.\n");
    EXPECT_FALSE(server->options().progress);
    EXPECT_FALSE(checkerDestroyed);
}

// The reply order is totalWithSwap, total, swapTotal, matching what base::readHostMemory reports
// for the host.
TEST_F(Server, SystemInfoOfThisHostSwitchesProgressOn) {
    start("");
    server->serveLine("getSystemInfo");
    HostMemory m;
    base::readHostMemory(m);
    EXPECT_EQ(out.str(), "ok\n" + std::to_string(m.totalWithSwap) + " " + std::to_string(m.total) + " " +
                             std::to_string(m.swapTotal) + "\n.\n");
    EXPECT_TRUE(server->options().progress);
}

// The stored text has CRLF turned into LF and excludes the terminating dot line. A document that
// fails to parse still drops the checker and leaves no parsed system.
TEST_F(Server, ModelDocumentIsKeptAsLastSystemText) {
    start("<nta>a.b</nta>\r\n.\n");
    server->serveLine("newXMLSystem3");
    EXPECT_EQ(server->lastSystemText(), "<nta>a.b</nta>\n");
    EXPECT_TRUE(checkerDestroyed);
    EXPECT_EQ(out.str(), "ok\nerror\n/nta.\n1 1 1 2\nUnexpected end of XML document.\na..b.\n.\n0\n");
    EXPECT_FALSE(server->hasParsedSystem());
}

// Each command reads its whole argument block before it refuses for lack of a model; otherwise
// leftover argument lines would be served as commands instead of concreteModelCheck.
TEST_F(Server, CommandsThatNeedAModelConsumeTheirArguments) {
    struct Case {
        const char* command;
        const char* argument;
    };
    const Case cases[] = {
        {"getInitialState", ""},
        {"concreteGetInitial", ""},
        {"getTransitions", "0 1 \n.\n1\n0 -5\n.\n2\n0 10 \n.\n.\n5 6 \n.\n"},
        {"modelCheck", "E<> P.done\n.\n"},
        {"modelCheckFromState", "0 \n.\n.\n\n.\nA[] x < 3.5\n.\n"},
        {"concreteGetSuccessor", "0 1 0 3 0 0 0 0 1.5 1 1 0 e 0\n.\n"},
    };
    for (const Case& c : cases) {
        out.str("");
        start(std::string(c.argument) + "concreteModelCheck\n");
        // Without a checker, every command in the table replies "No system received".
        server->dropModelChecker();
        server->serveLine(c.command);
        EXPECT_EQ(out.str(), "error\nNo system received.\n") << c.command;
        server->run();
        EXPECT_EQ(out.str(), "error\nNo system received.\nok\n.\n") << c.command;
    }
}

}  // namespace
