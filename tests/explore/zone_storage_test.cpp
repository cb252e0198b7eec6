// Zone storages: interning and reference counts, reading back, relations with
// and without the decode cache, merging, hulls, and a randomized comparison
// with the zone library's own answers.
#include "explore/zone_storage.h"
#include "explore/dbm_storage.h"

#include "base/hash.h"
#include "dbm/fed_support.h"
#include "dbm/zone_testing.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace {

using dbm::zoneref_t;
using fedtest::entries;
using fedtest::loGe;
using fedtest::upLe;
using fedtest::zoneOf;
using storage::Handle;

// Hashes the whole matrix, n * n entries of 4 bytes each, with seed 0; for dimension 3 that is 36
// bytes.
uint32_t hashOf(const zoneref_t& z) {
    uint32_t n = z.getDimension();
    return base::hashBytes(z.matrix(), n * n * 4, 0);
}

// Each test runs once per storage kind, 0 to 3, with its own allocator and store.
class ZoneStorageTest : public ::testing::TestWithParam<int> {
protected:
    ZoneStorageTest()
        : allocator_(new base::DataAllocator()), store_(storage::createZoneStorage(allocator_.get(), 0, GetParam())) {}

    // The tests rely on every kind being a DBMStorage, which exposes entry counts, buckets and the
    // decode cache.
    storage::DBMStorage& dbmStore() { return static_cast<storage::DBMStorage&>(*store_); }
    Handle save(const zoneref_t& z) { return store_->save(z, hashOf(z)); }
    // The flag is passed by the address of a local bool under kExactRelationKey.
    void setExact(bool exact) { store_->setProperty(storage::kExactRelationKey, &exact); }
    // Saves other zones (kept, so that each takes a new entry) until h has
    // left the decode cache.
    void evict(Handle h) {
        while (dbmStore().cache().find(h) != nullptr) {
            // Bounds 1000, 1001, ... make each zone new, so each save adds an entry and pushes
            // older ones out of the cache.
            zoneref_t other = zoneOf(3, {upLe(1, 1000 + evictions_++), upLe(2, 7)});
            save(other);
        }
    }
    int evictions_ = 0;

    base::ObjectRef<base::DataAllocator> allocator_;
    base::ObjectRef<storage::ZoneStorage> store_;
};

TEST_P(ZoneStorageTest, DimensionOneIsHandleZero) {
    zoneref_t one(1);
    one.resetToUnconstrained();
    // A dimension-one zone is never stored: it maps to handle 0 and adds no entry.
    EXPECT_EQ(save(one), 0u);
    EXPECT_EQ(dbmStore().entryCount(), 0u);
    zoneref_t z = zoneOf(3, {upLe(1, 4)});
    // read resizes the target to the stored dimension and returns it, here 1.
    EXPECT_EQ(store_->read(z, 0), 1u);
    ASSERT_EQ(z.getDimension(), 1u);
    EXPECT_EQ(z.at(0, 0), dbm::kLeZero);
    EXPECT_EQ(store_->dimension(0), 1u);
    EXPECT_TRUE(store_->lowerBoundsAtMostZero(0));
    zoneref_t x = zoneOf(2, {upLe(1, 1)});
    // Codes as these tests use them: 3 equal, 1 the given zone includes the stored one, 2 it is
    // included in it, 0 otherwise; x against handle 0 gives 3.
    EXPECT_EQ(store_->relation(x, 0), 3);
    EXPECT_EQ(store_->relationOfHandles(0, 0), 3);
    setExact(false);
    // Without exact relations only code 2 survives, so equality also reads as 2.
    EXPECT_EQ(store_->relation(x, 0), 2);
    EXPECT_EQ(store_->relationOfHandles(0, 0), 2);
}

TEST_P(ZoneStorageTest, EqualZonesShareOneCountedEntry) {
    zoneref_t z = zoneOf(3, {upLe(1, 5), loGe(2, 2)});
    zoneref_t same = zoneOf(3, {loGe(2, 2), upLe(1, 5)});
    Handle h = save(z);
    EXPECT_EQ(save(same), h);
    EXPECT_EQ(dbmStore().entryCount(), 1u);
    // Saving an equal zone raises the count instead of adding an entry.
    EXPECT_EQ(storage::AbstractZoneStorage::referenceCount(h), 2u);
    EXPECT_EQ(store_->dimension(h), 3u);
    store_->release(h);
    EXPECT_EQ(dbmStore().entryCount(), 1u);
    // One release leaves the count at 1, with the entry and its cached decoding in place.
    EXPECT_NE(dbmStore().cache().find(h), nullptr);
    store_->release(h);
    EXPECT_EQ(dbmStore().entryCount(), 0u);
    // The last release removes both the entry and its cached decoding.
    EXPECT_EQ(dbmStore().cache().find(h), nullptr);
}

