// The progress throttle and the records a job writes through it, on a clock
// and process figures the test sets: the figures are read only for the
// records that are written, the clock only after ever longer runs of calls,
// and records come once whole seconds pass.
#include "check/progress_throttle.h"
#include "check/job.h"
#include "check/progress_sources.h"
#include "check/property_type.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A clock the test moves and figures that count their readings: the wall
// clock figure of reading n is n, so each record shows which reading it took.
class FakeSources : public ProgressSources {
public:
    int64_t milliseconds() override {
        ++clockReadings;
        return now;
    }
    void readFigures(HostMemory& host, ProcessUsage& usage) override {
        ++figureReadings;
        host = HostMemory{100, 4, 3, 50, 7, 150, 11};
        usage = ProcessUsage{1, 2, 6, 8, 9, static_cast<uint64_t>(figureReadings)};
    }

    int64_t now = 5'000'000;  // an arbitrary start: only differences count
    int clockReadings = 0;
    int figureReadings = 0;
};

int countRecords(const std::string& text) {
    int count = 0;
    for (size_t at = text.find("progress\n"); at != std::string::npos; at = text.find("progress\n", at + 1)) ++count;
    return count;
}

// The wall clock figures of the records, in order.
std::vector<uint64_t> recordReadings(const std::string& text) {
    std::vector<uint64_t> readings;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line == "progress") continue;
        std::istringstream numbers(line);
        uint64_t figure = 0;
        for (int k = 0; k < 10; ++k) numbers >> figure;
        readings.push_back(figure);
    }
    return readings;
}

PropertyEntry reachability() {
    PropertyEntry entry;
    entry.type = PT_EXISTS_EVENTUALLY;
    entry.expression = VESK::expression_t::makeInt(1);
    return entry;
}

// A job whose records go to a string, on fake sources.
struct JobOnFakeSources {
    explicit JobOnFakeSources(bool recordEveryCall = false)
        : job(new Job(reachability(), out, recordEveryCall, sources)) {}
    FakeSources sources;
    std::ostringstream out;
    base::ObjectRef<Job> job;
};

TEST(ProgressThrottleTest, FirstReadingIsDueAndTheFirstSecondReadsTheClockRarely) {
    FakeSources sources;
    ProgressThrottle throttle(sources);
    EXPECT_FALSE(throttle.countCall());  // counted against the zero budget
    EXPECT_EQ(sources.clockReadings, 0);
    EXPECT_TRUE(throttle.countCall());  // the first reading: due at once
    EXPECT_EQ(sources.clockReadings, 1);
    // A million calls within the same second: nothing due, and the budget
    // doubles from 1 at each reading, so the clock is read some 20 times.
    int due = 0;
    for (int k = 0; k < 1'000'000; ++k) due += throttle.countCall() ? 1 : 0;
    EXPECT_EQ(due, 0);
    EXPECT_LE(sources.clockReadings, 22);
    EXPECT_GE(throttle.budget(), 1 << 18);
}

TEST(ProgressThrottleTest, DueOnceAWholeSecondHasPassed) {
    FakeSources sources;
    ProgressThrottle throttle(sources);
    throttle.countCall();
    ASSERT_TRUE(throttle.countCall());
    const int64_t first = sources.now;
    // Each call reads the clock while the budget stays small: 999 ms is no
    // whole second, 1000 ms is.
    sources.now = first + 999;
    EXPECT_FALSE(throttle.countCall());  // budget 0 -> 1
    EXPECT_FALSE(throttle.countCall());  // counted
    sources.now = first + 1000;
    EXPECT_TRUE(throttle.countCall());
    // After a record the budget is the calls since the previous reading
    // divided by the whole seconds since the last record.
    EXPECT_EQ(throttle.budget(), 2);
    // Two calls counted, then a reading within the second doubles the budget.
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(throttle.countCall());
    EXPECT_EQ(throttle.budget(), 4);
    sources.now += 2500;
    const int readings = sources.clockReadings;
    int counted = 0;
    while (!throttle.countCall()) ++counted;
    EXPECT_EQ(counted, 4);  // within the budget: the clock is not read
    EXPECT_EQ(sources.clockReadings, readings + 1);
    EXPECT_EQ(throttle.budget(), 2);  // 5 calls since the previous reading over 2 whole seconds
}

