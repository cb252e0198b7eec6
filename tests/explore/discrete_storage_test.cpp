// Discrete storages: handle forms, interning, masked and location vectors,
// table growth, and agreement of both kinds on random vectors.
#include "explore/discrete_storage.h"
#include "explore/compress_int_storage.h"
#include "explore/copy_int_storage.h"
#include "runtime/location_table.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using storage::Handle;

// Runs each case on both storage kinds: parameter 0 is the copy storage and 1 the compress
// storage, as the instantiation names them.
class DiscreteStorageTest : public ::testing::TestWithParam<int> {
protected:
    DiscreteStorageTest()
        : allocator_(new base::DataAllocator()),
          store_(storage::createDiscreteStorage(allocator_.get(), 0, GetParam())) {}

    // Defaults to hash 7. The hash is part of the key, so the same vector under another hash is
    // stored separately.
    Handle save(const std::vector<int32_t>& v, uint32_t hash = 7) {
        return store_->save(v.data(), uint32_t(v.size()), hash);
    }
    // Sizes the buffer by length(h) and checks that unpack reports writing exactly that many
    // elements.
    std::vector<int32_t> unpack(Handle h) {
        std::vector<int32_t> out(store_->length(h));
        EXPECT_EQ(store_->unpack(out.data(), h), out.size());
        return out;
    }

    base::ObjectRef<base::DataAllocator> allocator_;
    base::ObjectRef<storage::DiscreteStorage> store_;
};

// Reaches the table's entry and bucket counters for either kind.
storage::CopyIntStorage& table(storage::DiscreteStorage& s) { return static_cast<storage::CopyIntStorage&>(s); }

// Handle 0 stands for the empty vector. Unpacking it writes nothing, leaving 42 in place, and it
// equals only a zero-length vector.
TEST_P(DiscreteStorageTest, EmptyVectorIsHandleZero) {
    EXPECT_EQ(save({}), 0u);
    EXPECT_EQ(store_->length(0), 0u);
    int32_t out[1] = {42};
    EXPECT_EQ(store_->unpack(out, 0), 0u);
    EXPECT_EQ(out[0], 42);
    EXPECT_TRUE(store_->equals(nullptr, 0, 0));
    int32_t one = 0;
    EXPECT_FALSE(store_->equals(&one, 1, 0));
}

TEST_P(DiscreteStorageTest, VectorsRoundTripAndIntern) {
    // Sizes run from 1 to 3000 elements and values reach the int32 limits.
    const std::vector<std::vector<int32_t>> cases = {{5},
                                                     {0, 0, 0},
                                                     {-1, -1},
                                                     {1, 2, 3},
                                                     {0, -1, 0},
                                                     {-5, 7, 127, -128},
                                                     {1 << 25},
                                                     {-(1 << 25) - 1},
                                                     {INT32_MIN, INT32_MAX},
                                                     std::vector<int32_t>(24, 0),
                                                     std::vector<int32_t>(3000, 9),
                                                     std::vector<int32_t>(2047, -1)};
    for (const auto& v : cases) {
        uint32_t before = table(*store_).entryCount();
        Handle h = save(v);
        // added may be zero for vectors kept inside the handle. A second save must return the same
        // handle and add no entry.
        uint32_t added = table(*store_).entryCount() - before;
        EXPECT_EQ(save(v), h) << "size " << v.size();
        EXPECT_EQ(table(*store_).entryCount() - before, added);
        EXPECT_EQ(unpack(h), v);
        EXPECT_TRUE(store_->equals(v.data(), uint32_t(v.size()), h));
        std::vector<int32_t> other = v;
        // Flipping the low bit of the last element must break equality, and so must dropping that
        // element through a shorter length.
        other.back() ^= 1;
        EXPECT_FALSE(store_->equals(other.data(), uint32_t(other.size()), h));
        EXPECT_FALSE(store_->equals(v.data(), uint32_t(v.size()) - 1, h));
    }
}

TEST_P(DiscreteStorageTest, DifferentHashesMakeSeparateEntries) {
    std::vector<int32_t> v = {1000, 2000, 3000, 4000};
    Handle a = save(v, 0x10000);
    Handle b = save(v, 0x20000);
    EXPECT_NE(a, b);
    // Values this large are stored as entries in both kinds, so the two hashes give two entries.
    EXPECT_EQ(table(*store_).entryCount(), 2u);
    EXPECT_EQ(unpack(a), v);
    EXPECT_EQ(unpack(b), v);
}

