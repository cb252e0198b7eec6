/*
 * Checks the read side of stored zones: relation, inclusion, equality, analysed equality, hull and
 * the lower-bound test. A zone of dimension 6 is written in each of four layouts, and every
 * operation is compared against neighbouring zones. The one-word unconstrained form and the
 * dimension-one form are hand-built headers, tested without a writer. Headers with form code 2 or
 * 3 must end the process with a fixed colored message, and each entry point has its own wording.
 */
#include "dbm/encoded.h"
#include "dbm/min_graph.h"

#include "dbm/encoded_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace encoded_testing;
using dbm::Relation;

// Each stored-zone layout a storage may hold: {minimal, allow16}, plus the
// dimension at which the minimal writer picks a graph layout over a copy.
struct Layout {
    // Used as the name of the test instance, so a failure shows which layout broke.
    const char* name;
    bool minimal;
    bool allow16;
};

const Layout kLayouts[] = {
    {"copy32", false, false},
    {"copy16", false, true},
    {"minimal32", true, false},
    {"minimal16", true, true},
};

// Every test in this fixture runs once per entry of kLayouts.
class StoredZone : public ::testing::TestWithParam<Layout> {
protected:
    // The fixture zones are sparse at this dimension, so the minimal layouts write a graph form
    // rather than a copy; the StoredZoneLayouts test below checks that.
    static constexpr uint32_t n = 6;
    Written store(const Matrix& D) { return write(arena, D, n, GetParam().minimal, GetParam().allow16); }
    // The scratch is zeroed first so a test can tell afterwards whether the relation decoded the
    // stored zone into it. A decoded zone starts with le(0), which is 1, and an untouched scratch
    // stays all zeros.
    Relation relation(const Matrix& D, const Written& w) {
        scratch.assign(n * n, 0);
        return dbm::compareWithEncoded(D.data(), n, w.form, scratch.data());
    }
    // Without a scratch matrix the answer is only Subset or Different: equality and Superset are
    // not reported, as the tests below expect.
    Relation inclusion(const Matrix& D, const Written& w) {
        return dbm::compareWithEncoded(D.data(), n, w.form, nullptr);
    }

    RecordingArena arena;
    Matrix scratch;
    // x1 <= 5, 2 <= x2, x3 - x4 < 3: sparse enough for a graph layout at n = 6.
    const Matrix base = zone(n, {{1, 0, le(5)}, {0, 2, le(-2)}, {3, 4, lt(3)}});
    // Like base, but x1 <= 4, so it lies strictly inside base.
    const Matrix smaller = zone(n, {{1, 0, le(4)}, {0, 2, le(-2)}, {3, 4, lt(3)}});
    // Like base, but only 1 <= x2, so it strictly contains base.
    const Matrix larger = zone(n, {{1, 0, le(5)}, {0, 2, le(-1)}, {3, 4, lt(3)}});
    // Tighter than base on x1 and looser on x2, so neither zone contains the other.
    const Matrix other = zone(n, {{1, 0, le(4)}, {0, 2, le(-1)}, {3, 4, lt(3)}});
};

TEST_P(StoredZone, RelationOfItself) {
    Written w = store(base);
    EXPECT_EQ(relation(base, w), dbm::Equal);
    EXPECT_EQ(inclusion(base, w), dbm::Subset);
}

// With no scratch a superset falls to Different, since only inclusion in the stored zone is
// tested.
TEST_P(StoredZone, RelationOfStrictlySmallerAndLargerZones) {
    Written w = store(base);
    EXPECT_EQ(relation(smaller, w), dbm::Subset);
    EXPECT_EQ(inclusion(smaller, w), dbm::Subset);
    EXPECT_EQ(relation(larger, w), dbm::Superset);
    EXPECT_EQ(inclusion(larger, w), dbm::Different);
    EXPECT_EQ(relation(other, w), dbm::Different);
    EXPECT_EQ(inclusion(other, w), dbm::Different);
}

TEST_P(StoredZone, EqualityOnlyForTheSameZone) {
    Written w = store(base);
    EXPECT_TRUE(dbm::equalsEncoded(base.data(), n, w.form));
    for (const Matrix* D : {&smaller, &larger, &other}) EXPECT_FALSE(dbm::equalsEncoded(D->data(), n, w.form));
}

