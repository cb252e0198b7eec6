// The trace section of a query reply, written from a job whose stored traces
// are set by hand on M1: no trace, a trace replayed from the initial state or
// from the job's start state, and a trace that ends in no goal state.
#include "server/trace_section.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "base/protocol_error.h"
#include "check/job.h"
#include "check/property_query.h"
#include "dbm/bound.h"
#include "explore/trace.h"
#include "runtime/process.h"
#include "runtime/symbolic_state.h"
#include "runtime/system.h"
#include "server_testing.h"

namespace {

// The states of M1 as the trace section writes them (minimal constraints).
constexpr const char* kInitialDelayed = "0 \n.\n0 1 0\n.\n1 0 10\n.\n.\n\n.\n";
constexpr const char* kAtALate = "0 \n.\n0 1 -6\n.\n1 0 10\n.\n.\n\n.\n";
constexpr const char* kEdgeAB = "1 P.A->P.B { x >= 3, tau, 1 }\n.\n";
constexpr const char* kAtBDelayed = "1 \n.\n0 1 -6\n.\n.\n\n.\n";

class TraceSection : public server_testing::LoadedM1 {
protected:
    void SetUp() override {
        LoadedM1::SetUp();
        checker = &server->compiledModelChecker();
        const Process& p = *checker->system()->getProcess(0);
        edgeAB[0] = p.getEdges().front().get();
    }

    // A job for the query, run by the model checker (so its parts are compiled).
    base::ObjectRef<Job> runQuery(const char* query) {
        base::ObjectRef<PropertyBuilder> builder = checker->createPropertyBuilder();
        base::ObjectRef<Job> job(new Job(readSingleProperty(*builder, checker->getParsedSystem(), query), out));
        checker->run(*job);
        return job;
    }

    // The job's stored trace becomes the one step A -> B, with an empty tail.
    void storeStepAB(Job& job) { job.setTrace(TraceRef(new OneStepTrace(edgeAB)), TraceRef(new NullTrace)); }

    std::string section(const Job& job, Expression* goal) {
        std::ostringstream text;
        server::writeTraceSection(text, *checker, job, goal);
        return text.str();
    }

    ModelCheckerRef checker;
    const Edge* edgeAB[2] = {nullptr, nullptr};
};

TEST_F(TraceSection, JobWithoutStoredTrace) {
    base::ObjectRef<Job> job = runQuery("E<> P.B");
    EXPECT_EQ(section(*job, nullptr), "-1 0 \n");
}

TEST_F(TraceSection, ReplayedFromTheInitialState) {
    base::ObjectRef<Job> job = runQuery("E<> P.B");
    storeStepAB(*job);
    EXPECT_EQ(section(*job, job->getExpression(0).get()),
              std::string("1 0\n") + kInitialDelayed + kEdgeAB + kAtBDelayed + "\n.\n");
}

// A check from a given state replays its trace from that state, not from
// the model's initial state.
TEST_F(TraceSection, ReplayedFromTheJobsStartState) {
    base::ObjectRef<Job> job = runQuery("E<> P.B");
    SymbolicState* start = checker->system()->makeInitialSymbolicState();
    start->zone.resetToUnconstrained();                 // as a state sent by the client
    start->zone.restrictBound(0, 1, dbm::boundLe(-3));  // x >= 3
    job->setStartState(start);
    storeStepAB(*job);
    EXPECT_EQ(section(*job, nullptr), std::string("1 0\n") + kAtALate + kEdgeAB + kAtBDelayed + "\n.\n");
}

// No replayed path ends in a goal state: the length line stays on the wire
// and the section is refused.
TEST_F(TraceSection, TraceEndingInNoGoalStateIsRefused) {
    base::ObjectRef<Job> job = runQuery("E<> P.A and x > 5");
    storeStepAB(*job);
    std::ostringstream text;
    try {
        server::writeTraceSection(text, *checker, *job, job->getExpression(0).get());
        FAIL() << "no error";
    } catch (const ProtocolError& e) {
        EXPECT_STREQ(e.what(), "$Cannot_generate_trace");
    }
    EXPECT_EQ(text.str(), "1 0\n");
}

// Transitions that do not replay from the start state (no valuation of A
// below its invariant x <= 5 has x >= 6) are refused the same way: an error
// reply, not a fault that ends the engine.
TEST_F(TraceSection, TraceThatDoesNotReplayIsRefused) {
    base::ObjectRef<Job> job = runQuery("E<> P.B");
    SymbolicState* start = checker->system()->makeInitialSymbolicState();
    start->zone.resetToUnconstrained();
    start->zone.restrictBound(0, 1, dbm::boundLe(-6));  // x >= 6
    job->setStartState(start);
    storeStepAB(*job);
    std::ostringstream text;
    try {
        server::writeTraceSection(text, *checker, *job, nullptr);
        FAIL() << "no error";
    } catch (const ProtocolError& e) {
        EXPECT_STREQ(e.what(), "$Cannot_generate_trace");
    }
    EXPECT_EQ(text.str(), "1 0\n");
}

}  // namespace