TEST_P(ZoneStorageTest, CountSticksAtFFFF) {
    zoneref_t z = zoneOf(2, {upLe(1, 3)});
    Handle h = 0;
    for (int k = 0; k < 0xffff; ++k) h = save(z);
    // After 0xffff saves the count is at its ceiling; one more save leaves it there.
    EXPECT_EQ(storage::AbstractZoneStorage::referenceCount(h), 0xffffu);
    save(z);
    EXPECT_EQ(storage::AbstractZoneStorage::referenceCount(h), 0xffffu);
    for (int k = 0; k < 0x10005; ++k) store_->release(h);
    // A saturated count is not lowered: 0x10005 releases still leave the entry, and it reads back
    // unchanged.
    EXPECT_EQ(dbmStore().entryCount(), 1u);
    zoneref_t back(1);
    store_->read(back, h);
    EXPECT_EQ(entries(back), entries(z));
}

TEST_P(ZoneStorageTest, ReadGivesAnEqualUnsharedZoneCachedOrNot) {
    zoneref_t z = zoneOf(4, {upLe(1, 5), loGe(2, 2), fedtest::le(3, 1, -1)});
    Handle h = save(z);
    zoneref_t target = z;  // shares z's block
    EXPECT_EQ(store_->read(target, h), 4u);
    EXPECT_EQ(entries(target), entries(z));
    // read writes into a block of its own rather than the one it shared with z, so z is untouched.
    EXPECT_EQ(target.block()->refCount, 1);
    evict(h);
    zoneref_t fresh(2);
    // After eviction read decodes the stored form and still returns dimension 4.
    EXPECT_EQ(store_->read(fresh, h), 4u);
    EXPECT_EQ(entries(fresh), entries(z));
    EXPECT_NE(dbmStore().cache().find(h), nullptr);  // decoding cached it
}

TEST_P(ZoneStorageTest, RelationOfIncludingZoneDependsOnExactFlag) {
    zoneref_t small = zoneOf(3, {upLe(1, 2), upLe(2, 2)});
    zoneref_t big = zoneOf(3, {upLe(1, 5), upLe(2, 5)});
    Handle hs = save(small);
    Handle hb = save(big);
    for (bool cached : {true, false}) {
        if (!cached) {
            evict(hs);
            evict(hb);
        }
        // big includes small, small is included in big, and small equals itself, with the same
        // answers cached or not.
        EXPECT_EQ(store_->relation(big, hs), 1) << cached;
        EXPECT_EQ(store_->relation(small, hb), 2) << cached;
        EXPECT_EQ(store_->relation(small, hs), 3) << cached;
    }
    setExact(false);
    for (bool cached : {true, false}) {
        if (!cached) {
            evict(hs);
            evict(hb);
        }
        // In inexact mode, big including small is not reported, and equality reads as 2.
        EXPECT_EQ(store_->relation(big, hs), 0) << cached;
        EXPECT_EQ(store_->relation(small, hb), 2) << cached;
        EXPECT_EQ(store_->relation(small, hs), 2) << cached;
    }
    EXPECT_FALSE(store_->isExactRelation());
}

TEST_P(ZoneStorageTest, RelationOfHandlesWithItselfAndOthers) {
    zoneref_t small = zoneOf(3, {upLe(1, 2), upLe(2, 2)});
    zoneref_t big = zoneOf(3, {upLe(1, 5), upLe(2, 5)});
    Handle hs = save(small), hb = save(big);
    EXPECT_EQ(store_->relationOfHandles(hs, hs), 3);
    EXPECT_EQ(store_->relationOfHandles(hb, hs), 1);
    evict(hs);
    // Mixed cache cases: the answer must not depend on which side has to be decoded.
    EXPECT_EQ(store_->relationOfHandles(hs, hb), 2);  // only b cached
    evict(hb);
    EXPECT_EQ(store_->relationOfHandles(hb, hs), 1);  // only a cached
    evict(hs);
    evict(hb);
    EXPECT_EQ(store_->relationOfHandles(hs, hb), 2);  // neither cached
    // hs against handle 0 gives 1, handle 0 against hs gives 2; inexact mode below turns the 1
    // into 0.
    EXPECT_EQ(store_->relationOfHandles(hs, 0), 1);
    EXPECT_EQ(store_->relationOfHandles(0, hs), 2);
    setExact(false);
    EXPECT_EQ(store_->relationOfHandles(hs, hs), 2);
    EXPECT_EQ(store_->relationOfHandles(hb, hs), 0);
    EXPECT_EQ(store_->relationOfHandles(hs, 0), 0);
}

