// The stages of the liveness search: the two delay stages (against a grid
// reference of one-clock runs), the deadlock and unbounded-delay witness
// tests, and the progress stage. Models are compiled from documents; the
// properties are compiled as the model checker compiles them.

#include "check/abstract_job.h"
#include "check/filter_configuration.h"
#include "check/liveness_convex_delay_filter.h"
#include "check/liveness_deadlock_detector.h"
#include "check/liveness_job_progress_filter.h"
#include "check/liveness_restricted_delay_filter.h"
#include "check/liveness_unboundedness_detector.h"
#include "compiler/compiled_model.h"
#include "dbm/bound.h"
#include "pipeline/property_values.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using bytecode_testing::automaton;
using bytecode_testing::location;
using bytecode_testing::nta;

constexpr int32_t kNoBound = -1;

// One process in location A (invariant and flag optional, no transitions) over
// the given globals, compiled.
struct OneLocationModel {
    OneLocationModel(const std::string& globals, const std::string& invariant = "", const std::string& flag = "") {
        model.document(nta(globals, automaton("T", "", "", location("A", invariant, flag) + "<init ref=\"A\"/>"),
                           "P = T(); system P;"));
        model.compile();
        model.system->finaliseProcesses();  // as the model checker does right after compiling
        // A few pooled states, so that taking one and giving it back shows in the pool size.
        std::vector<SymbolicState*> warm;
        for (int i = 0; i < 4; ++i) warm.push_back(model.system->makeInitialSymbolicState());
        for (SymbolicState* s : warm) s->release();
    }
    ExpressionRef predicate(const std::string& text) {
        return model.compiler->compilePredicate(model.expression(text), ExpressionRef());
    }
    // A state in A whose zone is lower <= x <= upper (kNoBound: no upper
    // bound) on clock 1, with trace index tag.
    SymbolicState* state(int32_t lower, int32_t upper, int32_t tag = 0) {
        SymbolicState* s = model.system->makeInitialSymbolicState();
        s->zone.resetToUnconstrained();
        s->zone.restrictBound(0, 1, dbm::boundLe(-lower));
        if (upper != kNoBound) s->zone.restrictBound(1, 0, dbm::boundLe(upper));
        s->tag = tag;
        return s;
    }
    size_t pool() const { return model.system->getPoolSize(); }

    bytecode_testing::CompiledModel model;
};

bool contains(const dbm::fed_t& zone, double x) {
    std::vector<double> point(zone.getDimension(), 0.0);
    point[1] = x;
    return zone.containsRealPoint(point.data(), zone.getDimension());
}

// Keeps the zone of every successor it gets and releases its state.
class ZoneSink : public pipeline::Sink<Successor> {
public:
    bool put(Successor* s) override {
        zones.push_back(s->state->zone);
        s->state->release();
        return answer;
    }
    std::vector<dbm::fed_t> zones;
    bool answer = true;
};

template <typename Item>
class Collect : public pipeline::Sink<Item> {
public:
    bool put(Item* item) override {
        items.push_back(*item);
        return true;
    }
    std::vector<Item> items;
};

// --- delay stages ------------------------------------------------------------------

constexpr double kStep = 0.25;
constexpr double kHorizon = 12.0;

// The reference of one clock: v is kept when some u of the arrival interval
// [lower, upper] with u <= v has p on every grid point of [u, v] (u = v only
// in a location that stops time), and v meets the invariant x <= invariant.
bool reachedWhileHolding(double v, int32_t lower, int32_t upper, const std::function<bool(double)>& p,
                         int32_t invariant, bool timeStops) {
    if (invariant != kNoBound && v > invariant) return false;
    for (double u = lower; u <= v && (upper == kNoBound || u <= upper); u += kStep) {
        if (timeStops && u != v) continue;
        bool holds = true;
        for (double w = u; w <= v && holds; w += kStep) holds = p(w);
        if (holds) return true;
    }
    return false;
}

