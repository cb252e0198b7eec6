// The model checker's lifecycle, its registry after a preparation and the
// compiled parts of prepared jobs.
#include "check/model_checker.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/exceptions.h"
#include "check/check_testing.h"
#include "check/job.h"
#include "explore/successor_filter.h"
#include "explore/tau_extrapolation_filter.h"
#include "explore/transition_filter_liveness.h"
#include "pipeline/stage_names.h"
#include "runtime/system.h"

namespace {

using check_testing::automatonModel;

// Adds nothing to the shared fixture; the tests use its check, parsed, property and run helpers
// and its checker and switches members.
class ModelCheckerTest : public check_testing::CheckedModelTest {};

TEST_F(ModelCheckerTest, InitialiseCompilesAndReleaseDropsTheModel) {
    // One declared clock gives a clock count of 2, so the compiled system counts one clock besides
    // those the model declares.
    ModelChecker& mc = check(automatonModel("clock x; int[0,3] v;", "x <= 5", "x >= 2"));
    ASSERT_NE(mc.system(), nullptr);
    EXPECT_EQ(mc.system()->getClockCount(), 2);
    EXPECT_EQ(mc.getTraceStore().get(), nullptr) << "no trace requested";
    // Releasing the model leaves the checker without a compiled system, so system() returns null.
    mc.releaseModel();
    EXPECT_EQ(mc.system(), nullptr);
}

TEST_F(ModelCheckerTest, CompileErrorsBecomeDiagnosticsOfTheParsedSystem) {
    const std::string doc = automatonModel("int[0,3] v = 4;", "", "");
    // Loading must succeed with no errors, so that the only diagnostic afterwards comes from
    // compiling v = 4 against its range of 0 to 3.
    ASSERT_EQ(VESK::loadXmlBuffer(doc.c_str(), parsed(), true), 0);
    ASSERT_FALSE(parsed().anyErrors());
    // The checker is built by hand so that initialise is called directly and its diagnostics can
    // be read back from parsed().
    checker = ModelCheckerRef(new ModelChecker(parsed(), VerifierOptions{}, base::EnvironmentSwitches{}));
    // A compile error does not throw; it is recorded as a diagnostic of the parsed system instead.
    EXPECT_NO_THROW(checker->initialise());
    ASSERT_EQ(parsed().errorList().size(), 1u);
    EXPECT_EQ(parsed().errorList()[0].message, "$Initial_value_out_of_range");
    EXPECT_EQ(checker->system(), nullptr) << "a failed preparation releases the model";
}

TEST_F(ModelCheckerTest, FastestTracesAddTheTauClockUntilCleanup) {
    VerifierOptions options;
    // Trace mode 2 with criterion 1 asks for a fastest trace, which adds a tau clock after the
    // model's clocks: the count goes from 2 to 3, and the tau clock's index is 2.
    options.traceMode = 2;
    options.traceCriterion = 1;
    ModelChecker& mc = check(automatonModel("clock x;", "", ""), options);
    EXPECT_EQ(mc.system()->getClockCount(), 3);
    EXPECT_EQ(SymbolicState::tauClockIndex, 2);
    EXPECT_NE(mc.getTraceStore().get(), nullptr);
    EXPECT_EQ(mc.getExtrapolationKind(), 4);
    // Cleanup takes the tau clock out again and sets the shared tauClockIndex back to -1, so later
    // checkers do not see a stale index.
    mc.cleanup();
    EXPECT_EQ(mc.system()->getClockCount(), 2);
    EXPECT_EQ(SymbolicState::tauClockIndex, -1);
}

// Without extrapolation the model's clocks stay exact, but the time of a
// fastest trace still gets its extrapolation stage.
TEST_F(ModelCheckerTest, WithoutExtrapolationOnlyTheTauClockIsExtrapolated) {
    // Criterion 0 is paired with trace mode 1 and criterion 1 (fastest) with mode 2; both use
    // extrapolation option 1, which yields extrapolation kind 1.
    for (int32_t criterion : {0, 1}) {
        VerifierOptions options;
        options.traceMode = criterion == 0 ? 1 : 2;
        options.traceCriterion = criterion;
        options.extrapolation = 1;
        ModelChecker& mc = check(automatonModel("clock x;", "", "x >= 2"), options);
        EXPECT_EQ(mc.getExtrapolationKind(), 1);
        // Under kind 1 the registry creates no extrapolation stage for a plain trace, and a
        // TauExtrapolationFilter only when the trace is a fastest one.
        std::unique_ptr<pipeline::Connectable> stage(mc.getFilterConfiguration().create(stage::kExtrapolationFilter));
        EXPECT_EQ(dynamic_cast<TauExtrapolationFilter*>(stage.get()) != nullptr, criterion == 1) << criterion;
        EXPECT_EQ(stage != nullptr, criterion == 1) << criterion;
    }
}

TEST_F(ModelCheckerTest, OrdersWithoutOptimalTracesDropTheCriterion) {
    VerifierOptions options;
    options.traceMode = 1;
    options.traceCriterion = 1;
    ModelChecker& mc = check(automatonModel("clock x;", "", ""), options);
    // Trace mode 1 cannot carry a criterion, so the checker resets it to 0 and adds no tau clock
    // (the count stays 2).
    EXPECT_EQ(mc.getOptions().traceCriterion, 0);
    EXPECT_EQ(mc.system()->getClockCount(), 2);
}

TEST_F(ModelCheckerTest, ExtrapolationFollowsTheOptionAndTheModel) {
    struct Case {
        const char* globals;
        const char* guard;
        int32_t option;
        int32_t kind;
    };
    // Option 0 lets the model choose the kind: 4 by default, 2 when guards compare clock
    // differences, and 3 when channels have priorities. Any other option value is taken as the
    // kind.
    const Case cases[] = {
        {"clock x;", "x >= 2", 0, 4},         // automatic: lower/upper
        {"clock x, y;", "x - y >= 2", 0, 2},  // difference constraints: difference
        {"clock x;", "x >= 2", 1, 1},         // as the option says
        {"clock x;", "x >= 2", 3, 3},
        {"chan a, b; chan priority a < b; clock x;", "x >= 2", 0, 3},  // priorities: local
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.globals) + " option " + std::to_string(c.option));
        // Each case builds its own model and checker, so the fixture's state from the previous
        // case is torn down first.
        TearDown();
        VESK::TimedAutomataSystem model;
        const std::string doc = automatonModel(c.globals, "", c.guard);
        ASSERT_EQ(VESK::loadXmlBuffer(doc.c_str(), model, true), 0);
        VerifierOptions options;
        options.extrapolation = c.option;
        // The checker refers to the local model, which is why the checker is reset at the end of
        // each case, before the model goes out of scope.
        checker = ModelCheckerRef(new ModelChecker(model, options, base::EnvironmentSwitches{}));
        checker->initialise();
        ASSERT_FALSE(model.anyErrors()) << model.errorList()[0].message;
        ModelChecker& mc = *checker;
        EXPECT_EQ(mc.getExtrapolationKind(), c.kind);
        FilterConfiguration& registry = mc.getFilterConfiguration();
        // Kind 1 leaves the general extrapolation entry empty; every other kind fills it.
        EXPECT_EQ(registry.factoryOf(stage::kExtrapolationFilter) != nullptr, c.kind != 1);
        // Kind 2 maps to the difference stage, kind 3 to the local stage, and kind 4 to the
        // lower/upper local stage.
        const char* target = c.kind == 2   ? stage::kDifferenceExtrapolationFilter
                             : c.kind == 3 ? stage::kLocalExtrapolationFilter
                                           : stage::kLULocalExtrapolationFilter;
        if (c.kind != 1) {
            EXPECT_EQ(registry.factoryOf(stage::kExtrapolationFilter), registry.factoryOf(target));
        }
        // The Zolt entry always aliases the general extrapolation entry, including when both are
        // empty under kind 1.
        EXPECT_EQ(registry.factoryOf(stage::kZoltExtrapolationFilter), registry.factoryOf(stage::kExtrapolationFilter));
        checker.reset();  // before its model goes
    }
}

