// The id sets of run-time expressions against std::set as the reference:
// the same members in the same order after any mix of single inserts,
// range inserts, assignments, copies and moves; a set of one id lives in
// the set itself.
#include "runtime/id_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

// Compares size, emptiness, element order and the set's own equality with std::set. The ASSERT
// ends this check once the sizes differ, and the step number identifies the failing operation.
void expectSame(const IdSet& ids, const std::set<int32_t>& reference, int step) {
    ASSERT_EQ(ids.size(), reference.size()) << "step " << step;
    EXPECT_EQ(ids.empty(), reference.empty()) << "step " << step;
    EXPECT_TRUE(std::equal(ids.begin(), ids.end(), reference.begin(), reference.end())) << "step " << step;
    EXPECT_TRUE(ids == reference) << "step " << step;
}

TEST(IdSet, BehavesAsAnOrderedSet) {
    // A fixed seed makes every run replay the same 6000 operations.
    std::mt19937 random(43);
    for (int round = 0; round < 20; ++round) {
        // Narrow ranges repeat ids; wide ones, negative and large, do not.
        const int32_t span = round % 2 == 0 ? 40 : 2000000000;
        std::uniform_int_distribution<int32_t> value(-span / 2, span / 2);
        std::uniform_int_distribution<int> operation(0, 9);
        IdSet ids;
        std::set<int32_t> reference;
        for (int step = 0; step < 300; ++step) {
            switch (operation(random)) {
            case 0: {
                // Batch sizes run from 0 to 9, so empty range inserts occur too.
                std::vector<int32_t> batch(static_cast<size_t>(operation(random)));
                for (int32_t& v : batch) v = value(random);
                ids.insert(batch.begin(), batch.end());
                reference.insert(batch.begin(), batch.end());
                break;
            }
            case 1: {
                std::set<int32_t> other;
                for (int k = operation(random); k > 0; --k) other.insert(value(random));
                // Assigning from a std::set replaces the whole content.
                ids = other;
                reference = other;
                break;
            }
            case 2: {
                // Copies the set, then moves the copy back over the original, which must keep the
                // same members.
                IdSet copy(ids);
                ids = std::move(copy);
                break;
            }
            case 3: {
                IdSet other;
                other.insert(reference.begin(), reference.end());
                IdSet moved(std::move(other));
                // The moved-from set is expected to be empty.
                EXPECT_TRUE(other.empty());
                ids = moved;
                break;
            }
            case 4:
                // Clearing happens only one time in ten within this case, so the sets get room to
                // grow.
                if (operation(random) == 0) {
                    ids.clear();
                    reference.clear();
                }
                break;
            // Operations 5 to 9, half of all draws, insert a single id.
            default: {
                const int32_t v = value(random);
                ids.insert(v);
                reference.insert(v);
            }
            }
            expectSame(ids, reference, step);
            const int32_t probe = value(random);
            // Probing with a random id checks count for both present and absent ids.
            EXPECT_EQ(ids.count(probe), reference.count(probe));
        }
    }
}

TEST(IdSet, OneIdTakesNoHeap) {
    // The set is expected to take eight bytes, and a single id must be stored inside those bytes
    // rather than on the heap.
    static_assert(sizeof(IdSet) == 8);
    IdSet one;
    one.insert(-7);
    const auto* inside = reinterpret_cast<const char*>(&one);
    const auto* first = reinterpret_cast<const char*>(one.begin());
    EXPECT_TRUE(first >= inside && first < inside + sizeof one);
    EXPECT_EQ(*one.begin(), -7);

    IdSet self;
    self.insert(3);
    self.insert(1);
    const IdSet& alias = self;
    self = alias;  // assignment to itself keeps the set
    EXPECT_TRUE(self == (std::set<int32_t>{1, 3}));
    // Inserting the set's own range into itself must leave it unchanged.
    self.insert(self.begin(), self.end());
    EXPECT_TRUE(self == (std::set<int32_t>{1, 3}));
}

}  // namespace
