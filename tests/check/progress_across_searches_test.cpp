// Progress records of checks that search more than once: the rounds of a
// fastest trace and of a bound query, and the searches that a convex-hull
// refinement restarts, each replace or restart the search in the middle of
// one check. With a record at every progress call (as the engine's test
// switch makes them), every record must read the statistics of the search
// that runs, checked against a fresh lookup of "Load" at that moment (a
// record that looks the statistic up reports 0), under every search option
// the load's providers depend on.
#include "check/check_testing.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace check_testing;
using bytecode_testing::automaton;
using bytecode_testing::location;
using bytecode_testing::nta;
using bytecode_testing::transition;

// A job that writes a record at every call and compares each record's load
// with the load of the providers registered now.
class RecordingJob : public Job {
public:
    RecordingJob(const PropertyEntry& entry, std::ostringstream& out) : Job(entry, out, true), out_(out) {}

    void progress() override {
        Job::progress();
        ++records;
        const int32_t load = lastLoad();
        if (load != 0) ++loaded;
        const StatisticDescriptor* now = getStatistics()->find("Load");
        const int32_t fresh = now != nullptr && now->provider != nullptr ? now->provider->statistic(now->id) : 0;
        if (load != 0 && load != fresh) ++wrongLoads;
        if (getStatistics()->revision() != revision_) {
            revision_ = getStatistics()->revision();
            ++renewals;
        }
        if (onProgress) onProgress();
    }

    int records = 0;
    int loaded = 0;      // records with a load other than 0
    int wrongLoads = 0;  // records whose load is not that of the providers registered now
    int renewals = 0;    // changes of the registered providers seen between records
    std::function<void()> onProgress;

private:
    int32_t lastLoad() const {
        const std::string_view text = out_.view();
        const size_t at = text.rfind("progress\n");
        return at == std::string_view::npos ? -1 : std::stoi(std::string(text.substr(at + 9, 12)));
    }

    std::ostringstream& out_;
    uint64_t revision_ = 0;
};

// P with clocks x and y: A (y <= 2) loops on y >= 1 && x - y >= 0 resetting y,
// and goes to B on x - y > 5. sup{P.A}: x is unbounded, and its rounds do not
// end (the growth search is not asked where x takes part in a difference).
const std::string kDifferenceLoop = nta(
    "clock x, y;",
    automaton("T", "", "",
              location("A", "y <= 2") + location("B") + "<init ref=\"A\"/>" +
                  transition("A", "A", {{"guard", "y >= 1 && x - y >= 0"}, {"assignment", "y = 0"}}) +
                  transition("A", "B", {{"guard", "x - y > 5"}})),
    "P = T(); system P;");

// A (x <= 3) goes to B on x <= 1 or on x >= 2, resetting y: the convex hull
// of B's zones holds 1 < x < 2 with y == 0, which no run reaches.
const std::string kHullGap = nta("clock x, y;",
                                 automaton("T", "", "",
                                           location("A", "x <= 3") + location("B") + "<init ref=\"A\"/>" +
                                               transition("A", "B", {{"guard", "x <= 1"}, {"assignment", "y = 0"}}) +
                                               transition("A", "B", {{"guard", "x >= 2"}, {"assignment", "y = 0"}})),
                                 "P = T(); system P;");

struct Settings {
    int32_t representation = 1;
    int32_t order = 0;
    int32_t trace = 0;  // the client's trace option: 0 none, 1 some, 2 shortest, 3 fastest
    int32_t extrapolation = 0;
};

std::string describe(const Settings& s) {
    return "representation " + std::to_string(s.representation) + ", order " + std::to_string(s.order) + ", trace " +
           std::to_string(s.trace) + ", extrapolation " + std::to_string(s.extrapolation);
}

VerifierOptions optionsOf(const Settings& s) {
    VerifierOptions options;
    options.progress = true;
    options.representation = s.representation;
    options.order = s.order;
    options.extrapolation = s.extrapolation;
    static const int32_t kModes[4][2] = {{0, 0}, {1, 0}, {2, 3}, {2, 1}};  // trace mode, criterion
    options.traceMode = kModes[s.trace][0];
    options.traceCriterion = kModes[s.trace][1];
    return options;
}

