// Shared fixture of the server tests that need a loaded model: a server over
// string streams with the small model M1 loaded.
//
// M1: clock x; one process P with location A (invariant x <= 5, initial) and
// location B, and one edge A -> B with guard x >= 3.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "server/command_server.h"

namespace server_testing {

// The M1 document as it follows the load command, up to its closing ".".
inline constexpr const char* kModelM1 =
    "<nta><declaration>clock x;</declaration>\n"
    "<template><name>P</name>\n"
    "<location id=\"a\"><name>A</name><label kind=\"invariant\">x &lt;= 5</label></location>\n"
    "<location id=\"b\"><name>B</name></location>\n"
    "<init ref=\"a\"/>\n"
    "<transition><source ref=\"a\"/><target ref=\"b\"/><label kind=\"guard\">x &gt;= 3</label></transition>\n"
    "</template>\n"
    "<system>system P;</system>\n"
    "</nta>\n.\n";

// A server with M1 loaded and the load reply cleared from out.
class LoadedM1 : public ::testing::Test {
protected:
    void SetUp() override {
        in.str(std::string(kModelM1));
        server = std::make_unique<CommandServer>(in, out, base::EnvironmentSwitches{});
        server->serveLine("newXMLSystem3");
        ASSERT_EQ(out.str().substr(0, 8), "ok\n.\n1\n\n") << out.str();
        out.str("");
    }

    // Serves one command whose argument is the given text and answers its reply.
    std::string serve(const std::string& command, const std::string& argument) {
        out.str("");
        in.clear();
        in.str(argument);
        server->serveLine(command);
        return out.str();
    }

    std::istringstream in;
    std::ostringstream out;
    std::unique_ptr<CommandServer> server;
};

}  // namespace server_testing