// Calls at a steady rate for twenty seconds: records at most once per whole
// second and about once a second, while the clock is read a few dozen times.
TEST(ProgressThrottleTest, SteadyCallsGiveAboutOneRecordASecond) {
    const struct { int64_t callsPerSecond; } rates[] = {{10}, {1000}, {100'000}, {2'000'000}};
    for (const auto& rate : rates) {
        SCOPED_TRACE(rate.callsPerSecond);
        FakeSources sources;
        const int64_t start = sources.now;
        ProgressThrottle throttle(sources);
        std::vector<int64_t> records;
        const int64_t calls = 20 * rate.callsPerSecond;
        for (int64_t k = 0; k < calls; ++k) {
            sources.now = start + k * 1000 / rate.callsPerSecond;
            if (throttle.countCall()) records.push_back(sources.now - start);
        }
        ASSERT_GE(records.size(), 8u);
        EXPECT_EQ(records.front(), 1000 / rate.callsPerSecond);  // the second call
        for (size_t i = 1; i < records.size(); ++i) {
            EXPECT_GE(records[i] - records[i - 1], 1000) << i;
            EXPECT_LE(records[i] - records[i - 1], 3000) << i;
        }
        EXPECT_LE(sources.clockReadings, 40 * 20);
    }
}

// Calls slower than one a second: every reading finds a whole second passed,
// and a budget of 1 (1 call over 1 second) lets one call be counted.
TEST(ProgressThrottleTest, SlowCallsAreRecordedWhenTheClockIsRead) {
    FakeSources sources;
    ProgressThrottle throttle(sources);
    std::string pattern;
    for (int k = 0; k < 8; ++k) {
        pattern += throttle.countCall() ? 'R' : '.';
        sources.now += 1500;
    }
    EXPECT_EQ(pattern, ".RR.RR.R");
    EXPECT_EQ(sources.clockReadings, 5);
}

// The issue this mends: within the first second of a job every call read
// both process files. Now the figures are read only for the records written.
TEST(JobProgressSourcesTest, CallsWithinASecondReadFiguresOnlyForRecords) {
    JobOnFakeSources f;
    for (int k = 0; k < 200'000; ++k) f.job->progress();
    EXPECT_EQ(countRecords(f.out.str()), 1);
    EXPECT_EQ(f.sources.figureReadings, 1);
    EXPECT_LE(f.sources.clockReadings, 20);
    EXPECT_EQ(f.out.str(), "progress\n0 1 2 3 4 6 7 8 9 1 .\n");
}

TEST(JobProgressSourcesTest, EachRecordReadsFreshFiguresJustBeforeIt) {
    JobOnFakeSources f;
    for (int second = 0; second < 5; ++second) {
        for (int k = 0; k < 1000; ++k) f.job->progress();
        f.sources.now += 1000;
    }
    const std::vector<uint64_t> readings = recordReadings(f.out.str());
    ASSERT_GE(readings.size(), 3u);
    EXPECT_EQ(f.sources.figureReadings, static_cast<int>(readings.size()));
    for (size_t i = 0; i < readings.size(); ++i) EXPECT_EQ(readings[i], i + 1);
}

// The records that frame a check are written directly, from fresh figures,
// and leave the throttle alone: the search's first record still comes at
// once.
TEST(JobProgressSourcesTest, FramingRecordsLeaveTheThrottleAlone) {
    JobOnFakeSources f;
    f.job->writeRecord();  // before the check
    EXPECT_EQ(f.sources.clockReadings, 0);
    f.job->progress();
    f.job->progress();  // the search's first record
    for (int k = 0; k < 1000; ++k) f.job->progress();
    f.job->finished();
    f.job->writeRecord();  // after the check
    EXPECT_EQ(countRecords(f.out.str()), 3);
    EXPECT_EQ(f.sources.figureReadings, 3);
    EXPECT_EQ(recordReadings(f.out.str()), (std::vector<uint64_t>{1, 2, 3}));
}

TEST(JobProgressSourcesTest, EveryCallRecordingReadsFiguresAtEachCall) {
    JobOnFakeSources f(true);
    for (int k = 0; k < 6; ++k) f.job->progress();
    EXPECT_EQ(countRecords(f.out.str()), 6);
    EXPECT_EQ(f.sources.figureReadings, 6);
    EXPECT_EQ(f.sources.clockReadings, 0);
}

}  // namespace