// The analysis of base is done once and then matched against several stored forms; only the form
// of base itself may match.
TEST_P(StoredZone, AnalysedEqualityOverAChainOfCandidates) {
    std::vector<uint32_t> bits(dbm::minGraphWords(n));
    uint32_t count = dbm::analyseMinimalGraph(base.data(), n, bits.data());
    for (const Matrix* D : {&smaller, &larger, &other}) {
        Written w = store(*D);
        EXPECT_FALSE(dbm::equalsEncodedAnalysed(base.data(), n, bits.data(), count, w.form));
    }
    Written w = store(base);
    EXPECT_TRUE(dbm::equalsEncodedAnalysed(base.data(), n, bits.data(), count, w.form));
}

// The constraint is the same as in base, but a dimension of 7 against a form of dimension 6 must
// never match or relate, with or without scratch.
TEST_P(StoredZone, DifferentDimensionsNeverMatch) {
    Written w = store(base);
    Matrix seven = zone(7, {{1, 0, le(5)}});
    Matrix scratch7(49);
    EXPECT_FALSE(dbm::equalsEncoded(seven.data(), 7, w.form));
    EXPECT_EQ(dbm::compareWithEncoded(seven.data(), 7, w.form, scratch7.data()), dbm::Different);
    EXPECT_EQ(dbm::compareWithEncoded(seven.data(), 7, w.form, nullptr), dbm::Different);
}

// Whether the relation decodes is left to the implementation. Either the scratch holds all of base
// or it was not written at all; a partly written scratch fails both branches.
TEST_P(StoredZone, ScratchHoldsTheStoredZoneOnlyWhenItWasDecoded) {
    Written w = store(base);
    relation(larger, w);
    if (scratch[0] == 1) EXPECT_EQ(scratch, base);
    else
        EXPECT_EQ(scratch, Matrix(n * n, 0));  // untouched
}

// The hull is checked against the plain matrix hull of the same two zones.
TEST_P(StoredZone, HullWithTheStoredZone) {
    Written w = store(base);
    Matrix expected = other;
    dbm::hullIntoMatrix(expected.data(), base.data(), n);
    Matrix D = other;
    Matrix scratch(n * n);
    dbm::hullWithEncoded(D.data(), n, w.form, scratch.data());
    EXPECT_EQ(D, expected);
}

// The test is false as soon as some clock is forced above zero: x1 >= 1, x5 > 0, or x3 > x2 >= 0.
// Upper bounds only, a zero-difference tie, or no constraints keep every lower bound at zero.
TEST_P(StoredZone, LowerBoundTest) {
    EXPECT_FALSE(dbm::encodedLowerBoundsAtMostZero(store(zone(n, {{0, 1, le(-1)}})).form));
    EXPECT_FALSE(dbm::encodedLowerBoundsAtMostZero(store(zone(n, {{0, 5, lt(0)}})).form));
    EXPECT_FALSE(dbm::encodedLowerBoundsAtMostZero(store(zone(n, {{2, 3, lt(0)}})).form));  // x3 > x2 >= 0
    EXPECT_TRUE(dbm::encodedLowerBoundsAtMostZero(store(zone(n, {{1, 0, le(4)}, {3, 0, lt(2)}})).form));
    EXPECT_TRUE(dbm::encodedLowerBoundsAtMostZero(store(zone(n, {{1, 2, le(0)}, {2, 1, le(0)}})).form));
    EXPECT_TRUE(dbm::encodedLowerBoundsAtMostZero(store(zone(n)).form));
}