TEST_P(DiscreteStorageTest, TableDoublesAtEntry65536AndHandlesStayValid) {
    auto& t = table(*store_);
    std::vector<Handle> handles;
    // Saves 65536 two-element vectors, each with a distinct k and a distinct hash derived from k.
    for (int32_t k = 0; k < 65536; ++k) {
        int32_t v[2] = {k, 1 << 20};
        // Just before the last save the table still has 65536 buckets; saving the 65536th entry
        // doubles it to 131072.
        if (k == 65535) {
            EXPECT_EQ(t.bucketCount(), 65536u);
        }
        handles.push_back(store_->save(v, 2, uint32_t(k) * 2654435761u));
    }
    EXPECT_EQ(t.entryCount(), 65536u);
    EXPECT_EQ(t.bucketCount(), 131072u);
    // Every 97th handle made before the growth must still match its vector and be returned again
    // on re-save, without adding an entry.
    for (int32_t k = 0; k < 65536; k += 97) {
        int32_t v[2] = {k, 1 << 20};
        EXPECT_TRUE(store_->equals(v, 2, handles[k]));
        EXPECT_EQ(store_->save(v, 2, uint32_t(k) * 2654435761u), handles[k]);
    }
    EXPECT_EQ(t.entryCount(), 65536u);
}

TEST_P(DiscreteStorageTest, MaskedVectors) {
    const std::vector<int32_t> v = {4, -3, 0, 99999, 17, 8};
    // Bits 0, 1, 3 and 5 are set, selecting 4, -3, 99999 and 8.
    const uint32_t mask[1] = {0b101011};
    Handle h = store_->saveMasked(v.data(), 6, mask, 1, 3);
    EXPECT_EQ(store_->length(h), 4u);
    std::vector<int32_t> out(6, 55);
    // Unselected positions 2 and 4 are overwritten with 0 rather than left at 55.
    EXPECT_EQ(store_->unpackMasked(out.data(), 6, h, mask), 4u);
    EXPECT_EQ(out, (std::vector<int32_t>{4, -3, 0, 99999, 0, 8}));
    EXPECT_TRUE(store_->equalsMasked(v.data(), 6, h, mask, 1));
    std::vector<int32_t> w = v;
    w[2] = 12345;  // not selected
    EXPECT_TRUE(store_->equalsMasked(w.data(), 6, h, mask, 1));
    w[3] = 1;
    EXPECT_FALSE(store_->equalsMasked(w.data(), 6, h, mask, 1));
    const uint32_t none[1] = {0};
    // A mask that selects nothing gives the empty handle 0.
    EXPECT_EQ(store_->saveMasked(v.data(), 6, none, 1, 3), 0u);
}

TEST_P(DiscreteStorageTest, LocationVectors) {
    LocationTable locations;
    // 300 locations are added so that indices up to 299 can be met.
    for (int k = 0; k < 300; ++k) locations.addLocation(0, k, "l", false, false, false);
    const std::vector<std::vector<int32_t>> cases = {
        {3, 4, 5},
        {5, 2},
        {0},
        {299},
        {1, 0, 1},
        {7, 7, 7, 7, 7},
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25},
        {250, 260, 299}};
    for (const auto& indices : cases) {
        std::vector<const Location*> refs;
        for (int32_t i : indices) refs.push_back(&locations.at(i));
        uint32_t n = uint32_t(refs.size());
        Handle h = store_->saveLocations(refs.data(), n, 11, locations);
        EXPECT_EQ(store_->saveLocations(refs.data(), n, 11, locations), h);
        std::vector<const Location*> out(n);
        EXPECT_EQ(store_->unpackLocations(out.data(), h, locations), n);
        EXPECT_EQ(out, refs);
        EXPECT_TRUE(store_->equalsLocations(refs.data(), n, locations, h));
        // Replacing the last location with a different one, index 1 if it was 0 and index 0
        // otherwise, must break equality.
        refs.back() = &locations.at(indices.back() == 0 ? 1 : 0);
        EXPECT_FALSE(store_->equalsLocations(refs.data(), n, locations, h));
    }
}

TEST_P(DiscreteStorageTest, ChainedRecordsFollowStoredElements) {
    // Each expectation pins one slot of out. Slot 3 can receive extra only through
    // records[2].next, so unpacking follows the chain link.
    storage::ChainRecord records[3] = {{0, nullptr}, {1, nullptr}, {2, nullptr}};
    storage::ChainRecord extra = {3, nullptr};
    records[2].next = &extra;
    storage::ChainRecord* out[4] = {};
    int32_t v[2] = {2, 0};
    store_->unpackChained(out, records, save({v[0], v[1]}));
    EXPECT_EQ(out[0], &records[0]);
    EXPECT_EQ(out[1], nullptr);
    EXPECT_EQ(out[2], &records[2]);
    EXPECT_EQ(out[3], &extra);
}