// The base settings, then each option varied on its own.
std::vector<Settings> settingsTable(const Settings& base, const std::vector<int32_t>& orders,
                                    const std::vector<int32_t>& traces, const std::vector<int32_t>& extrapolations) {
    std::vector<Settings> table{base};
    const auto vary = [&](int32_t Settings::*field, const std::vector<int32_t>& values) {
        for (int32_t value : values) {
            Settings s = base;
            s.*field = value;
            if (s.*field != base.*field) table.push_back(s);
        }
    };
    vary(&Settings::representation, {0, 1, 2, 3});
    vary(&Settings::order, orders);
    vary(&Settings::trace, traces);
    vary(&Settings::extrapolation, extrapolations);
    return table;
}

class ProgressAcrossSearchesTest : public CheckedModelTest {
protected:
    // Runs the query with a recording job; stops the check once the job has
    // seen `renewals` renewals of the search or written `records` records.
    base::ObjectRef<RecordingJob> record(const std::string& query, int renewals = 1 << 30, int records = 1 << 30) {
        out.str("");
        base::ObjectRef<RecordingJob> job(new RecordingJob(property(query), out));
        ModelChecker* running = checker.get();
        RecordingJob* recording = job.get();
        job->onProgress = [=] {
            if (recording->renewals >= renewals || recording->records >= records) running->requestStop();
        };
        checker->run(*job);
        return job;
    }

    std::ostringstream out;
};

// The bound query of a model whose rounds never end (optimal traces and the
// local extrapolations are refused on its difference constraints): stopped
// in its fifth search, every record has read the running round.
TEST_F(ProgressAcrossSearchesTest, BoundQueryRoundsReadTheRunningRound) {
    for (const Settings& s : settingsTable(Settings{}, {1, 2}, {1}, {1, 2})) {
        SCOPED_TRACE(describe(s));
        check(kDifferenceLoop, optionsOf(s));
        base::ObjectRef<RecordingJob> job = record("sup{P.A}: x", 4, 5000);
        EXPECT_GT(job->records, 0);
        EXPECT_GT(job->loaded, 0);
        EXPECT_EQ(job->wrongLoads, 0);
        // Without extrapolation the one search never ends; otherwise rounds follow.
        if (s.extrapolation != 1) {
            EXPECT_GE(job->renewals, 4);
        }
    }
}

// A fastest trace searches round after round with a new store each time,
// and still finds its trace.
TEST_F(ProgressAcrossSearchesTest, FastestTraceRoundsReadTheRunningRound) {
    Settings fastest;
    fastest.trace = 3;
    for (const Settings& s : settingsTable(fastest, {1, 2, 3, 4, 5}, {}, {1, 2, 3, 4})) {
        SCOPED_TRACE(describe(s));
        check(fischer(3, 2, true), optionsOf(s));
        base::ObjectRef<RecordingJob> job = record("E<> P1.cs");
        EXPECT_GE(job->renewals, 1);
        EXPECT_GT(job->loaded, 0);
        EXPECT_EQ(job->wrongLoads, 0);
        if (s.representation != 2) {
            EXPECT_EQ(job->getStatus(), JOB_SATISFIED);
            EXPECT_TRUE(job->getTrace());
        }
    }
}

// The convex hull reaches a goal no run reaches; the refinement proves the
// trace spurious and searches again.
TEST_F(ProgressAcrossSearchesTest, RefinedSearchesReadTheRunningSearch) {
    for (int32_t trace : {1, 2, 3}) {
        for (int32_t order : {0, 1, 2}) {
            const Settings s{3, order, trace, 0};
            SCOPED_TRACE(describe(s));
            check(kHullGap, optionsOf(s));
            base::ObjectRef<RecordingJob> job = record("E<> P.B && y == 0 && x > 1 && x < 2");
            EXPECT_EQ(job->getStatus(), JOB_NOT_SATISFIED);
            EXPECT_GE(job->renewals, 1);
            EXPECT_EQ(job->wrongLoads, 0);
        }
    }
}

}  // namespace