struct DelayCase {
    const char* property;
    std::function<bool(double)> holds;
    bool convex;
    int32_t lower, upper;    // arrival zone on x
    const char* invariant;   // of location A, "" for none
    int32_t invariantBound;  // its bound, kNoBound for none
    const char* flag;        // "committed", "urgent" or ""
};

const std::vector<DelayCase>& delayCases() {
    static const std::vector<DelayCase> cases = {
        {"x < 3 || x > 5", [](double x) { return x < 3 || x > 5; }, false, 0, 0, "", kNoBound, ""},
        {"x < 3", [](double x) { return x < 3; }, true, 0, 0, "", kNoBound, ""},
        {"x <= 1 || x >= 2", [](double x) { return x <= 1 || x >= 2; }, false, 0, 4, "", kNoBound, ""},
        {"x > 5 || x < 1", [](double x) { return x > 5 || x < 1; }, false, 0, 0, "", kNoBound, ""},
        {"x >= 2 && x <= 4", [](double x) { return x >= 2 && x <= 4; }, true, 0, 3, "", kNoBound, ""},
        {"(x < 1 || x > 2) && x < 7", [](double x) { return (x < 1 || x > 2) && x < 7; }, false, 0, 4, "", kNoBound,
         ""},
        {"x < 3 || x > 5", [](double x) { return x < 3 || x > 5; }, false, 0, 0, "x <= 4", 4, ""},
        {"x < 3 || x > 5", [](double x) { return x < 3 || x > 5; }, false, 6, 6, "", kNoBound, ""},
        {"x < 3", [](double x) { return x < 3; }, true, 0, 2, "x <= 1", 1, ""},
        {"x < 3 || x > 5", [](double x) { return x < 3 || x > 5; }, false, 0, 1, "", kNoBound, "committed"},
        {"x < 3", [](double x) { return x < 3; }, true, 0, 1, "", kNoBound, "urgent"},
        {"x > 7", [](double x) { return x > 7; }, true, 0, 0, "", kNoBound, ""},
        {"x > 7 || x < 0", [](double x) { return x > 7 || x < 0; }, false, 0, 3, "", kNoBound, ""},
    };
    return cases;
}

std::string describe(const DelayCase& c) {
    return std::string(c.property) + " from [" + std::to_string(c.lower) + "," + std::to_string(c.upper) + "] inv '" +
           c.invariant + "' " + c.flag;
}

// Runs stage on the case's arrival state and compares the zone passed on with
// the reference on the grid; a dropped state must be one the reference keeps
// nothing of, and every state goes back to the pool exactly once.
template <typename Stage>
void checkDelayStage(const DelayCase& c) {
    SCOPED_TRACE(describe(c));
    OneLocationModel m("clock x;", c.invariant, c.flag);
    ExpressionRef p = m.predicate(c.property);
    ASSERT_EQ(p->convex, c.convex);
    std::unique_ptr<Stage> stage(Stage::create());
    ZoneSink sink;
    stage->connect(&sink);
    pipeline::send<pipeline::keys::kExpression>(*stage, p.get());
    const size_t poolBefore = m.pool();
    Successor successor(m.state(c.lower, c.upper), kEmptyTransition);
    const size_t poolTaken = m.pool();
    const bool passed = stage->put(&successor);
    const bool timeStops = std::string(c.flag) != "";
    bool anyKept = false;
    for (double v = 0; v <= kHorizon; v += kStep) {
        const bool expected = reachedWhileHolding(v, c.lower, c.upper, c.holds, c.invariantBound, timeStops);
        anyKept = anyKept || expected;
        if (passed) {
            EXPECT_EQ(contains(sink.zones.at(0), v), expected) << "x = " << v;
        }
    }
    EXPECT_EQ(passed, anyKept);
    EXPECT_EQ(sink.zones.size(), passed ? 1u : 0u);
    EXPECT_EQ(m.pool(), poolTaken + 1);
    EXPECT_LE(poolTaken, poolBefore);
}

