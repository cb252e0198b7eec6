/*
 * Tests applySetting, which reads one "name value..." line into a VerifierOptions and calls a
 * callback each time a change must drop the model checker. The fixture starts from the start-up
 * values and counts those calls, so each test checks both the stored fields and the number of
 * drops. Refused values arrive as ProtocolError, whose message is compared; unknown names are
 * ignored without an error. The statistical option takes ten or eleven numbers and checks each one
 * in turn, keeping the numbers already stored when a later one fails.
 */
#include "server/option_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/protocol_error.h"
#include "check/verifier_options.h"

namespace {

// An option set at its start-up values and a count of model checker drops.
class OptionSettings : public ::testing::Test {
protected:
    // setStatisticalDefaults gives the start-up values that StartUpValues checks; a
    // default-constructed VerifierOptions, as in IntegerRulesTable, need not match them.
    void SetUp() override { options.setStatisticalDefaults(); }

    void apply(const std::string& line) {
        // The callback only counts drops, so a test can tell a change from a repeat.
        applySetting(options, line, [this] { ++drops; });
    }
    // Applies a line that must fail and returns its message.
    std::string failure(const std::string& line) {
        try {
            apply(line);
        } catch (const ProtocolError& e) {
            return e.what();
        }
        // A sentinel instead of a throw, so a line that should have failed shows up in the
        // comparison.
        return "(no error)";
    }

