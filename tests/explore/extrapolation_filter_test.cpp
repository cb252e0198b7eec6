// Extrapolation filters and the active-clock reduction on hand-built models:
// which clocks are freed, the constants recorded per location, diagonal
// constraints, the drift zone and the lower/upper flag.
#include "search_testing.h"

#include "base/exceptions.h"
#include "explore/active_clock_reduction_filter.h"
#include "explore/extrapolation_filter.h"
#include "explore/local_extrapolation_filter.h"
#include "explore/lu_local_extrapolation_filter.h"
#include "runtime/runtime_errors.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// P: A (x <= 5) --x >= 2--> B, C alone (y <= 3, unreachable from A); clocks x, y.
struct ClockModel : FilterModel {
    explicit ClockModel(bool diagonal = false) {
        system->addClock("x", 0.0, false);
        system->addClock("y", 0.0, false);
        Process* p = addProcess("P", {"A", "B", "C"});
        at("P.A")->setInvariant(atMost(1, 5), "x <= 5");
        at("P.C")->setInvariant(atMost(2, 3), "y <= 3");
        Edge* e = internal(p, "A", "B", "go");
        e->setGuard(ExpressionRef(), diagonal ? clockGuard(1, 2, 3, true) : atLeast(1, 2), "guard");
        finish();
    }
    // A state in the location with x in [xlo, xhi] and y in [ylo, yhi] (hi < 0: unbounded).
    SymbolicState* in(const std::string& location, int32_t xlo, int32_t xhi, int32_t ylo, int32_t yhi) {
        SymbolicState* s = stateAt(*this, {"P." + location}, {}, intervalOf(3, xlo, xhi));
        if (ylo > 0) s->zone.restrictBound(0, 2, dbm::boundLe(-ylo));
        if (yhi >= 0) s->zone.restrictBound(2, 0, dbm::boundLe(yhi));
        return s;
    }
    int32_t index(const std::string& location) { return at("P." + location)->getIndex(); }
};

template <typename Filter>
std::unique_ptr<Filter> prepared(ClockModel& m, ExtrapolationInfo* query = nullptr) {
    std::unique_ptr<Filter> filter(Filter::create());
    pipeline::send<pipeline::keys::kSystem>(*filter, m.system.get());
    pipeline::send<pipeline::keys::kExpressionInfo>(*filter, query);
    return filter;
}

// The zone text of a state after it went through the filter.
template <typename Filter>
std::string through(ClockModel& m, Filter& filter, SymbolicState* s) {
    Recorder out(m);
    filter.connect(&out);
    Successor successor(s, kEmptyTransition);
    filter.put(&successor);
    return zoneText(*out.entries.at(0).state);
}

struct TauGuard {
    explicit TauGuard(int32_t clock) { SymbolicState::tauClockIndex = clock; }
    ~TauGuard() { SymbolicState::tauClockIndex = -1; }
};

TEST(ActiveClocks, ClocksNoCurrentLocationTestsAreFreed) {
    ClockModel m;
    auto filter = prepared<ActiveClockReductionFilter>(m);
    filter->initialise();
    EXPECT_TRUE(filter->isActive(m.index("A"), 1));
    EXPECT_FALSE(filter->isActive(m.index("A"), 2));
    EXPECT_FALSE(filter->isActive(m.index("B"), 1));
    EXPECT_TRUE(filter->isActive(m.index("C"), 2));
    EXPECT_EQ(through(m, *filter, m.in("A", 1, 3, 2, 4)), "x>=1, x<=3, x-y<=3");
    EXPECT_EQ(through(m, *filter, m.in("B", 1, 3, 2, 4)), "");
    EXPECT_EQ(through(m, *filter, m.in("C", 1, 3, 2, 4)), "y>=2, y<=4, y-x<=4");
    {
        TauGuard tau(2);  // the "#tau" clock is never freed
        EXPECT_EQ(through(m, *filter, m.in("B", 1, 3, 2, 4)), "y>=2, y<=4, y-x<=4");
    }
    // States that differ only in freed clocks coincide.
    Recorder out(m);
    filter->connect(&out);
    Successor one(m.in("B", 1, 3, 2, 4), kEmptyTransition);
    Successor two(m.in("B", 7, 9, 0, 1), kEmptyTransition);
    filter->put(&one);
    filter->put(&two);
    EXPECT_EQ(out.entries[0].state->relation(*out.entries[1].state), 3);
}

TEST(ActiveClocks, QueryBoundsMakeClocksActiveEverywhere) {
    ClockModel m;
    ExtrapolationInfo query;
    query.raiseUpperBound(2, 4);
    auto filter = prepared<ActiveClockReductionFilter>(m, &query);
    filter->initialise();
    EXPECT_TRUE(filter->isActive(m.index("B"), 2));
    EXPECT_EQ(through(m, *filter, m.in("B", 1, 3, 2, 4)), "y>=2, y<=4, y-x<=4");
}

TEST(GlobalExtrapolation, MaximalConstantsOfTheWholeModel) {
    ClockModel m;
    auto filter = prepared<ExtrapolationFilter>(m);
    filter->initialise();
    EXPECT_EQ(filter->getMaximalConstants(), (std::vector<int32_t>{0, 5, 3}));
    EXPECT_TRUE(filter->getDifferenceConstraints().empty());
    EXPECT_EQ(through(m, *filter, m.in("A", 7, 9, 0, -1)), "x>5");
    EXPECT_EQ(through(m, *filter, m.in("A", 1, 3, 0, -1)), "x>=1, x<=3, x-y<=3");
}

// Drift flag, whether time passed (the zone is unbounded), zones afterwards.
struct DriftCase {
    bool drift;
    bool delayed;
    uint32_t zones;
};
class DriftTest : public ::testing::TestWithParam<DriftCase> {};

