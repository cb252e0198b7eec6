// The query commands in a session: the progress records that frame a check
// once getSystemInfo has switched them on, and none before.
#include "server/command_server.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

namespace {

// P: A (invariant x <= 5) -> B when x >= 3.
constexpr const char* kModel =
    "<nta><declaration>clock x;</declaration>\n"
    "<template><name>P</name>\n"
    "<location id=\"a\"><name>A</name><label kind=\"invariant\">x &lt;= 5</label></location>\n"
    "<location id=\"b\"><name>B</name></location>\n"
    "<init ref=\"a\"/>\n"
    "<transition><source ref=\"a\"/><target ref=\"b\"/><label kind=\"guard\">x &gt;= 3</label></transition>\n"
    "</template>\n"
    "<system>system P;</system>\n"
    "</nta>\n.\n";

// A server over string streams with kModel loaded and its load reply cleared.
class QuerySession : public ::testing::Test {
protected:
    void SetUp() override {
        in.str(std::string(kModel));
        server = std::make_unique<CommandServer>(in, out, base::EnvironmentSwitches{});
        server->serveLine("newXMLSystem3");
        ASSERT_EQ(out.str().substr(0, 8), "ok\n.\n1\n\n") << out.str();
        out.str("");
    }

    // Runs one modelCheck of query and answers its reply.
    std::string check(const std::string& query) {
        out.str("");
        in.clear();
        in.str(query + "\n.\n");
        server->serveLine("modelCheck");
        return out.str();
    }

    std::istringstream in;
    std::ostringstream out;
    std::unique_ptr<CommandServer> server;
};

const std::string kProgress = R"(progress\n-?[0-9]+( [0-9]+){9} \.\n)";

TEST_F(QuerySession, NoProgressRecordsBeforeSystemInfo) { EXPECT_EQ(check("E<> P.B"), "ok\nT\n.\n-1 0 \n"); }

// One record before and one after the run, besides those the search stages
// ask for, then the verdict. The first record reports the load 0: the job's
// load statistic is only looked up for it.
TEST_F(QuerySession, ProgressRecordsFrameEachCheckAfterSystemInfo) {
    server->serveLine("getSystemInfo");
    ASSERT_TRUE(server->options().progress);
    const std::pair<const char*, const char*> rows[] = {{"E<> P.B", "T"}, {"A[] P.A", "F"}};
    for (const auto& [query, letter] : rows) {
        const std::regex reply("(" + kProgress + "){2,}ok\\n" + letter + R"(\n\.\n-1 0 \n)");
        const std::string text = check(query);
        EXPECT_TRUE(std::regex_match(text, reply)) << query << "\n" << text;
        EXPECT_EQ(text.substr(0, 11), "progress\n0 ") << query;
    }
}

// A refused query writes no progress record: it never becomes a job.
TEST_F(QuerySession, RefusedQueryWritesNoProgress) {
    server->serveLine("getSystemInfo");
    EXPECT_EQ(check("E<> P.C"), "error\nP $has_no_member_named C.\n");
}

}  // namespace
