// The glue of the leads-to check: how LeadsToChecker splits the job's two
// expressions between the premise search and the liveness search, forwards
// every key to both, and passes premise states on; with a scripted premise
// search that hands out hand-made states of a compiled model.
#include "check_testing.h"

#include "check/default_stage_factories.h"
#include "check/job.h"
#include "check/leads_to_checker.h"
#include "check/liveness_checker.h"
#include "dbm/bound.h"
#include "explore/symbolic_css_state.h"
#include "pipeline/property_values.h"
#include "runtime/runtime_errors.h"

#include <gtest/gtest.h>

namespace {

using namespace check_testing;

// Records the keys it gets and hands out the states it was given, one per
// put of the start, until it is stopped.
class ScriptedPremise : public pipeline::AbstractFilter<Successor, Successor> {
public:
    // Keys are compared by pointer, so the checker must forward the key constants themselves. The
    // expression is kept to check which of the job's two the premise receives, and a stop key
    // makes put hand out no further states.
    void setProperty(const char* key, void* value) override {
        keys.push_back(key);
        if (key == pipeline::keys::kExpression) expression = pipeline::read<pipeline::keys::kExpression>(value);
        if (key == pipeline::keys::kStop) stopped = true;
    }
    void initialise() override { ++initialised; }
    void clear() override { ++cleared; }
    // Releases the start state, then gives each scripted state to the checker in order. After a
    // stop, the rest are released rather than handed out. The list is then emptied, so a second
    // run hands out nothing.
    bool put(Successor* start) override {
        start->state->release();
        // Clears a stop left from an earlier run, so only a stop sent during this put cuts it
        // short.
        stopped = false;
        for (SymbolicState* s : states) {
            if (stopped) {
                s->release();
                continue;
            }
            ++handedOut;
            Successor premise(s, kEmptyTransition);
            sink_->put(&premise);
        }
        states.clear();
        return true;
    }

    std::vector<const char*> keys;
    std::vector<SymbolicState*> states;
    Expression* expression = nullptr;
    bool stopped = false;
    int32_t initialised = 0, cleared = 0, handedOut = 0;
};

// Collects the tag pairs the checker puts out.
class Pairs : public pipeline::Sink<std::pair<int, int>> {
public:
    bool put(std::pair<int, int>* pair) override {
        pairs.push_back(*pair);
        return true;
    }
    std::vector<std::pair<int, int>> pairs;
};

// M5: A -> B when x >= 3, no invariants.
const tiny::Automaton kM5{{"A", "B"}, {tiny::kNone, tiny::kNone}, {{0, 1, 3}}};

class LeadsToCheckerTest : public CheckedModelTest {
protected:
    // Stages are registered in the filter configuration before the checker is created from it.
    // prepareJob fills in the job's expressions for the premise and consequence of P.A --> P.B.
    void SetUp() override {
        check(kM5.document());
        registerSearchStages(checker->getFilterConfiguration(), 1, 0, false, {});
        job = std::make_unique<Job>(property("P.A --> P.B"));
        checker->prepareJob(*job);
        store = createCSS(*checker->system(), false);
        search.reset(LeadsToChecker::create(&premise, checker->getFilterConfiguration()));
        search->connect(&pairs);
    }
    // Releases scripted states a test never ran, then drops the checker before the job and store
    // whose raw pointers configure sent to it.
    void TearDown() override {
        for (SymbolicState* s : premise.states) s->release();
        premise.states.clear();
        search.reset();
        job.reset();
        store.reset();
        CheckedModelTest::TearDown();
    }

    // The keys go to the checker, which forwards them to both searches; initialise comes after
    // every key is set.
    void configure() {
        System* system = checker->system();
        pipeline::send<pipeline::keys::kColorStateSet>(*search, store.get());
        pipeline::send<pipeline::keys::kSystem>(*search, system);
        pipeline::send<pipeline::keys::kExpressionInfo>(*search, &checker->extrapolationInfo());
        const bool silent = true;
        pipeline::send<pipeline::keys::kSilent>(*search, &silent);
        pipeline::send<pipeline::keys::kJob>(*search, job.get());
        search->initialise();
    }