TEST(LivenessDelayStage, RestrictedStageKeepsWhatIsReachedWhilePropertyHolds) {
    for (const DelayCase& c : delayCases()) checkDelayStage<RestrictedDelayFilter>(c);
}

TEST(LivenessDelayStage, ConvexStageKeepsWhatIsReachedWhileConvexPropertyHolds) {
    for (const DelayCase& c : delayCases()) {
        if (c.convex) checkDelayStage<ConvexDelayFilter>(c);
    }
}

TEST(LivenessDelayStage, NonConvexCaseSplitsTheFederation) {
    // x <= 1 || x >= 2 from [0,4]: [0,1] and [2,oo) stay apart.
    OneLocationModel m("clock x;");
    ExpressionRef p = m.predicate("x <= 1 || x >= 2");
    std::unique_ptr<RestrictedDelayFilter> stage(RestrictedDelayFilter::create());
    ZoneSink sink;
    stage->connect(&sink);
    pipeline::send<pipeline::keys::kExpression>(*stage, p.get());
    Successor successor(m.state(0, 4), kEmptyTransition);
    ASSERT_TRUE(stage->put(&successor));
    EXPECT_TRUE(contains(sink.zones[0], 1.0));
    EXPECT_FALSE(contains(sink.zones[0], 1.5));
    EXPECT_TRUE(contains(sink.zones[0], 100.0));
}

TEST(LivenessDelayStage, StoppedClockStaysStillInTheRestrictedDelay) {
    // x is stopped in A, so from x = y = 0 time moves y alone: y < 3 || y > 5
    // fails for y in [3,5], and nothing above 5 is reached while it holds.
    OneLocationModel m("clock x; clock y;", "x' == 0");
    ASSERT_TRUE(m.model.system->flags.clockRates);
    ExpressionRef p = m.predicate("y < 3 || y > 5");
    ASSERT_FALSE(p->convex);
    std::unique_ptr<RestrictedDelayFilter> stage(RestrictedDelayFilter::create());
    ZoneSink sink;
    stage->connect(&sink);
    pipeline::send<pipeline::keys::kExpression>(*stage, p.get());
    SymbolicState* s = m.model.system->makeInitialSymbolicState();
    s->zone.resetToOrigin();
    Successor successor(s, kEmptyTransition);
    ASSERT_TRUE(stage->put(&successor));
    const dbm::fed_t& kept = sink.zones.at(0);
    for (double y = 0; y <= kHorizon; y += kStep) {
        const double point[3] = {0.0, 0.0, y};
        EXPECT_EQ(kept.containsRealPoint(point, 3), y < 3) << "y = " << y;
    }
}

