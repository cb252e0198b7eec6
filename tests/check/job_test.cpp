// Jobs: the property and compiled parts they carry, their results and start
// state, error reporting, and the throttled progress records.
#include "check/job.h"
#include "base/protocol_error.h"
#include "check/property_type.h"
#include "runtime/constant.h"
#include "runtime/runtime_errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <regex>
#include <sstream>
#include <string>

namespace {

PropertyEntry entryOf(int32_t type, int32_t line = 3, int32_t index = 0) {
    PropertyEntry entry;
    entry.line = line;
    entry.index = index;
    entry.type = type;
    entry.expression = VESK::expression_t::makeInt(1);
    return entry;
}

// A job whose records go to a string.
struct JobFixture {
    explicit JobFixture(int32_t type = PT_EXISTS_EVENTUALLY) : job(new Job(entryOf(type), out)) {}
    std::ostringstream out;
    base::ObjectRef<Job> job;
};

int32_t constantValue(const ExpressionRef& e) {
    const Constant* c = dynamic_cast<const Constant*>(e.get());
    return c == nullptr ? -1000 : c->getValue();
}

TEST(JobTest, CopiesTheEntryAndStartsEmpty) {
    base::ObjectRef<Job> job(new Job(entryOf(PT_SUPREMUM, 7, 2)));
    EXPECT_EQ(job->getLine(), 7);
    EXPECT_EQ(job->getIndex(), 2);
    EXPECT_EQ(job->getType(), PT_SUPREMUM);
    EXPECT_EQ(job->getStatus(), JOB_NOT_RUN);
    EXPECT_EQ(job->getExpressionCount(), 0u);
    EXPECT_EQ(job->getStartState(), nullptr);
    EXPECT_FALSE(job->getTrace());
    EXPECT_FALSE(job->getTraceTail());
    ASSERT_NE(job->getStatistics(), nullptr);
    EXPECT_EQ(job->getStatistics()->size(), 0u);
    EXPECT_EQ(job->results.values.label, "values");
    EXPECT_FALSE(job->results.values.hasHistogram());
    EXPECT_EQ(job->results.comparison.label, "values");
    EXPECT_FALSE(job->results.comparison.hasValues());
    EXPECT_EQ(job->results.simulation.requestedRuns, 0);
    EXPECT_TRUE(job->results.simulation.series.empty());
}

// Every parameter and result starts at zero, whatever the memory held
// before: a check that leaves the value alone must not report garbage.
TEST(JobTest, ResultsAndParametersStartAtZeroOverDirtyMemory) {
    alignas(Job) unsigned char memory[sizeof(Job)];
    std::memset(memory, 0xa5, sizeof(memory));
    Job* job = new (memory) Job(entryOf(PT_PROB_DIAMOND_ESTIMATE, 1, 0));
    EXPECT_EQ(job->results.value, 0.0);
    EXPECT_EQ(job->results.lowerBound, 0.0);
    EXPECT_EQ(job->results.upperBound, 0.0);
    const QueryParameters& p = job->parameters;
    for (int32_t field : {p.clockObserved, p.boundKind, p.secondBoundKind, p.boundValue, p.secondBoundValue, p.runs,
                          p.maximise, p.firstPathKind, p.secondPathKind}) {
        EXPECT_EQ(field, 0);
    }
    job->~Job();
}

TEST(JobTest, CompiledPartsInOrderAndTrueBeyondThem) {
    JobFixture f;
    const VESK::expression_t first = VESK::expression_t::makeInt(10);
    const VESK::expression_t second = VESK::expression_t::makeInt(20);
    f.job->addExpression(first, ExpressionRef(new Constant(10)));
    f.job->addExpression(second, ExpressionRef(new Constant(20)));
    ASSERT_EQ(f.job->getExpressionCount(), 2u);
    EXPECT_EQ(f.job->getSourceExpression(0).intValue(), 10);
    EXPECT_EQ(constantValue(f.job->getExpression(1)), 20);
    EXPECT_EQ(f.job->getLastSourceExpression().intValue(), 20);
    EXPECT_EQ(constantValue(f.job->getLastExpression()), 20);
    // A missing part reads as true.
    EXPECT_EQ(constantValue(f.job->getExpression(2)), 1);
    EXPECT_EQ(constantValue(f.job->getExpression(100)), 1);
    EXPECT_THROW(f.job->getSourceExpression(2), Bug);
}

TEST(JobTest, ClearingPartsAlsoDropsTheSimulationSeries) {
    JobFixture f(PT_SIMULATE);
    f.job->addExpression(VESK::expression_t::makeInt(1), ExpressionRef(new Constant(1)));
    f.job->results.simulation.series.resize(2);
    f.job->clearExpressions();
    EXPECT_EQ(f.job->getExpressionCount(), 0u);
    EXPECT_TRUE(f.job->results.simulation.series.empty());
    EXPECT_THROW(f.job->getLastExpression(), Bug);
    EXPECT_THROW(f.job->getLastSourceExpression(), Bug);
}

TEST(JobTest, PropertyExpressionCanBeReplaced) {
    JobFixture f;
    const VESK::expression_t replacement = VESK::expression_t::makeInt(5);
    f.job->setPropertyExpression(replacement);
    EXPECT_EQ(f.job->getPropertyExpression().intValue(), 5);
}

TEST(JobTest, TypeGroupsFollowThePropertyType) {
    struct Row {
        int32_t type;
        bool reachability, statistical, control;
    };
    const Row rows[] = {{0, true, false, false},  {2, false, false, false}, {6, true, false, false},
                        {9, false, true, false},  {15, false, true, false}, {20, false, false, true},
                        {43, false, false, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        base::ObjectRef<Job> job(new Job(entryOf(row.type)));
        EXPECT_EQ(job->isReachability(), row.reachability);
        EXPECT_EQ(job->isStatistical(), row.statistical);
        EXPECT_EQ(job->isControl(), row.control);
    }
}

// A trace without steps: the job only counts references to its traces.
struct EmptyTrace : Trace {
    void rewind() override {}
    void advance() override {}
    size_t length() const override { return 0; }
    Transition current() const override { return kEmptyTransition; }
    bool atEnd() const override { return true; }
};

TEST(JobTest, TracesAreCountedAndReplaced) {
    JobFixture f;
    TraceRef trace(new EmptyTrace());
    TraceRef tail(new EmptyTrace());
    f.job->setTrace(trace, tail);
    EXPECT_EQ(trace->getReferenceCount(), 2);
    EXPECT_EQ(f.job->getTraceTail().get(), tail.get());
    f.job->setTrace(tail, TraceRef());
    EXPECT_EQ(trace->getReferenceCount(), 1);
    EXPECT_FALSE(f.job->getTraceTail());
}

TEST(JobTest, ErrorBecomesAProtocolErrorWithThePlainMessage) {
    JobFixture f;
    const std::string message =
        "$Cannot_use_under-approximation_for_system_with_expressions_over_clock_differences_and_non-zero_"
        "assignments_to_clocks";
    try {
        f.job->error(message);
        ADD_FAILURE() << "error returned";
    } catch (const ProtocolError& e) {
        EXPECT_EQ(std::string(e.what()), message);
    }
    // Format directives are taken literally.
    try {
        f.job->error("100% %s");
    } catch (const ProtocolError& e) {
        EXPECT_STREQ(e.what(), "100% %s");
    }
}

TEST(JobTest, StatusLetters) {
    const std::pair<int32_t, char> rows[] = {{JOB_SATISFIED, 'T'},
                                             {JOB_NOT_SATISFIED, 'F'},
                                             {JOB_MAYBE_SATISFIED, 'M'},
                                             {JOB_MAYBE_NOT_SATISFIED, 'N'},
                                             {JOB_ERROR, 'E'}};
    for (const auto& [status, letter] : rows) EXPECT_EQ(statusLetter(status), letter);
    for (int32_t status : {0, 1, 7, -1}) {
        SCOPED_TRACE(status);
        try {
            statusLetter(status);
            ADD_FAILURE() << "no Bug";
        } catch (const Bug& e) {
            EXPECT_STREQ(e.what(), "Internal error");
        }
    }
}

// A provider with one counter named "Load".
class LoadProvider : public AbstractStatisticsProvider {
public:
    explicit LoadProvider(StatisticsCollector* collector) {
        setCollector(collector);
        addStatistic(0, "Passed/Waiting set", "Load", "states");
    }
    int32_t statistic(int32_t id) override {
        if (id != 0) unknownStatistic();
        return load;
    }
    int32_t load = 42;
};

const std::regex kRecord("progress\n-?[0-9]+( [0-9]+){9} \\.\n");

int countRecords(const std::string& text) {
    int count = 0;
    for (size_t at = text.find("progress\n"); at != std::string::npos; at = text.find("progress\n", at + 1)) {
        ++count;
    }
    return count;
}

TEST(JobProgressTest, RecordsReportTheSnapshotsAndTheCachedLoad) {
    JobFixture f;
    f.job->hostMemory() = HostMemory{100, 4, 3, 50, 7, 150, 11};
    f.job->processUsage() = ProcessUsage{1, 2, 6, 8, 9, 10};
    LoadProvider provider(f.job->getStatistics());
    // The first record looks the statistic up and reports 0; later ones read it.
    f.job->writeProgress();
    f.job->writeProgress();
    provider.load = 43;
    f.job->writeProgress();
    f.job->finished();
    f.job->writeProgress();
    EXPECT_EQ(f.out.str(),
              "progress\n0 1 2 3 4 6 7 8 9 10 .\n"
              "progress\n42 1 2 3 4 6 7 8 9 10 .\n"
              "progress\n43 1 2 3 4 6 7 8 9 10 .\n"
              "progress\n0 1 2 3 4 6 7 8 9 10 .\n");
}

TEST(JobProgressTest, LoadIsZeroWithoutSuchStatistic) {
    JobFixture f;
    f.job->writeProgress();
    f.job->writeProgress();
    EXPECT_TRUE(std::regex_match(f.out.str().substr(0, f.out.str().size() / 2), kRecord));
    EXPECT_EQ(f.out.str().substr(9, 2), "0 ");
    EXPECT_EQ(f.out.str().substr(f.out.str().size() / 2 + 9, 2), "0 ");
}

// A check that replaces its search between rounds destroys the providers the
// records read and registers new ones: every record reads the providers
// registered at the time (the first after a change looks up again and
// reports 0), never the ones that are gone.
TEST(JobProgressTest, RecordsFollowProvidersThatLeaveAndComeBack) {
    JobFixture f;
    auto round = std::make_unique<LoadProvider>(f.job->getStatistics());
    f.job->writeProgress();  // lookup
    round->load = 5;
    f.job->writeProgress();
    round = std::make_unique<LoadProvider>(f.job->getStatistics());  // the next round's list
    round->load = 7;
    f.job->writeProgress();  // lookup
    f.job->writeProgress();
    // A provider registering again (a restarted search) also moves its descriptor.
    round->setCollector(f.job->getStatistics());
    f.job->writeProgress();  // lookup: nothing registered now
    f.job->writeProgress();  // lookup
    LoadProvider other(f.job->getStatistics());
    other.load = 9;
    f.job->writeProgress();  // lookup
    f.job->writeProgress();
    round.reset();
    f.job->writeProgress();  // the provider gone had nothing registered: no new lookup
    std::string loads;
    std::istringstream records(f.out.str());
    for (std::string line; std::getline(records, line);) {
        if (line != "progress") loads += line.substr(0, line.find(' ')) + ",";
    }
    EXPECT_EQ(loads, "0,5,0,7,0,0,0,9,9,");
}

// With every call recorded (the test switch of the engine), each progress
// call takes fresh snapshots and writes one record.
TEST(JobProgressTest, EveryCallRecordsWhenAsked) {
    std::ostringstream out;
    base::ObjectRef<Job> job(new Job(entryOf(PT_EXISTS_EVENTUALLY), out, true));
    LoadProvider provider(job->getStatistics());
    for (int k = 0; k < 5; ++k) job->progress();
    EXPECT_EQ(countRecords(out.str()), 5);
    const std::string& text = out.str();
    EXPECT_TRUE(std::regex_match(text.substr(0, text.find(" .\n") + 3), kRecord)) << text;
    EXPECT_NE(text.find("progress\n42 "), std::string::npos);
}

// The first clock reading writes a record at once; calls within the
// following second write nothing more (on the real clock and figures).
TEST(JobProgressTest, AtMostOneRecordPerSecond) {
    JobFixture f;
    f.job->progress();  // counted against the zero budget
    EXPECT_EQ(f.out.str(), "");
    f.job->progress();  // first clock reading: first record
    EXPECT_EQ(countRecords(f.out.str()), 1);
    EXPECT_TRUE(std::regex_match(f.out.str(), kRecord)) << f.out.str();
    for (int k = 0; k < 50; ++k) f.job->progress();
    EXPECT_EQ(countRecords(f.out.str()), 1);
    // The budget grows from 1 while no whole second passes, so the clock is
    // read after ever longer runs of calls (not at every call).
    EXPECT_GE(f.job->callBudget(), 8);
}

}  // namespace
