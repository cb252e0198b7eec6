// Federations stay valid when memory runs out in the middle of an
// operation: the count equals the list length, every zone is non-empty,
// closed and of the right dimension, no zone is released twice (the
// sanitizer build checks that), the zones of a shrinking operation lie within
// the federation as it was before, and the operands are unchanged.
//
// The global allocation functions of this test binary are replaced by ones
// that throw std::bad_alloc once a countdown armed by a test reaches zero;
// unarmed they behave as usual. Each round uses a fresh dimension, so that no
// recycled matrix block of that dimension exists and every block the
// operation needs is really allocated.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "fed_support.h"

namespace {

long gAllocationsBeforeFailure = -1;  // -1: never fail

}  // namespace

void* operator new(std::size_t size) {
    if (gAllocationsBeforeFailure >= 0 && gAllocationsBeforeFailure-- == 0) throw std::bad_alloc();
    if (void* p = std::malloc(size != 0 ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace fedtest;

namespace {

uint32_t gNextDimension = 200;

// Zones over clocks 1 and 2 of a fresh large dimension.
class FailureRound {
public:
    FailureRound() : n_(gNextDimension++) {}

    zoneref_t zone(std::initializer_list<DiffConstraint> cs) const {
        zoneref_t z(n_);
        z.resetToUnconstrained();
        for (const DiffConstraint& c : cs) z.restrictBound(c.i, c.j, c.bound);
        return z;
    }
    uint32_t n() const { return n_; }

private:
    uint32_t n_;
};

void expectValid(const fed_t& f) {
    uint32_t length = 0;
    for (const zoneref_t& z : f) {
        ++length;
        ASSERT_FALSE(z.isEmpty());
        ASSERT_EQ(z.getDimension(), f.getDimension());
        std::vector<EncodedBound> m = entries(z);
        ASSERT_TRUE(dbm::closeMatrix(m.data(), f.getDimension()));
        EXPECT_EQ(m, entries(z));
    }
    EXPECT_EQ(length, f.size());
}

// Runs op on a fresh copy of the federation made by make, failing the k-th
// allocation for k = 0, 1, ... until op runs through.
template <typename Make, typename Op>
void failEveryAllocation(Make make, Op op, bool shrinks = true) {
    for (long k = 0;; ++k) {
        SCOPED_TRACE(k);
        FailureRound round;
        fed_t f = make(round), g = make(round);
        const fed_t before = f;
        f.detach();
        const auto gZones = zonesOf(g);
        bool failed = false;
        gAllocationsBeforeFailure = k;
        try {
            op(f, g, round);
        } catch (const std::bad_alloc&) {
            failed = true;
        }
        gAllocationsBeforeFailure = -1;
        expectValid(f);
        if (shrinks) {
            EXPECT_TRUE(f.isIncludedIn(before));
        }
        EXPECT_EQ(zonesOf(g), gZones);
        if (!failed) break;
        ASSERT_LT(k, 200);
    }
}

fed_t overlappingZones(const FailureRound& r) {
    return fedOfList(r.n(), {r.zone({upLe(1, 6), upLe(2, 6)}), r.zone({loGe(1, 3), upLe(2, 9), le(1, 2, 2)}),
                             r.zone({loGe(2, 5), lt(2, 1, 3)})});
}

fed_t cuttingZones(const FailureRound& r) {
    return fedOfList(r.n(), {r.zone({loGe(1, 2), upLe(1, 4), loGe(2, 1), upLe(2, 5)}),
                             r.zone({loGe(1, 5), upLe(2, 3), le(2, 1, -1)})});
}

TEST(FedOutOfMemory, SubtractAll) {
    failEveryAllocation(overlappingZones,
                        [](fed_t& f, fed_t&, const FailureRound& r) { f.subtractAll(cuttingZones(r)); });
}

TEST(FedOutOfMemory, MeetWith) {
    failEveryAllocation(overlappingZones, [](fed_t& f, fed_t& g, const FailureRound& r) {
        fed_t cut = cuttingZones(r);
        cut.addAll(g);
        f.meetWith(cut);
    });
}

TEST(FedOutOfMemory, AbsorbAndMerge) {
    for (int mode = 0; mode <= 1; ++mode) {
        failEveryAllocation(
            [](const FailureRound& r) {
                return fedOfList(r.n(), {r.zone({upLe(1, 2), upLe(2, 2)}), r.zone({loGe(1, 2), upLe(1, 4), upLe(2, 2)}),
                                         r.zone({upLe(1, 4), loGe(2, 2), upLe(2, 3)}),
                                         r.zone({loGe(1, 1), upLe(1, 3), upLe(2, 3)})});
            },
            [mode](fed_t& f, fed_t&, const FailureRound&) { f.absorbAndMerge(0, mode); });
    }
}

TEST(FedOutOfMemory, ExtrapolateAlongConstraints) {
    failEveryAllocation(
        overlappingZones,
        [](fed_t& f, fed_t&, const FailureRound& r) {
            std::vector<int32_t> max(r.n(), dbm::kInactiveClock);
            max[0] = 0;
            max[1] = 4;
            max[2] = 4;
            const DiffConstraint c[] = {lt(1, 2, 1), le(2, 0, 4)};
            f.extrapolateAlongConstraints(c, c + 2, max.data());
        },
        false);  // extrapolation widens zones
}

}  // namespace