TEST_P(DiscreteStorageTest, ClearForgetsEntries) {
    Handle h = save({100000, 200000});
    ASSERT_EQ(table(*store_).entryCount(), 1u);
    // clear drops every entry, and re-saving the same vector then gives a different handle than
    // before.
    store_->clear();
    EXPECT_EQ(table(*store_).entryCount(), 0u);
    EXPECT_NE(save({100000, 200000}), h);
}

TEST_P(DiscreteStorageTest, RandomVectorsRoundTrip) {
    std::mt19937 rng(1234);
    std::vector<std::pair<std::vector<int32_t>, Handle>> saved;
    for (int round = 0; round < 3000; ++round) {
        // Lengths run from 0 to 39, and range is a power of two up to 2^30 with values in [-range,
        // range]. 2 * range + 1 is computed as unsigned, so 2^31 + 1 stays in range.
        std::vector<int32_t> v(rng() % 40);
        int range = 1 << (rng() % 31);
        for (auto& x : v) x = int32_t(rng() % (2 * uint32_t(range) + 1)) - range;
        // The hash depends only on the size and the first element, so equal vectors get equal
        // hashes and share one entry.
        Handle h = save(v, uint32_t(v.size()) * 31 + (v.empty() ? 0 : uint32_t(v[0])));
        saved.emplace_back(v, h);
    }
    // All checks run after all saves, so later saves, and any growth they cause, must not disturb
    // earlier handles.
    for (const auto& [v, h] : saved) {
        EXPECT_EQ(unpack(h), v);
        EXPECT_TRUE(store_->equals(v.data(), uint32_t(v.size()), h));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DiscreteStorageTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 1 ? "Compress" : "Copy"; });

// ---- CompressIntStorage handle forms ----------------------------------------

class CompressFormsTest : public ::testing::Test {
protected:
    CompressFormsTest()
        : allocator_(new base::DataAllocator()), store_(new storage::CompressIntStorage(allocator_.get(), 0)) {}
    // Every save in these cases uses hash 99.
    Handle save(const std::vector<int32_t>& v) { return store_->save(v.data(), uint32_t(v.size()), 99); }

    base::ObjectRef<base::DataAllocator> allocator_;
    base::ObjectRef<storage::CompressIntStorage> store_;
};

// These small vectors are encoded in the handle itself: each handle is pinned bit for bit, and no
// entry is made.
TEST_F(CompressFormsTest, InlineHandlesBitForBit) {
    struct Case {
        std::vector<int32_t> values;
        Handle handle;
    };
    const Case cases[] = {
        {{5}, 334},         {{0, 0, 0}, 13},    {{-1, -1}, 0x80000009u}, {std::vector<int32_t>(24, 0), 97},
        {{0, -1, 0}, 1074}, {{1, 2, 3}, 102586}};
    for (const Case& c : cases) {
        EXPECT_EQ(save(c.values), c.handle);
        std::vector<int32_t> out(c.values.size());
        EXPECT_EQ(store_->length(c.handle), c.values.size());
        store_->unpack(out.data(), c.handle);
        EXPECT_EQ(out, c.values);
    }
    EXPECT_EQ(store_->entryCount(), 0u);
}

// The consecutive locations 3, 4, 5 and the pair 5, 2 each fit in a handle with no entry, and each
// handle is pinned exactly.
TEST_F(CompressFormsTest, LocationHandlesBitForBit) {
    LocationTable locations;
    for (int k = 0; k < 6; ++k) locations.addLocation(0, k, "l", false, false, false);
    const Location* diff[3] = {&locations.at(3), &locations.at(4), &locations.at(5)};
    const Location* absolute[2] = {&locations.at(5), &locations.at(2)};
    EXPECT_EQ(store_->saveLocations(diff, 3, 1, locations), 5943u);
    EXPECT_EQ(store_->saveLocations(absolute, 2, 1, locations), 4778u);
    EXPECT_EQ(store_->entryCount(), 0u);
}