TEST_F(ModelCheckerTest, PrioritiesMakeTheCopyStageThePriorityFilter) {
    ModelChecker& mc = check(automatonModel("chan a, b; chan priority a < b;", "", ""));
    FilterConfiguration& registry = mc.getFilterConfiguration();
    // With channel priorities, the copy stage's entry is the priority filter's factory.
    EXPECT_EQ(registry.factoryOf(stage::kCopyFilter), registry.factoryOf(stage::kPriorityFilter));
}

TEST_F(ModelCheckerTest, PreparedJobsHoldTheCompiledPartsInOrder) {
    struct Case {
        const char* query;
        size_t expressions;
        // Value of the first compiled part in the initial state (P at A, v = 0).
        int32_t firstInitially;
    };
    const Case cases[] = {
        {"E<> P.B", 1, 0},    {"A[] P.A", 1, 0},  // the negation: the checker searches for !P.A
        {"E<> v == 0", 1, 1}, {"P.A --> v == 1", 2, 1}, {"E<> deadlock", 1, 0},
    };
    // In the initial state, P is at A, and v is 0.
    ModelChecker& mc = check(automatonModel("clock x; int[0,3] v;", "", "x >= 2"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        Job job(property(c.query));
        // Preparing a job compiles its query into numbered expressions. For A[], the negation is
        // compiled, and for -->, both sides are compiled, giving two parts.
        mc.prepareJob(job);
        ASSERT_EQ(job.getExpressionCount(), c.expressions);
        SymbolicState* state = mc.system()->makeInitialSymbolicState();
        // The expected values are those of the initial state after its delay, so the state is
        // delayed before evaluating.
        state->delay();
        EXPECT_EQ(job.getExpression(0)->evaluate(*state), c.firstInitially);
        state->release();
        // Preparing the same job again replaces its compiled parts instead of appending to them.
        mc.prepareJob(job);
        EXPECT_EQ(job.getExpressionCount(), c.expressions) << "a second preparation starts afresh";
    }
}

TEST_F(ModelCheckerTest, SupremumEntriesStartAtTheEndThatReachedValuesMove) {
    ModelChecker& mc = check(automatonModel("clock x; int[2,7] v;", "", ""));
    Job sup(property("sup: v, x"));
    mc.prepareJob(sup);
    // There is one bounds entry per observed expression, in query order: first v, then x.
    ASSERT_EQ(mc.getBounds().size(), 2u);
    // For v in the range 2 to 7, sup starts at the low end and inf at the high end, so that any
    // reached value moves both.
    EXPECT_EQ(mc.getBounds()[0].sup, 2);
    EXPECT_EQ(mc.getBounds()[0].inf, 7);
    // The clock's entry starts at these fixed values and is not yet marked as seen.
    EXPECT_EQ(mc.getBounds()[1].sup, 1);
    EXPECT_EQ(mc.getBounds()[1].inf, 0x7ffffffe);
    EXPECT_FALSE(mc.getBounds()[1].seen);
    EXPECT_EQ(sup.getExpressionCount(), 3u) << "the condition, then one part per observed expression";
}

// The statistical forms need broadcast channels only; the builder reads the
// channel kinds of the model the checker compiled.
TEST_F(ModelCheckerTest, BroadcastCheckOfAQueryReadsTheCompiledModelsChannels) {
    struct Case {
        const char* globals;
        bool refused;
    };
    // A model with only broadcast channels is accepted, and urgent broadcast also counts as
    // broadcast. Adding one plain chan makes the statistical query refused.
    for (const Case& c : {Case{"clock x; broadcast chan bc;", false}, Case{"clock x; broadcast chan bc; chan c;", true},
                          Case{"clock x; urgent broadcast chan u;", false}}) {
        ModelChecker& mc = check(automatonModel(c.globals, "", ""));
        base::ObjectRef<PropertyBuilder> builder = mc.createPropertyBuilder();
        builder->parse("Pr[<=5](<> P.B)");
        bool refused = false;
        // A refusal shows up as a diagnostic in the parsed system, not as a thrown exception, so
        // the test scans the error list for it.
        for (const VESK::diagnostic_t& d : parsed().errorList())
            refused |= d.message == "All channels must be broadcast";
        EXPECT_EQ(refused, c.refused) << c.globals;
    }
}

// Option values the option set never gives are refused as the client's
// fault (an error reply), not as an internal one.
TEST_F(ModelCheckerTest, UnknownOptionValuesAreRefusedAsInvalidOptions) {
    struct Case {
        int32_t representation, order, traceMode;
    };
    // Representation 7 or -1, order 9, and trace mode 5 each fall outside the values the option
    // set produces.
    for (const Case& c : {Case{7, 0, 0}, Case{-1, 0, 0}, Case{0, 9, 0}, Case{0, 0, 5}}) {
        // Each case first checks a valid model, so that parsed() holds a freshly loaded system for
        // the faulty checker to use.
        check(automatonModel("clock x;", "", ""));
        VerifierOptions options;
        options.representation = c.representation;
        options.order = c.order;
        options.traceMode = c.traceMode;
        ModelChecker bad(parsed(), options, switches);
        // The invalid options are reported as InvalidOptionsException, and the checker compiles no
        // system.
        EXPECT_THROW(bad.initialise(), InvalidOptionsException)
            << c.representation << " " << c.order << " " << c.traceMode;
        EXPECT_EQ(bad.system(), nullptr);
    }
}

// Liveness searches under priorities or guarded broadcast receivers get
// the special liveness transition stage (in the variant the model needs) and
// the blocking successor stage; other searches keep the plain ones.
TEST_F(ModelCheckerTest, LivenessStagesFollowPrioritiesAndGuardedBroadcastReceivers) {
    using check_testing::ModelText;
    using Factory = pipeline::StageFactory;
    struct Case {
        ModelText model;
        const char* query;
        Factory transitions;  // null: the default entry
        bool blocking;
    };
    const ModelText plain;
    const ModelText priorities{"chan a, b; chan priority a < b;", "", "a!", ""};
    const ModelText broadcast{"broadcast chan bc;", "x >= 1", "bc?", ""};
    const ModelText both{"broadcast chan bc; chan a; chan priority a < bc;", "x >= 1", "bc?", ""};
    // Only the liveness queries (E[], A<>, -->) on models with priorities or guarded broadcast
    // receivers get a special transition variant and a blocking successor stage. An E<> query on
    // the same model, and E[] on the plain model, keep the default entries.
    const Case cases[] = {
        {plain, "E[] P.A", nullptr, false},
        {priorities, "E[] P.A", SpecialLivenessTransitionFilter::createWithPriority, true},
        {broadcast, "A<> P.B", SpecialLivenessTransitionFilter::createWithBroadcast, true},
        {both, "P.A --> P.B", SpecialLivenessTransitionFilter::createWithPriorityAndBroadcast, true},
        {both, "E<> P.B", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model.globals + " " + c.query);
        ModelChecker& mc = check(check_testing::modelDocument(c.model));
        Job job(property(c.query));
        // The registry is read after the whole run of the job.
        mc.run(job);
        FilterConfiguration& registry = mc.getFilterConfiguration();
        if (c.transitions != nullptr) {
            EXPECT_EQ(registry.factoryOf(stage::kTransitionFilterLiveness), c.transitions);
        } else {
            // A null case means that the liveness transition entry aliases the plain transition
            // entry.
            EXPECT_EQ(registry.factoryOf(stage::kTransitionFilterLiveness),
                      registry.factoryOf(stage::kTransitionFilter));
        }
        // The created stage is owned here. It is expected to be a BlockingSuccessorFilter exactly
        // in the cases marked as blocking.
        std::unique_ptr<pipeline::Connectable> successors(registry.create(stage::kSuccessorFilterLiveness));
        EXPECT_EQ(dynamic_cast<BlockingSuccessorFilter*>(successors.get()) != nullptr, c.blocking);
    }
}

}  // namespace