// Names each instance after its layout, for example copy32.
INSTANTIATE_TEST_SUITE_P(Layouts, StoredZone, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

// Per the write tests, 0x70000 is the minimal, pair-list and 16-bit flags together. With 32-bit
// bounds the dense zone must take the bit-matrix form (0x40000) or the pair-list form (0x60000),
// so the graph layouts are reached either way.
TEST(StoredZoneLayouts, TheMinimalWritersPickGraphLayoutsForTheFixtureZone) {
    // Guards the fixture above: its zones must exercise the graph layouts.
    RecordingArena arena;
    Matrix D = zone(6, {{1, 0, le(5)}, {0, 2, le(-2)}, {3, 4, lt(3)}});
    EXPECT_EQ(write(arena, D, 6, true, true).form[0] & 0x70000u, 0x70000u);
    Matrix dense = zone(
        6, {{1, 0, le(5)}, {2, 0, le(3)}, {0, 3, le(-2)}, {3, 4, lt(3)}, {4, 5, le(1)}, {5, 1, le(2)}, {0, 5, le(-1)}});
    uint32_t form = write(arena, dense, 6, true, false).form[0] & 0x70000u;
    EXPECT_TRUE(form == 0x40000u || form == 0x60000u) << std::hex << form;
}

// ---------------------------------------------------------------- unconstrained one-word form

TEST(UnconstrainedForm, DecodesToTheUnconstrainedZone) {
    // The header holds the dimension plus the minimal and pair-list flags with a count of zero.
    // The output is prefilled with 77, so every entry must be overwritten to equal zone(n).
    for (uint32_t n : {2u, 3u, 9u}) {
        const uint32_t form = n | 0x60000u;
        Matrix out(n * n, 77);
        EXPECT_EQ(dbm::decodeEncoded(out.data(), &form), n);
        EXPECT_EQ(out, zone(n));
        EXPECT_EQ(dbm::encodedSizeInWords(&form), 1u);
        EXPECT_TRUE(dbm::encodedLowerBoundsAtMostZero(&form));
    }
}

TEST(UnconstrainedForm, EqualityOnlyForTheUnconstrainedZone) {
    // Any finite upper bound or any positive lower bound breaks equality with the unconstrained
    // form.
    const uint32_t form = 4 | 0x60000u;
    EXPECT_TRUE(dbm::equalsEncoded(zone(4).data(), 4, &form));
    EXPECT_FALSE(dbm::equalsEncoded(zone(4, {{2, 0, le(9)}}).data(), 4, &form));
    EXPECT_FALSE(dbm::equalsEncoded(zone(4, {{0, 2, le(-1)}}).data(), 4, &form));
}

// Every zone of the same dimension is a subset of the unconstrained zone. Equal is reported only
// for the unconstrained zone itself, and only when a scratch is given.
TEST(UnconstrainedForm, EveryZoneIsIncluded) {
    const uint32_t form = 4 | 0x60000u;
    Matrix scratch(16);
    Matrix D = zone(4, {{2, 0, le(9)}, {0, 3, lt(-1)}});
    EXPECT_EQ(dbm::compareWithEncoded(D.data(), 4, &form, scratch.data()), dbm::Subset);
    EXPECT_EQ(dbm::compareWithEncoded(D.data(), 4, &form, nullptr), dbm::Subset);
    EXPECT_EQ(dbm::compareWithEncoded(zone(4).data(), 4, &form, scratch.data()), dbm::Equal);
    EXPECT_EQ(dbm::compareWithEncoded(zone(4).data(), 4, &form, nullptr), dbm::Subset);
}

// A hull with the unconstrained zone loses every constraint of D.
TEST(UnconstrainedForm, HullIsTheUnconstrainedZone) {
    const uint32_t form = 4 | 0x60000u;
    Matrix scratch(16);
    Matrix D = zone(4, {{2, 0, le(9)}, {0, 3, lt(-1)}});
    dbm::hullWithEncoded(D.data(), 4, &form, scratch.data());
    EXPECT_EQ(D, zone(4));
}

// ---------------------------------------------------------------- dimension one

TEST(DimensionOneForm, IsTheSingleEntryZone) {
    // A header of 1 with no flags is the dimension-one form. It decodes to the single entry le(0),
    // which is 1, and matches nothing of another dimension.
    const uint32_t form = 1;
    Matrix out(1, 0);
    EXPECT_EQ(dbm::decodeEncoded(out.data(), &form), 1u);
    EXPECT_EQ(out[0], 1);
    Matrix D = zone(1);
    EXPECT_TRUE(dbm::equalsEncoded(D.data(), 1, &form));
    EXPECT_FALSE(dbm::equalsEncoded(zone(2).data(), 2, &form));
    Matrix scratch(1);
    EXPECT_EQ(dbm::compareWithEncoded(D.data(), 1, &form, scratch.data()), dbm::Equal);
    EXPECT_EQ(dbm::compareWithEncoded(D.data(), 1, &form, nullptr), dbm::Subset);
    EXPECT_EQ(dbm::compareWithEncoded(zone(2).data(), 2, &form, nullptr), dbm::Different);
    dbm::hullWithEncoded(D.data(), 1, &form, scratch.data());
    EXPECT_EQ(D, zone(1));
}

// ---------------------------------------------------------------- corrupt forms

// Form codes 2 and 3 are never written; meeting one ends the process.
class CorruptForm : public ::testing::TestWithParam<uint32_t> {
protected:
    // Builds an anchored regex for exactly one line: a red escape sequence, the fixed tag, one
    // token without spaces, the given text and a color reset.
    static std::string line(const char* text) {
        return std::string("^\x1b\\[1;31mORVELT [^ ]+") + text + "\x1b\\[0;0m\n$";
    }
    // The header is followed by seven words of 1, so any read past the header stays inside the
    // array.
    uint32_t form[8] = {GetParam(), 1, 1, 1, 1, 1, 1, 1};
    Matrix D = zone(3);
    Matrix scratch = Matrix(9);
};

TEST_P(CorruptForm, EqualityTestEndsTheProcess) {
    // One word of bits covers the nine entries of a 3 by 3 matrix.
    std::vector<uint32_t> bits(1);
    uint32_t count = dbm::analyseMinimalGraph(D.data(), 3, bits.data());
    EXPECT_EXIT(dbm::equalsEncoded(D.data(), 3, form), ::testing::ExitedWithCode(2),
                line(" fatal error: invalid encoded DBM to compare with"));
    EXPECT_EXIT(dbm::equalsEncodedAnalysed(D.data(), 3, bits.data(), count, form), ::testing::ExitedWithCode(2),
                line(" fatal error: invalid encoded DBM to compare with"));
}

TEST_P(CorruptForm, RelationTestEndsTheProcess) {
    EXPECT_EXIT(dbm::compareWithEncoded(D.data(), 3, form, scratch.data()), ::testing::ExitedWithCode(2),
                line(" fatal error: invalid encoded DBM to compute relation with"));
    EXPECT_EXIT(dbm::compareWithEncoded(D.data(), 3, form, nullptr), ::testing::ExitedWithCode(2),
                line(" fatal error: invalid encoded DBM to compute relation with"));
}

TEST_P(CorruptForm, LowerBoundTestEndsTheProcess) {
    EXPECT_EXIT(dbm::encodedLowerBoundsAtMostZero(form), ::testing::ExitedWithCode(2),
                line(" fatal error: invalid encoded DBM to test"));
}

TEST_P(CorruptForm, ReadingEndsTheProcess) {
    EXPECT_EXIT(dbm::decodeEncoded(scratch.data(), form), ::testing::ExitedWithCode(2),
                line(" fatal error: invalid encoded DBM to read"));
    EXPECT_EXIT(dbm::encodedSizeInWords(form), ::testing::ExitedWithCode(2),
                line(" fatal error: invalid encoded DBM to read"));
    EXPECT_EXIT(dbm::hullWithEncoded(D.data(), 3, form, scratch.data()), ::testing::ExitedWithCode(2),
                line(" fatal error: invalid encoded DBM to read"));
}

TEST_P(CorruptForm, IsCaughtWhateverTheDimension) {
    // The dimension in the low 16 bits becomes 5 while the form code is kept. The mismatch with
    // D's dimension 3 must not let the call return Different before the code is checked.
    form[0] = (form[0] & ~0xffffu) | 5;
    EXPECT_EXIT(dbm::equalsEncoded(D.data(), 3, form), ::testing::ExitedWithCode(2),
                line(" fatal error: invalid encoded DBM to compare with"));
}

// Form code 2 and code 3 with dimension 3, and code 2 with a value in the bits from 22 up, where
// the write tests place the constraint count.
INSTANTIATE_TEST_SUITE_P(Codes, CorruptForm, ::testing::Values(0x20003u, 0x30003u, 0x20003u | (5u << 22)),
                         [](const auto& info) { return "header_" + std::to_string(info.param); });

}  // namespace