TEST(LivenessDelayStage, EnabledUrgentSynchronisationStopsTime) {
    // S sends and R receives on the urgent channel c in their initial
    // locations: neither delay stage lets time pass, and the state is no
    // unbounded-delay witness; without a receiver time passes again.
    for (const bool receiver : {true, false}) {
        SCOPED_TRACE(receiver ? "pair enabled" : "no receiver");
        bytecode_testing::CompiledModel model;
        using bytecode_testing::transition;
        const std::string sender = automaton(
            "S", "", "",
            location("A") + location("B") + "<init ref=\"A\"/>" + transition("A", "B", {{"synchronisation", "c!"}}));
        const std::string receiving = automaton(
            "R", "", "",
            location("A") + location("B") + "<init ref=\"A\"/>" + transition("A", "B", {{"synchronisation", "c?"}}));
        model.document(nta("clock x; urgent chan c;", sender + receiving,
                           receiver ? "S1 = S(); R1 = R(); system S1, R1;" : "S1 = S(); system S1;"));
        model.compile();
        model.system->finaliseProcesses();  // as the model checker does right after compiling
        ExpressionRef p = model.compiler->compilePredicate(model.expression("x < 3"), ExpressionRef());
        std::unique_ptr<ConvexDelayFilter> convex(ConvexDelayFilter::create());
        std::unique_ptr<RestrictedDelayFilter> restricted(RestrictedDelayFilter::create());
        ZoneSink sink;
        convex->connect(&sink);
        restricted->connect(&sink);
        pipeline::send<pipeline::keys::kExpression>(*convex, p.get());
        pipeline::send<pipeline::keys::kExpression>(*restricted, p.get());
        Successor a(model.system->makeInitialSymbolicState(), kEmptyTransition);
        Successor b(model.system->makeInitialSymbolicState(), kEmptyTransition);
        ASSERT_TRUE(convex->put(&a));
        ASSERT_TRUE(restricted->put(&b));
        for (const dbm::fed_t& zone : sink.zones) {
            EXPECT_TRUE(contains(zone, 0.0));
            EXPECT_EQ(contains(zone, 2.5), !receiver);
        }

        std::unique_ptr<UnboundednessDetector> detector(UnboundednessDetector::create());
        Collect<std::pair<int, int>> witnesses;
        detector->connect(&witnesses);
        SymbolicState* s = model.system->makeInitialSymbolicState();
        s->zone.resetToUnconstrained();
        Successor c(s, kEmptyTransition);
        detector->put(&c);
        EXPECT_EQ(witnesses.items.size(), receiver ? 0u : 1u);
        s->release();
    }
}

TEST(LivenessDelayStage, AnswersWhatTheNextSinkAnswers) {
    OneLocationModel m("clock x;");
    ExpressionRef p = m.predicate("x < 3");
    ZoneSink sink;
    sink.answer = false;
    std::unique_ptr<ConvexDelayFilter> convex(ConvexDelayFilter::create());
    std::unique_ptr<RestrictedDelayFilter> restricted(RestrictedDelayFilter::create());
    convex->connect(&sink);
    restricted->connect(&sink);
    pipeline::send<pipeline::keys::kExpression>(*convex, p.get());
    pipeline::send<pipeline::keys::kExpression>(*restricted, p.get());
    Successor a(m.state(0, 0), kEmptyTransition);
    Successor b(m.state(0, 0), kEmptyTransition);
    EXPECT_FALSE(convex->put(&a));
    EXPECT_FALSE(restricted->put(&b));
    EXPECT_EQ(sink.zones.size(), 2u);
}

TEST(LivenessDelayStage, ClockFreePropertyOnlyTestsTheDiscretePart) {
    OneLocationModel m("clock x; int i = 1;");
    for (const char* text : {"i == 1", "i == 2"}) {
        ExpressionRef p = m.predicate(text);
        std::unique_ptr<ConvexDelayFilter> stage(ConvexDelayFilter::create());
        ZoneSink sink;
        stage->connect(&sink);
        pipeline::send<pipeline::keys::kExpression>(*stage, p.get());
        Successor successor(m.state(0, 0), kEmptyTransition);
        const bool holds = std::string(text) == "i == 1";
        EXPECT_EQ(stage->put(&successor), holds) << text;
        if (holds) {
            EXPECT_TRUE(contains(sink.zones.at(0), 50.0));
        }
    }
}

TEST(LivenessDelayStage, StageWithoutPropertyIsAnInternalFault) {
    OneLocationModel m("clock x;");
    std::unique_ptr<ConvexDelayFilter> stage(ConvexDelayFilter::create());
    ZoneSink sink;
    stage->connect(&sink);
    Successor successor(m.state(0, 0), kEmptyTransition);
    EXPECT_THROW(stage->put(&successor), Bug);
    successor.state->release();
}

