// The zone search against integer-time references on closed models (integer
// constants, non-strict clock constraints only): there a discrete state
// (locations and variables) is reachable with real delays exactly when it is
// reachable with integer delays, so the discrete parts of the states the zone
// search stores must be exactly the discrete states the reference enumerates.
// An inclusion check or extrapolation that merged too much would lose states
// here (and could make A[] answer "satisfied" wrongly); one that is too coarse
// would add states. Both extrapolations are checked, and the verdicts of the
// model checker on E<> and A[] queries are checked against the reference's
// states.
#include "check/check_testing.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace check_testing;

// A query over discrete states with its meaning on the reference's keys.
struct DiscreteQuery {
    std::string condition;
    std::function<bool(const DiscreteKey&)> holds;
};

class CrossCheckTest : public CheckedModelTest {
protected:
    // Checks the zone search (both extrapolations, both stores) against the
    // reference states, then the verdicts of E<> and A[] of every query.
    // States with a committed location are explored but not kept, so the
    // search keeps at least one state per discrete state where kept holds.
    void compare(
        const std::string& document, const std::set<DiscreteKey>& reference, const std::vector<DiscreteQuery>& queries,
        const std::function<bool(const DiscreteKey&)>& kept = [](const DiscreteKey&) { return true; }) {
        const auto keptCount = static_cast<uint32_t>(std::count_if(reference.begin(), reference.end(), kept));
        ModelChecker& model = check(document);
        for (const bool lowerUpper : {true, false}) {
            for (const bool compact : {false, true}) {
                const ZoneSearchResult zone = zoneSearch(*model.system(), lowerUpper, compact);
                EXPECT_EQ(zone.discrete.size(), reference.size())
                    << "lowerUpper " << lowerUpper << " compact " << compact;
                EXPECT_TRUE(zone.discrete == reference) << "lowerUpper " << lowerUpper << " compact " << compact;
                EXPECT_GE(zone.stored, keptCount);
            }
        }
        for (const DiscreteQuery& q : queries) {
            const bool some = std::any_of(reference.begin(), reference.end(), q.holds);
            const bool all = std::all_of(reference.begin(), reference.end(), q.holds);
            EXPECT_EQ(verdict("E<> " + q.condition), some ? 'T' : 'F') << q.condition;
            EXPECT_EQ(verdict("A[] " + q.condition), all ? 'T' : 'F') << q.condition;
        }
    }
};

// Train i's location is key[i], the gate's key[n], list[0..n] follows, then len.
std::vector<DiscreteQuery> trainGateQueries(int n) {
    auto crossing = [n](const DiscreteKey& k) {
        return static_cast<int>(std::count(k.begin(), k.begin() + n, kCross));
    };
    std::vector<DiscreteQuery> queries = {
        {"!(" +
             [n] {
                 std::string text;
                 for (int i = 0; i < n; ++i) {
                     for (int j = i + 1; j < n; ++j) {
                         text += std::string(text.empty() ? "" : " || ") + "(Train" + std::to_string(i) +
                                 ".Cross && Train" + std::to_string(j) + ".Cross)";
                     }
                 }
                 return text;
             }() +
             ")",
         [crossing](const DiscreteKey& k) { return crossing(k) <= 1; }},
        {"Gate.len == " + std::to_string(n), [n](const DiscreteKey& k) { return k.back() == n; }},
        {"Gate.len <= " + std::to_string(n - 1), [n](const DiscreteKey& k) { return k.back() <= n - 1; }},
        {"Train0.Stop && Gate.Free", [n](const DiscreteKey& k) { return k[0] == kStop && k[n] == kFree; }},
        {"Train0.Cross && Gate.list[0] != 0", [n](const DiscreteKey& k) { return k[0] == kCross && k[n + 1] != 0; }},
        {"Gate.Free imply Gate.len == 0 || Train0.Stop || Train" + std::to_string(n - 1) + ".Stop || Gate.len > 1",
         [n](const DiscreteKey& k) {
             return k[n] != kFree || k.back() == 0 || k[0] == kStop || k[n - 1] == kStop || k.back() > 1;
         }},
        {"Train1.Start && Gate.len == 1", [n](const DiscreteKey& k) { return k[1] == kStart && k.back() == 1; }},
    };
    return queries;
}

