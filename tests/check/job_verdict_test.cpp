// Verdicts of finished checks: result codes, job statuses and the messages of
// the statistical and the supremum/infimum properties.
#include "check/job_verdict.h"
#include "check/job.h"
#include "check/property_type.h"
#include "check_testing.h"
#include "runtime/runtime_errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a bare job of the given property type with a constant expression and no compiled parts,
// for checks that set only its results and parameters.
base::ObjectRef<Job> jobOf(int32_t type) {
    PropertyEntry entry;
    entry.type = type;
    entry.expression = VESK::expression_t::makeInt(1);
    return base::ObjectRef<Job>(new Job(entry));
}

// Each option gets its own value, so every number in an expected message traces back to one of
// them. For example, 0.32 is 0.3 + deltaPlus, 0.29 is 0.3 - deltaMinus, and 0.9 and 0.95 fit 1 -
// beta and 1 - alpha.
VerifierOptions statisticalOptions() {
    VerifierOptions options;
    options.deltaMinus = 0.01;
    options.deltaPlus = 0.02;
    options.alpha = 0.05;
    options.beta = 0.1;
    options.epsilon = 0.05;
    options.u0 = 0.9;
    options.u1 = 1.1;
    return options;
}

TEST(JobVerdictTest, ResultCodesAndStatuses) {
    struct Row {
        bool found, approximate, under;
        int32_t type;
        CheckVerdict verdict;
        JobStatus status;
    };
    // The three flags are found, approximate and under. When a search looks for what the property
    // asks, a found state gives holds, or maybe holds if approximate. No state gives fails, or
    // maybe fails under under-approximation. The approximate flag has no effect when nothing is
    // found, as the PT_EXISTS_GLOBALLY row shows.
    const Row rows[] = {
        // Searches for what the property asks for.
        {true, false, false, PT_EXISTS_EVENTUALLY, VERDICT_HOLDS, JOB_SATISFIED},
        {true, true, false, PT_EXISTS_EVENTUALLY, VERDICT_MAYBE_HOLDS, JOB_MAYBE_SATISFIED},
        {false, false, true, PT_EXISTS_EVENTUALLY, VERDICT_MAYBE_FAILS, JOB_MAYBE_NOT_SATISFIED},
        {false, false, false, PT_EXISTS_EVENTUALLY, VERDICT_FAILS, JOB_NOT_SATISFIED},
        {false, true, false, PT_EXISTS_GLOBALLY, VERDICT_FAILS, JOB_NOT_SATISFIED},
        {true, false, false, PT_EXISTS_EVENTUALLY_STAR, VERDICT_HOLDS, JOB_SATISFIED},
        {true, false, false, PT_SUPREMUM, VERDICT_HOLDS, JOB_SATISFIED},
        {false, false, false, PT_PROB_DIAMOND_ESTIMATE, VERDICT_FAILS, JOB_NOT_SATISFIED},
        // Searches for a counter-example: the verdict is reversed.
        {true, false, false, PT_ALL_GLOBALLY, VERDICT_FAILS, JOB_NOT_SATISFIED},
        {true, true, false, PT_ALL_GLOBALLY, VERDICT_MAYBE_FAILS, JOB_MAYBE_NOT_SATISFIED},
        {false, false, true, PT_ALL_GLOBALLY, VERDICT_MAYBE_HOLDS, JOB_MAYBE_SATISFIED},
        {false, false, false, PT_ALL_EVENTUALLY, VERDICT_HOLDS, JOB_SATISFIED},
        {false, false, false, PT_LEADS_TO, VERDICT_HOLDS, JOB_SATISFIED},
        {true, false, false, PT_ALL_GLOBALLY_STAR, VERDICT_FAILS, JOB_NOT_SATISFIED},
        {true, false, false, PT_LEADS_TO_OBSERVER, VERDICT_FAILS, JOB_NOT_SATISFIED},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.type << " found " << row.found << " approximate " << row.approximate
                                        << " under " << row.under);
        // Each verdict is also mapped to a job status, so one row checks both functions.
        const CheckVerdict verdict = resultCode(row.found, row.approximate, row.under, row.type);
        EXPECT_EQ(verdict, row.verdict);
        EXPECT_EQ(statusOfVerdict(verdict), row.status);
    }
}