// Holds on arrival and fails to evaluate from the given call on (its
// negation likewise), as a property whose evaluation meets a run-time fault.
class FaultyProperty : public Expression {
public:
    explicit FaultyProperty(int failFrom) : failFrom_(failFrom) {}
    void accept(ExpressionVisitor&) override {}
    ExpressionRef negate() override { return ExpressionRef(new FaultyProperty(1)); }
    int32_t evaluate(PublicState&) override {
        if (++calls_ >= failFrom_) throw CannotEvaluateExpression("$Division_by_zero", 1, 2);
        return 1;
    }

private:
    int failFrom_;
    int calls_ = 0;
};

TEST(LivenessDelayStage, EvaluationFaultReleasesTheStateAndPassesOut) {
    OneLocationModel m("clock x;");
    for (const int failFrom : {1, 2}) {
        SCOPED_TRACE(failFrom == 1 ? "on arrival" : "after the delay");
        std::unique_ptr<ConvexDelayFilter> convex(ConvexDelayFilter::create());
        std::unique_ptr<RestrictedDelayFilter> restricted(RestrictedDelayFilter::create());
        ZoneSink sink;
        convex->connect(&sink);
        restricted->connect(&sink);
        ExpressionRef p1(new FaultyProperty(failFrom));
        ExpressionRef p2(new FaultyProperty(failFrom));
        pipeline::send<pipeline::keys::kExpression>(*convex, p1.get());
        pipeline::send<pipeline::keys::kExpression>(*restricted, p2.get());
        const size_t pool = m.pool();
        Successor a(m.state(0, 0), kEmptyTransition);
        EXPECT_THROW(convex->put(&a), CannotEvaluateExpression);
        Successor b(m.state(0, 0), kEmptyTransition);
        EXPECT_THROW(restricted->put(&b), CannotEvaluateExpression);
        EXPECT_EQ(m.pool(), pool);
        EXPECT_TRUE(sink.zones.empty());
    }
}

// --- unbounded delay -----------------------------------------------------------------

struct UnboundedCase {
    const char* globals;
    const char* invariant;
    const char* flag;
    int32_t lower, upper;
    bool witness;
};

TEST(LivenessUnboundednessDetector, WitnessWhenTimeCanPassForEver) {
    const std::vector<UnboundedCase> cases = {
        {"clock x;", "", "", 0, kNoBound, true},          {"clock x;", "", "", 0, 5, false},
        {"clock x;", "x <= 5", "", 0, 5, false},          {"clock x;", "", "committed", 0, kNoBound, false},
        {"clock x;", "", "urgent", 2, kNoBound, false},   {"clock x; clock y;", "y <= 5", "", 0, kNoBound, false},
        {"clock x; clock y;", "", "", 0, kNoBound, true}, {"int i;", "", "", 0, kNoBound, true},
        {"int i;", "", "committed", 0, kNoBound, false},
    };
    for (const UnboundedCase& c : cases) {
        SCOPED_TRACE(std::string(c.globals) + " inv '" + c.invariant + "' " + c.flag);
        OneLocationModel m(c.globals, c.invariant, c.flag);
        std::unique_ptr<UnboundednessDetector> detector(UnboundednessDetector::create());
        Collect<std::pair<int, int>> sink;
        detector->connect(&sink);
        pipeline::send<pipeline::keys::kSystem>(*detector, m.model.system.get());
        SymbolicState* s = m.model.system->makeInitialSymbolicState();
        s->zone.resetToUnconstrained();
        if (s->zone.getDimension() > 1) {
            s->zone.restrictBound(0, 1, dbm::boundLe(-c.lower));
            if (c.upper != kNoBound) s->zone.restrictBound(1, 0, dbm::boundLe(c.upper));
            m.model.system->checkInvariants(*s);
        }
        s->tag = 17;
        Successor successor(s, kEmptyTransition);
        EXPECT_TRUE(detector->put(&successor));
        if (c.witness) {
            ASSERT_EQ(sink.items.size(), 1u);
            EXPECT_EQ(sink.items[0], std::make_pair(17, 17));
        } else {
            EXPECT_TRUE(sink.items.empty());
        }
        s->release();
    }
}