TEST_P(DriftTest, DriftAddsOneZoneToAnUnboundedFederation) {
    ClockModel m;
    auto filter = prepared<ExtrapolationFilter>(m);
    const bool drift = GetParam().drift;
    pipeline::send<pipeline::keys::kBelmoDrift>(*filter, &drift);
    filter->initialise();
    Recorder out(m);
    filter->connect(&out);
    SymbolicState* s = m.in("C", 1, 2, 0, 3);
    if (GetParam().delayed) s->delay();
    Successor successor(s, kEmptyTransition);
    filter->put(&successor);
    EXPECT_EQ(out.entries.at(0).zone.size(), GetParam().zones);
}

INSTANTIATE_TEST_SUITE_P(Cases, DriftTest,
                         ::testing::Values(DriftCase{false, true, 1u}, DriftCase{true, true, 2u},
                                           DriftCase{true, false, 1u}, DriftCase{false, false, 1u}));

// A diagonal constraint in the model or in the query makes the local
// extrapolations refuse to start; the global one takes it.
class DiagonalTest : public ::testing::TestWithParam<bool> {};  // in the model, or in the query

TEST_P(DiagonalTest, LocalExtrapolationsRefuseDiagonalConstraints) {
    const bool inModel = GetParam();
    ClockModel m(inModel);
    ExtrapolationInfo query;
    if (!inModel) clockGuard(1, 2, 3, true)->accept(query);
    auto expectRefused = [&](pipeline::Connectable& filter) {
        try {
            filter.initialise();
            ADD_FAILURE() << "initialise accepted a diagonal constraint";
        } catch (const RuntimeException& e) {
            EXPECT_STREQ(e.what(), "$Local_extrapolation_is_used_with_diagonal_constraints");
        }
    };
    expectRefused(*prepared<LocalExtrapolationFilter>(m, &query));
    expectRefused(*prepared<LULocalExtrapolationFilter>(m, &query));
    auto global = prepared<ExtrapolationFilter>(m, &query);
    EXPECT_NO_THROW(global->initialise());
    ASSERT_EQ(global->getDifferenceConstraints().size(), 1u);
    EXPECT_EQ(global->getDifferenceConstraints()[0].i, 1u);
    EXPECT_EQ(global->getDifferenceConstraints()[0].j, 2u);
    // A zone across the constraint is split along it, not widened over it.
    Recorder out(m);
    global->connect(&out);
    Successor successor(m.in("A", 0, 5, 0, 5), kEmptyTransition);
    global->put(&successor);
    for (const dbm::zoneref_t& z : out.entries.at(0).zone) {
        const bool inside = z.at(1, 2) <= dbm::boundLt(3);
        const bool outside = z.at(2, 1) <= dbm::boundLe(-3);
        EXPECT_TRUE(inside || outside);
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, DiagonalTest, ::testing::Values(true, false));

TEST(LocalExtrapolation, ConstantsOfTheCurrentLocationsOnly) {
    ClockModel m;
    auto filter = prepared<LocalExtrapolationFilter>(m);
    filter->initialise();
    ASSERT_EQ(filter->boundsOf(m.index("A")).size(), 1u);
    EXPECT_EQ(filter->boundsOf(m.index("A"))[0].clock, 1);
    EXPECT_EQ(filter->boundsOf(m.index("A"))[0].constant, 5);
    EXPECT_TRUE(filter->boundsOf(m.index("B")).empty());
    // y is bounded only in C and x only in A: in each location the other
    // clock keeps the marker and loses its bounds.
    EXPECT_EQ(through(m, *filter, m.in("A", 7, 9, 1, 2)), "x>5");
    EXPECT_EQ(through(m, *filter, m.in("C", 1, 2, 1, 2)), "y>=1, y<=2, y-x<=2");
}

TEST(LowerUpperExtrapolation, SeparateConstantsUnlessTheFlagIsOff) {
    ClockModel m;
    for (bool lowerUpper : {true, false}) {
        for (int32_t tau : {-1, 1}) {
            TauGuard guard(tau);
            auto filter = prepared<LULocalExtrapolationFilter>(m);
            pipeline::send<pipeline::keys::kExtrapolateLU>(*filter, &lowerUpper);
            filter->initialise();
            const auto& bounds = filter->boundsOf(m.index("A"));
            ASSERT_EQ(bounds.size(), 1u);
            EXPECT_EQ(bounds[0].clock, 1);
            const bool separate = lowerUpper || tau == 1;
            EXPECT_EQ(bounds[0].lower, separate ? 2 : 5) << lowerUpper << " " << tau;
            EXPECT_EQ(bounds[0].upper, 5);
        }
    }
    auto filter = prepared<LULocalExtrapolationFilter>(m);
    filter->initialise();
    // An upper bound above the lower constant 2 goes; a lower bound up to the
    // upper constant 5 stays.
    EXPECT_EQ(through(m, *filter, m.in("A", 3, 4, 0, -1)), "x>=3");
    EXPECT_EQ(through(m, *filter, m.in("A", 1, 2, 0, -1)), "x>=1, x<=2, x-y<=2");
}

TEST(Extrapolation, FiltersNeedASystemBeforeInitialise) {
    EXPECT_THROW(std::unique_ptr<ExtrapolationFilter>(ExtrapolationFilter::create())->initialise(), Bug);
    EXPECT_THROW(std::unique_ptr<LocalExtrapolationFilter>(LocalExtrapolationFilter::create())->initialise(), Bug);
    EXPECT_THROW(std::unique_ptr<LULocalExtrapolationFilter>(LULocalExtrapolationFilter::create())->initialise(), Bug);
}

}  // namespace