TEST_P(ZoneStorageTest, MergeIfConvex) {
    struct Case {
        const char* name;
        zoneref_t zone, stored;
        bool merged;
        zoneref_t result;
    };
    // A merge happens only when the union is convex: adjacent intervals and stacked boxes merge, a
    // gap or an L shape does not; result is not read when merged is false.
    const Case cases[] = {
        {"adjacent intervals", zoneOf(2, {upLe(1, 1)}), zoneOf(2, {loGe(1, 1), upLe(1, 2)}), true,
         zoneOf(2, {upLe(1, 2)})},
        {"disjoint intervals", zoneOf(2, {upLe(1, 1)}), zoneOf(2, {loGe(1, 2), upLe(1, 3)}), false, zoneref_t(1)},
        {"L shape", zoneOf(3, {upLe(1, 2), upLe(2, 1)}), zoneOf(3, {upLe(1, 1), upLe(2, 2)}), false, zoneref_t(1)},
        {"stacked boxes", zoneOf(3, {upLe(1, 2), upLe(2, 1)}), zoneOf(3, {upLe(1, 2), loGe(2, 1), upLe(2, 3)}), true,
         zoneOf(3, {upLe(1, 2), upLe(2, 3)})},
    };
    for (const Case& c : cases) {
        Handle h = save(c.stored);
        for (bool cached : {true, false}) {
            if (!cached) evict(h);
            zoneref_t z = c.zone;
            EXPECT_EQ(store_->mergeIfConvex(z, h), c.merged) << c.name;
            // A failed merge leaves z as it was.
            EXPECT_EQ(entries(z), entries(c.merged ? c.result : c.zone)) << c.name;
        }
    }
    zoneref_t z = zoneOf(2, {upLe(1, 1)});
    // Handle 0 never merges.
    EXPECT_FALSE(store_->mergeIfConvex(z, 0));
}

TEST_P(ZoneStorageTest, HullWith) {
    zoneref_t a = zoneOf(3, {upLe(1, 1), upLe(2, 1)});
    zoneref_t b = zoneOf(3, {loGe(1, 3), upLe(1, 4), upLe(2, 2)});
    zoneref_t expected = a;
    // The zone library's own hull supplies the expected answer.
    expected.hullWith(b);
    Handle h = save(b);
    for (bool cached : {true, false}) {
        if (!cached) evict(h);
        zoneref_t z = a;
        store_->hullWith(z, h);
        EXPECT_EQ(entries(z), entries(expected));
        zoneref_t empty(3);
        // A fresh dimension-3 zone is empty, so its hull with b is b itself.
        store_->hullWith(empty, h);
        EXPECT_EQ(entries(empty), entries(b));
    }
    zoneref_t z = a;
    // A hull with handle 0 leaves z unchanged.
    store_->hullWith(z, 0);
    EXPECT_EQ(entries(z), entries(a));
}

TEST_P(ZoneStorageTest, LowerBoundsAtMostZero) {
    Handle low = save(zoneOf(3, {upLe(1, 3)}));
    Handle high = save(zoneOf(3, {loGe(2, 1)}));
    for (bool cached : {true, false}) {
        if (!cached) {
            evict(low);
            evict(high);
        }
        // With upper bounds only, every lower bound is at most zero; loGe(2, 1) sets a lower bound
        // of 1.
        EXPECT_TRUE(store_->lowerBoundsAtMostZero(low));
        EXPECT_FALSE(store_->lowerBoundsAtMostZero(high));
    }
}

TEST_P(ZoneStorageTest, ClearForgetsEntriesAndCache) {
    zoneref_t z = zoneOf(3, {upLe(1, 3)});
    Handle h = save(z);
    store_->clear();
    EXPECT_EQ(dbmStore().entryCount(), 0u);
    // clear drops cached decodings as well, so h is no longer found.
    EXPECT_EQ(dbmStore().cache().find(h), nullptr);
    Handle again = save(z);
    EXPECT_EQ(dbmStore().entryCount(), 1u);
    zoneref_t back(1);
    store_->read(back, again);
    EXPECT_EQ(entries(back), entries(z));
}

TEST_P(ZoneStorageTest, TableDoublesAndEntriesSurvive) {
    std::vector<std::pair<zoneref_t, Handle>> saved;
    for (int k = 0; k < 65536; ++k) {
        zoneref_t z = zoneOf(2, {upLe(1, k + 1)});
        saved.emplace_back(z, save(z));
    }
    // 65536 entries double the bucket table to 131072.
    EXPECT_EQ(dbmStore().bucketCount(), 131072u);
    for (size_t k = 0; k < saved.size(); k += 101) {
        EXPECT_EQ(save(saved[k].first), saved[k].second);
        store_->release(saved[k].second);
        // A save then two releases take the count from 1 to 2 to 0, removing the entry.
        store_->release(saved[k].second);
    }
    // k = 0, 101, ..., 65448 covers 649 zones, and (65536 + 100) / 101 = 649, so 64887 entries
    // stay.
    EXPECT_EQ(dbmStore().entryCount(), 65536u - (65536u + 100) / 101);
}

