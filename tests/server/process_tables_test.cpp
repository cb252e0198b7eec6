// The process-wide tables are emptied when the server drops its model: load
// model A, fill the tables as its compilation and a search would, load B, and
// nothing of A is left; B's reply is the reply of a fresh engine.
#include "server/process_tables.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "compiler/code_context.h"
#include "compiler/opcode.h"
#include "compiler/program.h"
#include "compiler/program_expression.h"
#include "reader/parse_context.h"
#include "runtime/channel_table.h"
#include "runtime/intern_table.h"
#include "runtime/symbolic_state.h"
#include "server/command_server.h"

namespace {

// A bytecode context of no variables and no processes: enough to make constants.
class NoVariables : public CodeContext {
public:
    VariableLists variables() override { return {}; }
    Expression* memberExpression(int32_t, int32_t) override { return nullptr; }
    void removeInstance(PublicState&, int32_t) override {}
    int32_t symbolicIndex(PublicState&) override { return -1; }
};

// What compiling model A and searching it leave in the tables.
void fillTablesAsModelA() {
    addChannel(true, false, "a");
    addChannel(false, true, "b");
    const int32_t words[] = {4, 5, 0};
    intern(words);
    ProgramRef program(new Program(base::ObjectRef<CodeContext>(new NoVariables)));
    const int32_t start = program->startBlock();
    program->emit({0, 0}, bytecode::kPush, 17);
    program->emit({0, 0}, bytecode::kHalt);
    program->makeExpression(start, {}, {});
    SymbolicState::tauClockIndex = 3;
}

int32_t keyOfA(const SymbolicState&) { return 1; }

// Documents as they follow the command word, up to the closing ".".
// Model A declares more than B, so its parse ends further on.
const char* const kModelA =
    "<nta>\n<declaration>int a; int b; int c; int d;\nint e;</declaration>\n"
    "<template><name>P</name><location id=\"id0\"/><init ref=\"id0\"/></template>\n"
    "<system>system P;</system>\n</nta>\n.\n";
// Model B has a type error, so its reply carries positions.
const char* const kModelB =
    "<nta>\n<declaration>int x;\nbool y = x + ;</declaration>\n"
    "<template><name>Q</name><location id=\"id0\"/><init ref=\"id0\"/></template>\n"
    "<system>system Q;</system>\n</nta>\n.\n";

// The replies of a fresh server to the input.
std::string session(const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out;
    CommandServer server(in, out, base::EnvironmentSwitches{});
    server.run();
    return out.str();
}

TEST(ProcessTables, ResetEmptiesEveryTable) {
    fillTablesAsModelA();
    SymbolicState::ScopedKeyFunction search(keyOfA);
    VESK::parseContext().globalPosition = 99;
    server::resetProcessTables();
    EXPECT_EQ(getChannelCount(), 0);
    EXPECT_EQ(getUrgentChannelCount(), 0);
    EXPECT_EQ(getInternedCount(), 0u);
    EXPECT_EQ(constantCacheSize(), 0u);
    EXPECT_EQ(SymbolicState::tauClockIndex, -1);
    EXPECT_EQ(SymbolicState::keyFunction(), nullptr);
    // The position counter goes on: the parsed system keeps its marks.
    EXPECT_EQ(VESK::parseContext().globalPosition, 99u);
    // Channels are numbered from 1 again.
    EXPECT_EQ(addChannel(false, false, "c"), 1);
    server::resetProcessTables();
}

TEST(ProcessTables, NothingOfModelAReachesModelB) {
    server::resetProcessTables();
    const std::string fresh = session(std::string("newXMLSystem3\n") + kModelB);

    std::istringstream in(std::string(kModelA) + "newXMLSystem3\n" + kModelB);
    std::ostringstream out;
    CommandServer server(in, out, base::EnvironmentSwitches{});
    ASSERT_EQ(server.serveLine("newXMLSystem3"), CommandServer::Step::Continue);  // model A
    fillTablesAsModelA();
    // Leave the parse context further on than any position of B: B's reply,
    // whose positions count from its own marks, does not show it.
    VESK::parseContext().globalPosition = 100000;
    const uint32_t afterA = VESK::parseContext().globalPosition;
    out.str("");
    std::string line;
    std::getline(in, line);
    ASSERT_EQ(line, "newXMLSystem3");
    ASSERT_EQ(server.serveLine(line), CommandServer::Step::Continue);  // model B
    EXPECT_EQ(getChannelCount(), 0);
    EXPECT_EQ(getInternedCount(), 0u);
    EXPECT_EQ(constantCacheSize(), 0u);
    EXPECT_EQ(SymbolicState::tauClockIndex, -1);
    EXPECT_GT(VESK::parseContext().globalPosition, afterA);  // B's parse went on from there
    EXPECT_EQ(out.str(), fresh);
}

}  // namespace