TEST_F(CrossCheckTest, TrainGateDiscreteStatesAndVerdictsMatchTheReference) {
    for (int n = 2; n <= 5; ++n) {
        SCOPED_TRACE("trains " + std::to_string(n));
        compare(trainGate(n), trainGateDiscreteStates(n), trainGateQueries(n),
                [n](const DiscreteKey& k) { return k[n] != kC; });
    }
}

// The train-gate controller with n trains reaches few discrete states (2,141
// for five trains, 960 of them with the gate in its committed location), and
// the search with lower/upper extrapolation keeps exactly one zone for every
// one without a committed location (1,181 for five trains): the small count
// of the search is the model's, not a search that merges too much.
TEST_F(CrossCheckTest, TrainGateKeepsOneZonePerDiscreteStateOutsideTheCommittedLocation) {
    struct Case {
        int trains;
        size_t discrete, committed;
    };
    for (const Case c : {Case{2, 21, 6}, Case{3, 91, 36}, Case{4, 413, 180}, Case{5, 2141, 960}}) {
        SCOPED_TRACE("trains " + std::to_string(c.trains));
        const std::set<DiscreteKey> reference = trainGateDiscreteStates(c.trains);
        const auto committed = static_cast<size_t>(
            std::count_if(reference.begin(), reference.end(), [&](const DiscreteKey& k) { return k[c.trains] == kC; }));
        EXPECT_EQ(reference.size(), c.discrete);
        EXPECT_EQ(committed, c.committed);
        const ZoneSearchResult zone = zoneSearch(*check(trainGate(c.trains)).system(), true);
        EXPECT_EQ(zone.discrete, reference);
        EXPECT_EQ(zone.stored, c.discrete - c.committed);
    }
}

// The benchmark's five-train document is this controller: its search reaches
// the reference's discrete states and keeps the same 1,181 states.
TEST_F(CrossCheckTest, BenchTrainGateDocumentIsTheReferenceController) {
    std::ifstream file("../../bench/models/traingate5.xml");  // from the source folder of these tests
    ASSERT_TRUE(file) << "bench/models/traingate5.xml not found";
    const std::string doc((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::set<DiscreteKey> reference = trainGateDiscreteStates(5);
    const ZoneSearchResult zone = zoneSearch(*check(doc).system(), true);
    EXPECT_EQ(zone.discrete, reference);
    EXPECT_EQ(zone.stored, 1181u);
}

// Process i's location is key[i - 1] (0 A, 1 req, 2 wait, 3 cs), id is key[n].
std::vector<DiscreteQuery> fischerQueries(int n) {
    auto inCs = [n](const DiscreteKey& k) { return static_cast<int>(std::count(k.begin(), k.begin() + n, 3)); };
    return {
        {"not (" + twoInCriticalSection(n) + ")", [inCs](const DiscreteKey& k) { return inCs(k) <= 1; }},
        {"P1.cs and id != 1", [](const DiscreteKey& k) { return k[0] == 3 && k.back() != 1; }},
        {"P1.wait and P2.wait and id == 0",
         [](const DiscreteKey& k) { return k[0] == 2 && k[1] == 2 && k.back() == 0; }},
        {"id == 0 or not P1.A", [](const DiscreteKey& k) { return k.back() == 0 || k[0] != 0; }},
        {"P" + std::to_string(n) + ".req and id == " + std::to_string(n),
         [n](const DiscreteKey& k) { return k[n - 1] == 1 && k.back() == n; }},
    };
}

TEST_F(CrossCheckTest, ClosedFischerDiscreteStatesAndVerdictsMatchTheReference) {
    struct Case {
        int n, k, entry;
    };
    // entry > k keeps mutual exclusion; entry <= k breaks it.
    for (const Case c : {Case{2, 2, 3}, Case{3, 2, 3}, Case{4, 2, 3}, Case{5, 2, 3}, Case{2, 3, 1}, Case{3, 2, 2},
                         Case{4, 1, 0}, Case{5, 2, 1}}) {
        SCOPED_TRACE("n " + std::to_string(c.n) + " k " + std::to_string(c.k) + " entry " + std::to_string(c.entry));
        compare(fischer(c.n, c.k, false, c.entry), fischerDiscreteStates(c.n, c.k, c.entry), fischerQueries(c.n));
    }
}

}  // namespace