// Random zones of a few dimensions: every answer of the storage equals the
// zone library's answer on the original matrices; cache collisions included.
TEST_P(ZoneStorageTest, RandomZonesAgreeWithTheLibrary) {
    // The fixed seed keeps zones and queries the same on every run.
    std::mt19937 rng(4711);
    std::vector<zoneref_t> zones;
    std::vector<Handle> handles;
    for (int k = 0; k < 1500; ++k) {
        // Dimension 3, 4 or 5.
        uint32_t n = 3 + rng() % 3;
        dbmtest::Matrix m = dbmtest::randomZone(rng, n, 5, 6);
        zoneref_t z(n);
        z.assignMatrix(m.data(), n);
        zones.push_back(z);
        handles.push_back(save(z));
    }
    std::map<Handle, size_t> first;
    for (size_t k = 0; k < zones.size(); ++k) {
        auto [it, fresh] = first.emplace(handles[k], k);
        if (!fresh) {
            // A shared handle must mean equal matrices.
            EXPECT_EQ(entries(zones[it->second]), entries(zones[k]));
        }
    }
    // One entry per distinct handle.
    EXPECT_EQ(dbmStore().entryCount(), first.size());
    for (bool exact : {true, false}) {
        setExact(exact);
        for (int q = 0; q < 4000; ++q) {
            size_t i = rng() % zones.size(), j = rng() % zones.size();
            // Zones of different dimension relate as 0.
            int expected = zones[i].getDimension() == zones[j].getDimension() ? zones[i].relation(zones[j]) : 0;
            // Inexact mode keeps only bit 2, the included case.
            if (!exact) expected = (expected & 2) ? 2 : 0;
            ASSERT_EQ(store_->relation(zones[i], handles[j]), expected) << i << " " << j;
            ASSERT_EQ(store_->relationOfHandles(handles[i], handles[j]), expected) << i << " " << j;
            zoneref_t back(1);
            store_->read(back, handles[j]);
            ASSERT_EQ(entries(back), entries(zones[j]));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ZoneStorageTest, ::testing::Values(0, 1, 2, 3));

TEST(ZoneStorageFactory, NamesKindsAndLevels) {
    EXPECT_STREQ(storage::zoneStorageName(0), "DBM copy without diagonal");
    EXPECT_STREQ(storage::zoneStorageName(1), "DBM copy on int16 without diagonal");
    EXPECT_STREQ(storage::zoneStorageName(2), "DBM minimal graph reduction");
    EXPECT_STREQ(storage::zoneStorageName(3), "DBM minimal graph reduction on int16");
    // An unknown kind number gets kind 1's name.
    EXPECT_STREQ(storage::zoneStorageName(9), "DBM copy on int16 without diagonal");
    EXPECT_EQ(storage::zoneStorageKindOfLevel(0), 0);
    EXPECT_EQ(storage::zoneStorageKindOfLevel(1), 1);
    // Level 2 selects kind 3, not 2.
    EXPECT_EQ(storage::zoneStorageKindOfLevel(2), 3);
    base::ObjectRef<base::DataAllocator> a(new base::DataAllocator());
    storage::ZoneStorage* s = storage::createZoneStorage(a.get(), 0, 2);
    // A new storage starts at reference count 0, so the test deletes it directly rather than
    // through ObjectRef.
    EXPECT_EQ(s->getReferenceCount(), 0);
    delete s;
}

TEST(ZoneStorageProperty, UnknownKeysAndNullValuesAreIgnored) {
    base::ObjectRef<base::DataAllocator> a(new base::DataAllocator());
    base::ObjectRef<storage::ZoneStorage> s(storage::createZoneStorage(a.get(), 0, 1));
    bool no = false;
    std::string copy = "base:EXACT_RELATION";  // same text, other pointer
    // The key is matched by pointer, not text, so this call changes nothing.
    s->setProperty(copy.c_str(), &no);
    // A null value is ignored too; exact stays at its default, true.
    s->setProperty(storage::kExactRelationKey, nullptr);
    EXPECT_TRUE(s->isExactRelation());
    s->setProperty(storage::kExactRelationKey, &no);
    EXPECT_FALSE(s->isExactRelation());
}

}  // namespace