// The mask selects only element 0, which is 0. The unselected 7 is not stored, and unpacking
// writes 0 into all three slots.
TEST_F(CompressFormsTest, MaskedSingleElement) {
    const int32_t v[3] = {0, 0, 7};
    const uint32_t mask[1] = {1};
    Handle h = store_->saveMasked(v, 3, mask, 1, 5);
    EXPECT_EQ(h, 14u);
    int32_t out[3] = {9, 9, 9};
    EXPECT_EQ(store_->unpackMasked(out, 3, h, mask), 1u);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 0);
    EXPECT_TRUE(store_->equalsMasked(v, 3, h, mask, 1));
}

// Elements 0 and 2 are selected and both are 0. The handle still equals only a vector whose
// unselected elements are 0 too.
TEST_F(CompressFormsTest, ConstantMaskedFormNeedsTheWholeVectorConstant) {
    const int32_t zeros[4] = {0, 0, 0, 0};
    const uint32_t mask[1] = {0b0101};
    Handle h = store_->saveMasked(zeros, 4, mask, 1, 5);
    EXPECT_EQ(h, Handle(2 * 4 + 1));
    EXPECT_TRUE(store_->equalsMasked(zeros, 4, h, mask, 1));
    const int32_t other[4] = {0, 3, 0, 0};  // unselected element not 0
    EXPECT_FALSE(store_->equalsMasked(other, 4, h, mask, 1));
}

// An entry handle has its low two bits clear, and the low three bits of its first stored word hold
// a width code; each case pins the code its values get.
TEST_F(CompressFormsTest, EntryWidthCodes) {
    struct Case {
        std::vector<int32_t> values;
        uint32_t code;
    };
    std::vector<int32_t> twentyFour(24, 0);
    twentyFour[5] = 1;
    std::vector<int32_t> thirteen(13, 0);
    thirteen[0] = 1;
    const Case cases[] = {{twentyFour, 1},     {thirteen, 1}, {{1 << 25}, 5}, {{1, 2, 3, 4, 5, 6, 7}, 2},
                          {{100, 0, 0, 0}, 3}, {{1000, 2}, 4}};
    for (const Case& c : cases) {
        Handle h = save(c.values);
        ASSERT_EQ(h & 3, 0u);
        EXPECT_EQ(storage::wordsOf(h)[0] & 7, c.code);
    }
    std::vector<int32_t> mixed(23, 0);
    mixed[4] = -1;
    EXPECT_EQ(save(mixed) & 3, 2u);  // one packed word of 1-bit fields
}

// A single location whose index is too large for a handle is stored as an entry with code 5. One
// index lower, it stays inside the handle, with a pinned value.
TEST_F(CompressFormsTest, LargeSingleLocationBecomesEntry) {
    LocationTable locations;
    Location far(0x400000, 0, 0, "far", false, false);
    Location near(0x3fffff, 0, 0, "near", false, false);
    const Location* one[1] = {&far};
    Handle h = store_->saveLocations(one, 1, 1, locations);
    ASSERT_EQ(h & 3, 0u);
    EXPECT_EQ(storage::wordsOf(h)[0] & 7, 5u);
    EXPECT_TRUE(store_->equalsLocations(one, 1, locations, h));
    one[0] = &near;
    EXPECT_FALSE(store_->equalsLocations(one, 1, locations, h));
    EXPECT_EQ(store_->saveLocations(one, 1, 1, locations), Handle(0x3fffffu * 64 + 14));
}

// Kind 1 is named as the compress storage and any other kind as the copy storage. Levels 0 and 1
// map to kind 0, and level 2 maps to kind 1.
TEST(DiscreteStorageFactory, NamesAndLevels) {
    EXPECT_STREQ(storage::discreteStorageName(1), "Compress integers");
    EXPECT_STREQ(storage::discreteStorageName(0), "Copy integers");
    EXPECT_STREQ(storage::discreteStorageName(7), "Copy integers");
    EXPECT_EQ(storage::discreteStorageKindOfLevel(0), 0);
    EXPECT_EQ(storage::discreteStorageKindOfLevel(1), 0);
    EXPECT_EQ(storage::discreteStorageKindOfLevel(2), 1);
    base::ObjectRef<base::DataAllocator> a(new base::DataAllocator());
    // The new storage holds a reference on the allocator but has none on itself, so it is deleted
    // directly.
    int before = a->getReferenceCount();
    storage::DiscreteStorage* s = storage::createDiscreteStorage(a.get(), 0, 1);
    EXPECT_EQ(s->getReferenceCount(), 0);
    EXPECT_EQ(a->getReferenceCount(), before + 1);
    EXPECT_NE(dynamic_cast<storage::CompressIntStorage*>(s), nullptr);
    delete s;
}

}  // namespace