TEST(JobVerdictTest, StatisticalMessages) {
    struct Row {
        int32_t type;
        CheckVerdict verdict;
        double value, lower, upper;
        int32_t maximise;
        const char* message;
    };
    // The expected messages follow from the options. A test that holds or maybe holds states H0
    // with value + deltaPlus and confidence 0.9; a failing one states H1 with value - deltaMinus
    // and 0.95. Estimates print their interval clamped to [0,1], so -0.001 and 1.2 become 0 and 1.
    // MITL prints value ± epsilon, so 0.98 gives [0.93,1]. A failing estimate, expectation or
    // MITL, and any non-statistical type, gives an empty message.
    const Row rows[] = {
        {PT_PROB_BOX_TEST, VERDICT_HOLDS, 0.3, 0, 0, 0, "H0: Pr([] ...) >= 0.32\nwith confidence 0.9.\n"},
        {PT_PROB_DIAMOND_TEST, VERDICT_MAYBE_HOLDS, 0.3, 0, 0, 0, "H0: Pr(<> ...) >= 0.32\nwith confidence 0.9.\n"},
        {PT_PROB_DIAMOND_TEST, VERDICT_FAILS, 0.3, 0, 0, 0, "H1: Pr(<> ...) <= 0.29\nwith confidence 0.95.\n"},
        {PT_PROB_BOX_ESTIMATE, VERDICT_HOLDS, 0.5, 0.25, 0.75, 0, "Pr([] ...) in [0.25,0.75]\nwith confidence 0.95.\n"},
        {PT_PROB_DIAMOND_ESTIMATE, VERDICT_HOLDS, 0.5, -0.001, 1.2, 0, "Pr(<> ...) in [0,1]\nwith confidence 0.95.\n"},
        {PT_PROB_DIAMOND_ESTIMATE, VERDICT_FAILS, 0.5, 0.25, 0.75, 0, ""},
        {PT_PROB_COMPARE, VERDICT_HOLDS, 0, 0, 0, 0, "Pr(..)/Pr(..) >= 1.1 with confidence 0.95.\n"},
        {PT_PROB_COMPARE, VERDICT_MAYBE_FAILS, 0, 0, 0, 0, "Pr(..)/Pr(..) <= 0.9 with confidence 0.95.\n"},
        {PT_EXPECTATION, VERDICT_HOLDS, 12.5, 0, 0, 1, "E(max) = 12.5\n"},
        {PT_EXPECTATION, VERDICT_MAYBE_HOLDS, 1.0 / 3, 0, 0, 0, "E(min) = 0.333333\n"},
        {PT_EXPECTATION, VERDICT_FAILS, 2, 0, 0, 0, ""},
        {PT_MITL, VERDICT_HOLDS, 0.5, 0, 0, 0, "Pr(MITL ) in [0.45,0.55]\nwith confidence 0.95.\n"},
        {PT_MITL, VERDICT_HOLDS, 0.98, 0, 0, 0, "Pr(MITL ) in [0.93,1]\nwith confidence 0.95.\n"},
        {PT_MITL, VERDICT_FAILS, 0.5, 0, 0, 0, ""},
        {PT_EXISTS_EVENTUALLY, VERDICT_HOLDS, 0, 0, 0, 0, ""},
        {PT_SIMULATE, VERDICT_HOLDS, 0, 0, 0, 0, ""},
    };
    const VerifierOptions options = statisticalOptions();
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.type << " verdict " << row.verdict);
        base::ObjectRef<Job> job = jobOf(row.type);
        job->results.value = row.value;
        job->results.lowerBound = row.lower;
        job->results.upperBound = row.upper;
        // A non-zero maximise selects "E(max)" over "E(min)", and 1/3 prints as 0.333333.
        job->parameters.maximise = row.maximise;
        EXPECT_EQ(verdictMessage(*job, row.verdict, options, {}), row.message);
    }
}

class BoundMessageTest : public check_testing::QueryModelTest {
protected:
    // A job of the parsed sup or inf query with its condition and observed
    // expressions as source expressions, as the property preparation adds them.
    base::ObjectRef<Job> boundJob(const std::string& query) {
        // The query must parse without errors; otherwise entries.at(0) may be missing and at
        // throws.
        const std::vector<PropertyEntry>& entries = parse(query);
        EXPECT_EQ(errors(), "");
        base::ObjectRef<Job> job(new Job(entries.at(0)));
        const VESK::expression_t& property = entries.at(0).expression;
        // Source expression 0 is the condition, which is "p", or true when none is written. The
        // observed expressions follow in order, one per bound entry, and their compiled parts are
        // left empty.
        job->addExpression(property.operandAt(0), ExpressionRef());
        const VESK::expression_t& observed = property.operandAt(1);
        for (uint32_t i = 0; i < observed.operandCount(); ++i) {
            job->addExpression(observed.operandAt(i), ExpressionRef());
        }
        return job;
    }
};

TEST_F(BoundMessageTest, SupremumOfClocksAndIntegers) {
    load(check_testing::withGlobals("clock y2;"));
    base::ObjectRef<Job> job = boundJob("sup{p}: x, y2, i, i + 1");
    ASSERT_EQ(job->getType(), PT_SUPREMUM);
    const std::vector<BoundEntry> bounds = {
        {7, 0, true},           // x <= 3
        {0x7ffffffe, 0, true},  // no upper bound
        {5, 0, true},           // integer: plain value
        {-32768, 0, false},     // untouched
    };
    EXPECT_EQ(verdictMessage(*job, VERDICT_HOLDS, VerifierOptions(), bounds),
              "sup{p}:\nx <= 3\ny2 < inf\ni <= 5\ni + 1 ???\n");
}

TEST_F(BoundMessageTest, StrictAndUntouchedBounds) {
    load();
    base::ObjectRef<Job> sup = boundJob("sup: x");
    EXPECT_EQ(verdictMessage(*sup, VERDICT_HOLDS, VerifierOptions(), {{8, 0, true}}), "sup{true}:\nx < 4\n");
    EXPECT_EQ(verdictMessage(*sup, VERDICT_HOLDS, VerifierOptions(), {{1, 0x7ffffffe, false}}), "sup{true}:\nx ???\n");
    base::ObjectRef<Job> inf = boundJob("inf{q}: x, i");
    ASSERT_EQ(inf->getType(), PT_INFIMUM);
    // For inf the lower value is read and the comparison turns round: clock entries 5 and 4 print
    // as ">= 2" and "> 2", and the integer -2 as ">= -2".
    EXPECT_EQ(verdictMessage(*inf, VERDICT_FAILS, VerifierOptions(), {{0, 5, true}, {0, -2, true}}),
              "inf{q}:\nx >= 2\ni >= -2\n");
    EXPECT_EQ(verdictMessage(*inf, VERDICT_FAILS, VerifierOptions(), {{0, 4, true}, {0, 0x7fff, false}}),
              "inf{q}:\nx > 2\ni ???\n");
    // Entries must cover every observed expression.
    EXPECT_THROW(verdictMessage(*inf, VERDICT_HOLDS, VerifierOptions(), {{0, 4, true}}), Bug);
}

}  // namespace