    // A state at location l (0 A, 1 B) with x >= lower.
    SymbolicState* stateAt(int32_t l, int32_t lower, int32_t tag) {
        System& system = *checker->system();
        SymbolicState* s = system.makeInitialSymbolicState();
        const ProcessRef& process = system.getProcesses()[0];
        s->setLocation(process->getNumber(), process->getLocations()[static_cast<size_t>(l)]);
        s->zone.resetToUnconstrained();
        s->zone.restrictBound(0, 1, dbm::boundLe(-lower));
        // The tag is what identifies this state in the reported pairs.
        s->tag = tag;
        return s;
    }

    void run() {
        // A fresh initial state serves as start; the scripted premise releases it.
        Successor start(checker->system()->makeInitialSymbolicState(), kEmptyTransition);
        search->put(&start);
    }

    ScriptedPremise premise;
    Pairs pairs;
    std::unique_ptr<Job> job;
    base::ObjectRef<CSS> store;
    std::unique_ptr<LeadsToChecker> search;
};

TEST_F(LeadsToCheckerTest, PremiseGetsThePremiseAndEveryKeyAfterTheJobsExpressions) {
    configure();
    EXPECT_EQ(premise.expression, job->getExpression(0).get());
    const std::vector<const char*>& keys = premise.keys;
    // Gives the index of a key among those received, or keys.size() when it was never sent.
    auto position = [&](const char* key) { return std::find(keys.begin(), keys.end(), key) - keys.begin(); };
    ASSERT_LT(position(pipeline::keys::kJob), static_cast<long>(keys.size()));
    // The premise must receive the feedback and expression keys before the job key.
    EXPECT_LT(position(pipeline::keys::kSupFeedback), position(pipeline::keys::kJob));
    EXPECT_LT(position(pipeline::keys::kExpression), position(pipeline::keys::kJob));
    EXPECT_LT(position(pipeline::keys::kSystem), static_cast<long>(keys.size()));
    EXPECT_EQ(premise.initialised, 1);
    search->clear();
    EXPECT_EQ(premise.cleared, 1);
}

TEST_F(LeadsToCheckerTest, PremiseStateThatCanAvoidTheConsequenceIsACounterExample) {
    configure();
    premise.states = {stateAt(1, 0, 4), stateAt(0, 0, 5), stateAt(0, 7, 6)};
    run();
    // B satisfies the consequence; A may wait for ever: (5, 5), then stop.
    ASSERT_EQ(pairs.pairs.size(), 1u);
    EXPECT_EQ(pairs.pairs[0], std::make_pair(5, 5));
}

TEST_F(LeadsToCheckerTest, WithoutPremiseStatesNothingIsReported) {
    configure();
    run();
    EXPECT_TRUE(pairs.pairs.empty());
    premise.states = {stateAt(1, 0, 1)};  // satisfies the consequence
    run();
    EXPECT_TRUE(pairs.pairs.empty());
}

TEST_F(LeadsToCheckerTest, StopReachesBothSearches) {
    // A sink that stops the checker, as the routine's sink does.
    class Stopping : public pipeline::Sink<std::pair<int, int>> {
    public:
        explicit Stopping(pipeline::Connectable* stage) : stage_(stage) {}
        // Sending stop from inside put stops the run midway; the checker must pass it on to the
        // premise so that no more states are handed out.
        bool put(std::pair<int, int>*) override {
            ++count;
            const bool stop = true;
            pipeline::send<pipeline::keys::kStop>(*stage_, &stop);
            return true;
        }
        int32_t count = 0;

    private:
        pipeline::Connectable* stage_;
    } stopping(search.get());
    search->connect(&stopping);
    configure();
    premise.states = {stateAt(0, 0, 1), stateAt(0, 1, 2), stateAt(0, 2, 3)};
    run();
    // The first A state yields the only pair. The stop then reaches the premise, which releases
    // the other two without handing them out.
    EXPECT_EQ(stopping.count, 1);
    EXPECT_EQ(premise.handedOut, 1);
    EXPECT_TRUE(premise.stopped);
}

TEST_F(LeadsToCheckerTest, MadeWithoutPremiseIsAnInternalFault) {
    // Creating the checker with a null premise throws Bug at once.
    EXPECT_THROW(LeadsToChecker::create(nullptr, checker->getFilterConfiguration()), Bug);
}

}  // namespace
