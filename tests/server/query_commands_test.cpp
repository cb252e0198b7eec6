// The query commands in a session: the progress records that frame a check
// once getSystemInfo has switched them on, and none before.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "server_testing.h"

namespace {

// modelCheck of the query on M1.
class QuerySession : public server_testing::LoadedM1 {
protected:
    std::string check(const std::string& query) { return serve("modelCheck", query + "\n.\n"); }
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