// --- deadlock -----------------------------------------------------------------------

// Stands in for the enabled-part stage: emits the given one-clock intervals
// as federations and stops at the first one its sink refuses; records the
// zone of each state put in and how many federations were offered.
class ScriptedEnabledParts : public pipeline::AbstractFilter<SymbolicState, dbm::fed_t> {
public:
    explicit ScriptedEnabledParts(std::vector<std::pair<int32_t, int32_t>> parts) : parts_(std::move(parts)) {}
    bool put(SymbolicState* state) override {
        seen.push_back(state->zone);
        for (const auto& [lower, upper] : parts_) {
            dbm::fed_t part(state->zone.getDimension());
            part.resetToUnconstrained();
            part.restrictBound(0, 1, dbm::boundLe(-lower));
            if (upper != kNoBound) part.restrictBound(1, 0, dbm::boundLe(upper));
            ++offered;
            if (!sink_->put(&part)) return false;
        }
        return true;
    }
    std::vector<dbm::fed_t> seen;
    int offered = 0;

private:
    std::vector<std::pair<int32_t, int32_t>> parts_;
};

struct DeadlockCase {
    const char* what;
    const char* invariant;
    const char* flag;
    int32_t lower, upper;                              // the state's zone
    std::vector<std::pair<int32_t, int32_t>> enabled;  // federations the stage emits
    bool deadlock;
    int offered;
};

TEST(LivenessDeadlockDetector, WitnessWhenPartOfTheZoneIsStuck) {
    const std::vector<DeadlockCase> cases = {
        {"no transition, zone up to the invariant", "x <= 5", "", 0, 5, {}, true, 0},
        {"no transition, delay leaves the zone", "x <= 5", "", 0, 3, {}, false, 0},
        {"no transition, no invariant", "", "", 0, 3, {}, false, 0},
        {"transition reached from everywhere", "x <= 5", "", 0, 5, {{0, 5}, {0, 1}}, false, 1},
        {"transition only below 1", "x <= 5", "", 0, 5, {{0, 1}}, true, 1},
        {"two transitions cover the zone", "x <= 5", "", 0, 5, {{0, 1}, {1, 5}}, false, 2},
        {"committed, guard from 2", "", "committed", 0, 3, {{2, 3}}, true, 1},
        {"committed, guard covers the zone", "", "committed", 0, 3, {{0, 3}}, false, 1},
    };
    for (const DeadlockCase& c : cases) {
        SCOPED_TRACE(c.what);
        OneLocationModel m("clock x;", c.invariant, c.flag);
        auto* helper = new ScriptedEnabledParts(c.enabled);
        DeadlockDetector detector(helper);
        Collect<std::pair<int, int>> sink;
        detector.connect(&sink);
        detector.initialise();
        const size_t poolBefore = m.pool();
        SymbolicState* s = m.state(c.lower, c.upper, 23);
        const dbm::fed_t zone = s->zone;
        Successor successor(s, kEmptyTransition);
        EXPECT_TRUE(detector.put(&successor));
        EXPECT_EQ(sink.items.size(), c.deadlock ? 1u : 0u);
        if (c.deadlock) {
            EXPECT_EQ(sink.items.at(0), std::make_pair(23, 23));
        }
        EXPECT_EQ(helper->offered, c.offered);
        // The stage saw the delayed copy; the state itself is untouched.
        ASSERT_EQ(helper->seen.size(), 1u);
        EXPECT_EQ(contains(helper->seen[0], 4.5), std::string(c.flag).empty() && c.upper >= 3);
        EXPECT_TRUE(s->zone.isIncludedIn(zone) && zone.isIncludedIn(s->zone));
        s->release();
        EXPECT_EQ(m.pool(), poolBefore);
    }
}

