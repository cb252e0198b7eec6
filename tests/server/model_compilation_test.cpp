// Loads compile the model: compile errors become diagnostics of the failure
// reply, a compiled model gets the success reply, and a
// long session of loads keeps the process-wide tables and the memory at the
// size of one model.
#include "server/command_server.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "base/resident_set_testing.h"
#include "runtime/channel_table.h"
#include "runtime/intern_table.h"

namespace {

const char* const kModelWithProcess =
    "newXMLSystem3\n<nta><declaration>chan a, b; int[0,5] x = 3;</declaration>"
    "<template><name>P</name><location id=\"l\"><name>A</name></location><init ref=\"l\"/></template>"
    "<system>system P;</system></nta>\n.\n";
const char* const kModelWithCompileError =
    "newXMLSystem3\n<nta><declaration>chan a, b; int[0,3] x = 4;</declaration>"
    "<template><name>P</name><location id=\"l\"><name>A</name></location><init ref=\"l\"/></template>"
    "<system>system P;</system></nta>\n.\n";

std::string serve(const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out;
    CommandServer server(in, out, base::EnvironmentSwitches{});
    EXPECT_EQ(server.run(), 0);
    EXPECT_FALSE(server.hasParsedSystem() && server.compiledSystem() != nullptr);
    return out.str();
}

TEST(ModelCompilation, LoadsAnswerWhatTheCompilerFound) {
    // Variables, clocks, the process with its template and two ends (reply
    // version 3), no gantt rows.
    EXPECT_EQ(serve(kModelWithProcess), "ok\n.\n1\nx \n.\nt(0) \n.\nP\nP\n.\n.\n.\n0\n.\n");
    const std::string failure = serve(kModelWithCompileError);
    EXPECT_EQ(failure.rfind("ok\nerror\n/nta/declaration.\n1 25 1 26\n$Initial_value_out_of_range.\n", 0), 0u)
        << failure;
    EXPECT_EQ(failure.substr(failure.size() - 5), "\n.\n0\n");
    EXPECT_EQ(getChannelCount(), 0) << "the dropped model's channels are gone";
}

TEST(ModelCompilation, ALongSessionOfLoadsStaysFlat) {
    std::istringstream in;
    std::ostringstream out;
    CommandServer server(in, out, base::EnvironmentSwitches{});
    auto load = [&](const char* model) {
        in.clear();
        in.str(model);
        out.str("");
        EXPECT_EQ(server.run(), 0);
        EXPECT_EQ(getChannelCount(), 0);
        EXPECT_EQ(getInternedCount(), 0u);
        EXPECT_EQ(server.compiledSystem(), nullptr);
    };
    for (int k = 0; k < 30; ++k) load(k % 2 == 0 ? kModelWithProcess : kModelWithCompileError);
    expectResidentSetFlat(
        [&] {
            for (int k = 0; k < 600; ++k) load(k % 2 == 0 ? kModelWithProcess : kModelWithCompileError);
        },
        "600 loads");
}

}  // namespace
