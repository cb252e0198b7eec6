// Fixtures of the concrete simulation tests: a model document loaded and
// compiled by a CommandServer, whose compiled System the tests work on, and
// concrete states of it with chosen clock values.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/concrete_state.h"
#include "runtime/system.h"
#include "server/command_server.h"

namespace concrete_testing {

class LoadedModel {
public:
    // document: the XML model; the load must succeed. trace: the value of
    // the trace option (2 adds the meta variable "#depth", 3 the clock "#tau").
    explicit LoadedModel(const std::string& document, int trace = 0) {
        in_.str("trace " + std::to_string(trace) + "\n.\n" + document + "\n.\n");
        server_.serveLine("setOptions");
        server_.serveLine("newXMLSystem3");
        EXPECT_NE(server_.compiledSystem(), nullptr) << out_.str();
    }

    System& system() { return *server_.compiledSystem(); }
    ModelChecker& checker() { return server_.compiledModelChecker(); }

    // The initial state with clocks 1, 2, ... set to values.
    std::unique_ptr<ConcreteState> state(const std::vector<double>& values = {}) {
        std::unique_ptr<ConcreteState> s(system().makeInitialConcreteState());
        for (size_t c = 0; c < values.size(); ++c) s->setClockValue(static_cast<int32_t>(c + 1), values[c]);
        return s;
    }

private:
    std::istringstream in_;
    std::ostringstream out_;
    CommandServer server_{in_, out_, base::EnvironmentSwitches{}};
};

// Clocks x, y, z; v in [0,3]; P with one location A without invariant.
inline const char* const kThreeClocks =
    "<nta><declaration>clock x, y, z; int[0,3] v = 1;</declaration>"
    "<template><name>P</name><location id=\"a\"><name>A</name></location><init ref=\"a\"/></template>"
    "<system>system P;</system></nta>";

}  // namespace concrete_testing