    VerifierOptions options;
    int drops = 0;
};

TEST_F(OptionSettings, StartUpValues) {
    EXPECT_EQ(options.representation, 1);
    EXPECT_EQ(options.reduction, 1);
    EXPECT_EQ(options.hashSize, 27);
    EXPECT_EQ(options.zoneFormat, 1);
    EXPECT_FALSE(options.reuse);
    EXPECT_TRUE(options.smcParametric);
    EXPECT_FALSE(options.progress);
    EXPECT_EQ(options.resolution, 4000);
    EXPECT_EQ(options.u1, 1.1);
    EXPECT_EQ(options.dt, 0.01);
}

TEST_F(OptionSettings, OrderMapsUnknownValuesToZeroAndDropsOnlyOnChange) {
    apply("order 2");
    apply("order 2");
    EXPECT_EQ(options.order, 2);
    EXPECT_EQ(drops, 1);
    // 7 is not a known order, so it is stored as 0; the move from 2 to 0 is a change and drops.
    apply("order 7");
    EXPECT_EQ(options.order, 0);
    EXPECT_EQ(drops, 2);
    apply("order 1");
    EXPECT_EQ(options.order, 1);
}

TEST_F(OptionSettings, IntegerRulesTable) {
    struct Case {
        const char* line;
        int32_t VerifierOptions::*field;
        int32_t value;
        int drops;
    };
    // Each case starts from a default-constructed VerifierOptions; a value equal to what is stored
    // gives no drop, out-of-range extrapolation becomes 0, hashsize 40 and 4 leave 27 without a
    // drop, and spaces before the number and text after it are skipped.
    const Case cases[] = {
        {"reduction 3", &VerifierOptions::reduction, 3, 1},
        {"reduction 1", &VerifierOptions::reduction, 1, 0},
        {"representation 0", &VerifierOptions::representation, 0, 1},
        {"representation 1", &VerifierOptions::representation, 1, 0},
        {"representation 3", &VerifierOptions::representation, 3, 1},
        {"extrapolation 4", &VerifierOptions::extrapolation, 4, 1},
        {"extrapolation 9", &VerifierOptions::extrapolation, 0, 0},
        {"extrapolation -1", &VerifierOptions::extrapolation, 0, 0},
        {"zoneFormat 0", &VerifierOptions::zoneFormat, 0, 1},
        {"zoneFormat 1", &VerifierOptions::zoneFormat, 1, 0},
        {"hashsize 27", &VerifierOptions::hashSize, 27, 1},
        {"hashsize 5", &VerifierOptions::hashSize, 5, 1},
        {"hashsize 40", &VerifierOptions::hashSize, 27, 0},
        {"hashsize 4", &VerifierOptions::hashSize, 27, 0},
        {"order   2trailing", &VerifierOptions::order, 2, 1},
    };
    for (const Case& c : cases) {
        VerifierOptions fresh;
        // Reset for each case so that the drops of one case do not count in the next.
        options = fresh;
        drops = 0;
        apply(c.line);
        EXPECT_EQ(options.*c.field, c.value) << c.line;
        EXPECT_EQ(drops, c.drops) << c.line;
    }
}

TEST_F(OptionSettings, TraceStoresModeAndCriterion) {
    // Row v gives the (mode, criterion) pair stored for "trace v"; going from 3 down to 0 makes
    // every step a change, so four drops, and a second "trace 0" adds none.
    const int32_t expected[4][2] = {{0, 0}, {1, 0}, {2, 3}, {2, 1}};
    for (int v : {3, 2, 1, 0}) {
        apply("trace " + std::to_string(v));
        EXPECT_EQ(options.traceMode, expected[v][0]) << v;
        EXPECT_EQ(options.traceCriterion, expected[v][1]) << v;
    }
    EXPECT_EQ(drops, 4);
    apply("trace 0");
    EXPECT_EQ(drops, 4);
}

TEST_F(OptionSettings, BooleanOptions) {
    // Any value whose first character is T or 1 counts as true, so "Tx" and "True" are accepted.
    for (const char* value : {"T", "1", "Tx", "True"}) {
        options.reuse = false;
        apply(std::string("reuse ") + value);
        EXPECT_TRUE(options.reuse) << value;
    }
    EXPECT_EQ(drops, 4);
    apply("reuse 1");
    EXPECT_EQ(drops, 4);
    // smcparametric and modest store their values without a drop: the count stays at 4.
    apply("smcparametric F");
    apply("modest 1");
    EXPECT_FALSE(options.smcParametric);
    EXPECT_TRUE(options.modest);
    EXPECT_EQ(drops, 4);
}

TEST_F(OptionSettings, FailureMessages) {
    struct Case {
        const char* line;
        const char* message;
    };
    // 99999999999 does not fit an int32 and is refused as a bad integer; a missing value, an empty
    // line or a bare name gives $syntax_error.
    const Case cases[] = {
        {"reuse yes", "Protocol violation: T, F, 0 or 1 expected"},
        {"modest maybe", "Protocol violation: T, F, 0 or 1 expected"},
        {"reduction 4", "Invalid reduction"},
        {"reduction -1", "Invalid reduction"},
        {"trace 4", "Invalid setting for trace option"},
        {"trace -1", "Invalid setting for trace option"},
        {"zoneFormat 2", "Invalid zone format"},
        {"representation -5", "Invalid representation"},
        {"representation 4", "Invalid representation"},
        {"order x", "Bad integer value"},
        {"hashsize 99999999999", "Bad integer value"},
        {"order", "$syntax_error"},
        {"order   ", "$syntax_error"},
        {"statistical", "$syntax_error"},
        {"", "$syntax_error"},
        {"unknownOption", "$syntax_error"},
    };
    for (const Case& c : cases) EXPECT_EQ(failure(c.line), c.message) << c.line;
}

// A refused representation leaves the option set and the model checker as they were.
TEST_F(OptionSettings, RefusedRepresentationChangesNothing) {
    options.representation = 2;
    // The value is checked before it is stored, so 2 is kept and nothing is dropped.
    EXPECT_EQ(failure("representation 7"), "Invalid representation");
    EXPECT_EQ(options.representation, 2);
    EXPECT_EQ(drops, 0);
}

TEST_F(OptionSettings, UnknownNamesAndTabsAreIgnored) {
    VerifierOptions before = options;
    apply("unknownOption 3");
    // The tab is not a separator, so "order\t2" is read as an unknown name; names are
    // case-sensitive, so "Order" is unknown too.
    apply("order\t2 1");  // the tab belongs to the name
    apply("Order 2");
    EXPECT_EQ(options.order, before.order);
    EXPECT_EQ(drops, 0);
}

TEST_F(OptionSettings, StatisticalStoresElevenNumbers) {
    // Bucket count and resolution are truncated: 10.9 becomes 10 and 300.7 becomes 300; the whole
    // line drops only once.
    apply("statistical 0.1 0.2 0.3 0.4 0.5 2 3 0.25 10.9 300.7 0.5");
    EXPECT_EQ(options.deltaMinus, 0.1);
    EXPECT_EQ(options.deltaPlus, 0.2);
    EXPECT_EQ(options.alpha, 0.3);
    EXPECT_EQ(options.beta, 0.4);
    EXPECT_EQ(options.epsilon, 0.5);
    EXPECT_EQ(options.u0, 2.0);
    EXPECT_EQ(options.u1, 3.0);
    EXPECT_EQ(options.bucketWidth, 0.25);
    EXPECT_EQ(options.bucketCount, 10);
    EXPECT_EQ(options.resolution, 300);
    EXPECT_EQ(options.dt, 0.5);
    EXPECT_EQ(drops, 1);
}

TEST_F(OptionSettings, StatisticalDtIsOptional) {
    // With ten numbers dt keeps 0.01; an eleventh of -1 or nan also leaves it at 0.01 rather than
    // failing.
    apply("statistical 0.1 0.2 0.3 0.4 0.5 2 3 0 0 256");
    EXPECT_EQ(options.dt, 0.01);
    EXPECT_EQ(options.resolution, 256);
    apply("statistical 0.1 0.2 0.3 0.4 0.5 2 3 0 0 20000 -1");
    EXPECT_EQ(options.dt, 0.01);
    apply("statistical 0.1 0.2 0.3 0.4 0.5 2 3 0 0 20000 nan");
    EXPECT_EQ(options.dt, 0.01);
}

TEST_F(OptionSettings, StatisticalFailureKeepsEarlierNumbersAndDrops) {
    // The numbers before the resolution are already stored and the drop has already happened when
    // 100 is refused; resolution stays at its start-up 4000.
    EXPECT_EQ(failure("statistical 0.1 0.2 0.3 0.4 0.5 2 3 0.5 7 100"), "Resolution should be between 256 and 20000");
    EXPECT_EQ(options.deltaMinus, 0.1);
    EXPECT_EQ(options.bucketWidth, 0.5);
    EXPECT_EQ(options.bucketCount, 7);
    EXPECT_EQ(options.resolution, 4000);
    EXPECT_EQ(drops, 1);
}

TEST_F(OptionSettings, StatisticalChecksEachPosition) {
    const std::string good[] = {"0.1", "0.2", "0.3", "0.4", "0.5", "2", "3", "0", "0", "256"};
    // One bad value for each position, such as 1 for deltaMinus, 1.5 for alpha, inf for u1 and
    // 20001 for resolution.
    const std::string bad[] = {"1", "0", "1.5", "-0.1", "nan", "0", "inf", "-1", "-1", "20001"};
    const char* const messages[] = {
        "Bad value for statistical parameter deltaMinus",
        "Bad value for statistical parameter deltaPlus",
        "Bad value for statistical parameter alpha",
        "Bad value for statistical parameter beta",
        "Bad value for statistical parameter epsilon",
        "Bad value for statistical parameter u0",
        "Bad value for statistical parameter u1",
        "Bad value for statistical parameter histogram bucket width",
        "Bad value for statistical parameter histogram bucket count",
        "Resolution should be between 256 and 20000",
    };
    for (int i = 0; i < 10; ++i) {
        // failing differs from a good line only at position i; missing stops before position i, so
        // an absent number gives the same message as a bad one, and for i = 0 the "x" stands in
        // for a number that does not parse.
        std::string failing = "statistical", missing = "statistical";
        for (int k = 0; k < 10; ++k) failing += " " + (k == i ? bad[k] : good[k]);
        for (int k = 0; k < i; ++k) missing += " " + good[k];
        if (i == 0) missing += " x";
        EXPECT_EQ(failure(failing), messages[i]) << failing;
        EXPECT_EQ(failure(missing), messages[i]) << missing;
    }
}

TEST_F(OptionSettings, BucketCountMustFitAnInteger) {
    // 1e30 cannot be stored as an integer count, so it is refused and bucketCount stays at its
    // start-up 0.
    EXPECT_EQ(failure("statistical 0.1 0.2 0.3 0.4 0.5 2 3 0 1e30 256"),
              "Bad value for statistical parameter histogram bucket count");
    EXPECT_EQ(options.bucketCount, 0);
}

}  // namespace