TEST(LivenessDeadlockDetector, StoppedClockStaysStillWhenLeavingTheZone) {
    // x is stopped in A and there is no transition: from x <= 3, y <= 2 time
    // moves y alone, so every valuation leaves the zone by delay (a past that
    // moved x as well would leave x = 3, y = 0 stuck).
    OneLocationModel m("clock x; clock y;", "x' == 0");
    DeadlockDetector detector(new ScriptedEnabledParts({}));
    Collect<std::pair<int, int>> sink;
    detector.connect(&sink);
    detector.initialise();
    SymbolicState* s = m.model.system->makeInitialSymbolicState();
    s->zone.resetToUnconstrained();
    s->zone.restrictBound(1, 0, dbm::boundLe(3));
    s->zone.restrictBound(2, 0, dbm::boundLe(2));
    EXPECT_FALSE(detector.hasDeadlock(*s));
    s->release();
}

// An enabled-part stage whose guard evaluation meets a run-time fault.
class FaultyEnabledParts : public pipeline::AbstractFilter<SymbolicState, dbm::fed_t> {
public:
    bool put(SymbolicState*) override { throw CannotEvaluateExpression("$Index_out_of_range", 3, 4); }
};

TEST(LivenessDeadlockDetector, EvaluationFaultReleasesTheCopyAndPassesOut) {
    OneLocationModel m("clock x;", "x <= 5");
    DeadlockDetector detector(new FaultyEnabledParts());
    Collect<std::pair<int, int>> sink;
    detector.connect(&sink);
    detector.initialise();
    const size_t pool = m.pool();
    SymbolicState* s = m.state(0, 5);
    Successor successor(s, kEmptyTransition);
    EXPECT_THROW(detector.put(&successor), CannotEvaluateExpression);
    EXPECT_TRUE(sink.items.empty());
    s->release();
    EXPECT_EQ(m.pool(), pool);
}

// Built on the registry, the detector asks the deadlock predicate's helper which
// parts of the delayed zone have an enabled transition.
TEST(LivenessDeadlockDetector, RegistryBuiltDetectorFindsTheStuckPart) {
    const struct {
        const char* what;
        int32_t upper;
        bool deadlock;
    } cases[] = {
        {"zone up to the invariant: x = 5 is stuck", 5, true},
        {"zone x <= 3: every valuation delays out", 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OneLocationModel m("clock x;", "x <= 5");
        FilterConfiguration registry;
        DeadlockDetector detector(registry);
        detector.setProperty(pipeline::keys::kSystem, m.model.system.get());
        Collect<std::pair<int, int>> sink;
        detector.connect(&sink);
        detector.initialise();
        SymbolicState* s = m.state(0, c.upper, 7);
        Successor successor(s, kEmptyTransition);
        EXPECT_TRUE(detector.put(&successor));
        EXPECT_EQ(sink.items.size(), c.deadlock ? 1u : 0u);
        s->release();
    }
}

// --- progress ---------------------------------------------------------------------

class CountingJob : public AbstractJob {
public:
    CountingJob() : AbstractJob(PropertyEntry()) {}
    void finished() override {}
    void progress() override { ++calls; }
    void error(const std::string&) override {}
    int calls = 0;
};

TEST(LivenessJobProgressFilter, OneProgressCallPerItemThenTheNextAnswer) {
    OneLocationModel m("clock x;");
    base::ObjectRef<CountingJob> job(new CountingJob());
    std::unique_ptr<JobProgressFilter<Successor>> stage(JobProgressFilter<Successor>::create());
    ZoneSink sink;
    stage->connect(&sink);
    Successor first(m.state(0, 0), kEmptyTransition);
    EXPECT_THROW(stage->put(&first), Bug);
    pipeline::send<pipeline::keys::kJob>(*stage, job.get());
    EXPECT_TRUE(stage->put(&first));
    sink.answer = false;
    Successor second(m.state(0, 0), kEmptyTransition);
    EXPECT_FALSE(stage->put(&second));
    EXPECT_EQ(job->calls, 2);
    EXPECT_EQ(sink.zones.size(), 2u);
}

}  // namespace
