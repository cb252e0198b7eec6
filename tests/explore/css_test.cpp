// The shared state store: entries, lists, matching, inclusion in both
// directions, removal of entries still held by an order, and growth.
#include "explore/css.h"

#include "css_testing.h"
#include "dbm/fed_support.h"
#include "explore/abstract_zone_storage.h"
#include "runtime/runtime_errors.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using dbm::fed_t;
using dbm::zoneref_t;
using fedtest::entries;
using fedtest::loGe;
using fedtest::upLe;
using fedtest::zoneOf;
using Node = CSS::node_t;

// Takes the dimension from the first zone, so the list must not be empty.
fed_t fedOf(std::initializer_list<zoneref_t> zones) {
    return fedtest::fedOfList(zones.begin()->getDimension(), std::vector<zoneref_t>(zones));
}

class CSSTest : public ::testing::TestWithParam<bool> {
protected:
    // The fixture's lists get ids 1 and 2, which ListsStartEmptyAndSlotZeroIsNoList checks.
    CSSTest() : css_(new CSS(2, 1, GetParam())) {
        passed_ = css_->newList();
        waiting_ = css_->newList();
        both_ = {passed_, waiting_};
    }
    ~CSSTest() override {
        for (Node* n : held_) CSS::releaseFromOrder(n);
    }

    // Stores every zone of s in list as waiting entries (as a passed/waiting
    // list does); returns the entries, which this fixture releases at the end.
    std::vector<Node*> store(TestState& s, int32_t list) {
        // All zones of s share one hash of its discrete part; each zone gets its own node.
        CSS::HashedState h = css_->hashState(s.refresh());
        std::vector<Node*> made;
        for (const zoneref_t& z : s.federation) {
            Node* n = CSS::allocateNode(kListPart);
            css_->insertNode(h, z, list, n);
            made.push_back(n);
            // Kept so the destructor can release each node, even after the store has dropped it.
            held_.push_back(n);
        }
        return made;
    }
    bool covered(TestState& s, const CSS::ListSet& eliminate, const CSS::ListSet& relate) {
        // Entries in the eliminate lists that the state covers are removed; entries in the relate
        // lists may cover it. Covered zones leave s.federation.
        return css_->checkInclusion(css_->hashState(s.refresh()), s.federation, eliminate, relate);
    }
    std::vector<Node*> matches(TestState& s, const CSS::ListSet& lists) {
        std::vector<Node*> found;
        for (CSS::MatchCursor c = css_->findMatch(css_->hashState(s.refresh()), lists); c.entry; css_->nextMatch(c))
            found.push_back(c.entry);
        return found;
    }
    // Reference count of a stored zone handle; entries with equal zones share one handle (see
    // EntryCoveredWhileExploredIsNotRemovedTwice).
    uint32_t zoneRefs(storage::Handle h) { return storage::AbstractZoneStorage::referenceCount(h); }

    base::ObjectRef<CSS> css_;
    int32_t passed_ = 0, waiting_ = 0;
    CSS::ListSet both_;
    std::vector<Node*> held_;
};

TEST_P(CSSTest, ListsStartEmptyAndSlotZeroIsNoList) {
    EXPECT_EQ(passed_, 1);
    EXPECT_EQ(waiting_, 2);
    // Slot 0 stands for no list, and its count reads -1.
    EXPECT_EQ(css_->listCount(0), -1);
    EXPECT_EQ(css_->listCount(passed_), 0);
    EXPECT_EQ(css_->newList(), 3);
}

TEST_P(CSSTest, TwoUncoveredZonesMakeTwoEntriesSharingTheDiscretePart) {
    TestState s({1, 2}, {5, 6}, {9}, fedOf({zoneOf(3, {upLe(1, 1)}), zoneOf(3, {upLe(2, 1)})}));
    // Neither zone is covered, so both stay in the federation and each becomes an entry.
    EXPECT_FALSE(covered(s, both_, both_));
    EXPECT_EQ(s.federation.size(), 2u);
    std::vector<Node*> made = store(s, waiting_);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(css_->listCount(waiting_), 2);
    EXPECT_EQ(made[0]->locations, made[1]->locations);
    EXPECT_EQ(made[0]->variables, made[1]->variables);
    EXPECT_NE(made[0]->zone, made[1]->zone);
    EXPECT_TRUE(made[0]->isWaiting());
    EXPECT_EQ(matches(s, both_).size(), 2u);
}

TEST_P(CSSTest, EqualZoneAndKeyIsRemovedFromTheNewFederation) {
    TestState stored({0}, {1, 1}, {0}, fedOf({zoneOf(2, {upLe(1, 4)})}), 3);
    Node* e = store(stored, waiting_)[0];
    TestState fresh({0}, {1, 1}, {0}, fedOf({zoneOf(2, {upLe(1, 4)}), zoneOf(2, {loGe(1, 9)})}), 3);
    // Here 0 means the federation was not emptied and the entry not covered. The zone equal to the
    // entry's with the same key is still dropped from the federation, leaving only x >= 9.
    EXPECT_EQ(css_->relateAndEliminate(fresh.federation, 3, e), 0);
    ASSERT_EQ(fresh.federation.size(), 1u);
    EXPECT_EQ(entries(fresh.federation.firstZone()), entries(zoneOf(2, {loGe(1, 9)})));
    TestState single({0}, {1, 1}, {0}, fedOf({zoneOf(2, {upLe(1, 4)})}), 3);
    // Once the only zone is dropped the result is 2: the whole federation is covered.
    EXPECT_EQ(css_->relateAndEliminate(single.federation, 3, e), 2);
    EXPECT_TRUE(single.federation.isEmpty());
    TestState smallerKey({0}, {1, 1}, {0}, fedOf({zoneOf(2, {upLe(1, 4)})}), 2);
    // With a smaller key the equal zone covers the entry instead (result 1) and stays in the
    // federation.
    EXPECT_EQ(css_->relateAndEliminate(smallerKey.federation, 2, e), 1);
    EXPECT_EQ(smallerKey.federation.size(), 1u);
}

TEST_P(CSSTest, RelationsWithKeys) {
    struct Case {
        const char* name;
        zoneref_t zone;
        int32_t key;
        int result;
        uint32_t zonesLeft;
    };
    // The stored entry: x <= 4 with key 5.
    const Case cases[] = {
        {"includes, larger key", zoneOf(2, {upLe(1, 8)}), 6, 0, 1},
        {"includes, equal key", zoneOf(2, {upLe(1, 8)}), 5, 1, 1},
        {"included, smaller key", zoneOf(2, {upLe(1, 2)}), 4, 0, 1},
        {"included, equal key", zoneOf(2, {upLe(1, 2)}), 5, 2, 0},
        {"different", zoneOf(2, {loGe(1, 5)}), 5, 0, 1},
    };
    TestState stored({0}, {1, 1}, {0}, fedOf({zoneOf(2, {upLe(1, 4)})}), 5);
    Node* e = store(stored, waiting_)[0];
    for (const Case& c : cases) {
        fed_t f = fedOf({c.zone});
        EXPECT_EQ(css_->relateAndEliminate(f, c.key, e), c.result) << c.name;
        // A zone leaves the federation only when the entry covers it.
        EXPECT_EQ(f.size(), c.zonesLeft) << c.name;
    }
}

TEST_P(CSSTest, CoveredEntriesOfTheEliminateSetAreRemoved) {
    TestState a({0, 1}, {2, 3}, {0}, fedOf({zoneOf(3, {upLe(1, 1), upLe(2, 1)})}));
    TestState b({0, 1}, {2, 3}, {0}, fedOf({zoneOf(3, {upLe(1, 2), upLe(2, 1)})}));
    Node* inPassed = store(a, passed_)[0];
    Node* inWaiting = store(b, waiting_)[0];
    // big includes both stored zones, but only the waiting list is in the eliminate set.
    TestState big({0, 1}, {2, 3}, {0}, fedOf({zoneOf(3, {upLe(1, 5), upLe(2, 5)})}));
    EXPECT_FALSE(covered(big, {waiting_}, both_));
    EXPECT_EQ(big.federation.size(), 1u);
    // The removed entry leaves the count and entryCount while its node lives on.
    EXPECT_EQ(css_->listCount(waiting_), 0);
    EXPECT_EQ(inWaiting->listId(), 0u);  // waiting: kept for its order
    EXPECT_EQ(css_->listCount(passed_), 1);
    EXPECT_EQ(inPassed->listId(), uint32_t(passed_));
    EXPECT_EQ(css_->entryCount(), 1u);
    // A passed list's check never removes (empty eliminate set).
    EXPECT_FALSE(covered(big, {}, both_));
    EXPECT_EQ(css_->listCount(passed_), 1);
}

TEST_P(CSSTest, CoveredStateLeavesTheStoreUnchanged) {
    TestState a({4}, {1, 0}, {7}, fedOf({zoneOf(2, {upLe(1, 9)})}));
    store(a, waiting_);
    TestState small({4}, {1, 0}, {7}, fedOf({zoneOf(2, {upLe(1, 3)})}));
    // Same discrete part and default key, inside the stored zone, so it is covered and the store
    // is unchanged.
    EXPECT_TRUE(covered(small, both_, both_));
    EXPECT_TRUE(small.federation.isEmpty());
    EXPECT_EQ(css_->listCount(waiting_), 1);
    TestState otherDiscrete({4}, {1, 1}, {7}, fedOf({zoneOf(2, {upLe(1, 3)})}));
    // One differing variable makes another discrete part, which nothing covers.
    EXPECT_FALSE(covered(otherDiscrete, both_, both_));
    TestState otherLists({4}, {1, 0}, {7}, fedOf({zoneOf(2, {upLe(1, 3)})}));
    // The covering entry is in the waiting list, which this check does not relate to.
    EXPECT_FALSE(covered(otherLists, {passed_}, {passed_}));
}

TEST_P(CSSTest, MetaVariablesAreNotPartOfTheIdentity) {
    TestState a({1}, {2, 2}, {100}, fedOf({zoneOf(2, {upLe(1, 9)})}));
    store(a, waiting_);
    TestState b({1}, {2, 2}, {-7}, fedOf({zoneOf(2, {upLe(1, 3)})}));
    // b differs only in meta, so the stored entry covers it and no new entry is made.
    EXPECT_TRUE(covered(b, both_, both_));
    EXPECT_EQ(css_->entryCount(), 1u);
}

TEST_P(CSSTest, FindMatchWithEmptySetSeesEveryList) {
    TestState a({1}, {2, 2}, {0}, fedOf({zoneOf(2, {upLe(1, 1)})}));
    TestState b({1}, {2, 2}, {0}, fedOf({zoneOf(2, {loGe(1, 5)})}));
    store(a, passed_);
    store(b, waiting_);
    int32_t third = css_->newList();
    TestState c({1}, {2, 2}, {0}, fedOf({zoneOf(2, {loGe(1, 2), upLe(1, 3)})}));
    store(c, third);
    // The three zones differ, yet all match: matching looks only at the discrete part, and the
    // empty set means every list.
    EXPECT_EQ(matches(a, {}).size(), 3u);
    EXPECT_EQ(matches(a, both_).size(), 2u);
    EXPECT_EQ(matches(a, {third}).size(), 1u);
    size_t seen = 0;
    CSS::ListSet lists = {third, passed_};
    // Walks only the two named lists, one entry in each.
    for (CSS::ListCursor c2 = css_->firstInLists(lists); c2.entry; css_->nextInLists(c2)) ++seen;
    EXPECT_EQ(seen, 2u);
}

TEST_P(CSSTest, EntriesMoveBetweenListsWithoutCopying) {
    TestState a({1}, {2, 2}, {0}, fedOf({zoneOf(2, {upLe(1, 1)})}));
    TestState b({1}, {3, 2}, {0}, fedOf({zoneOf(2, {upLe(1, 1)})}));
    Node* na = store(a, waiting_)[0];
    Node* nb = store(b, waiting_)[0];
    // The node itself moves: it keeps its pointer and its waiting flag.
    css_->moveNode(na, passed_);
    EXPECT_EQ(na->listId(), uint32_t(passed_));
    EXPECT_TRUE(na->isWaiting());
    EXPECT_EQ(css_->listCount(passed_), 1);
    EXPECT_EQ(css_->listCount(waiting_), 1);
    EXPECT_EQ(matches(a, {passed_}), std::vector<Node*>{na});
    // Unlike findMatch, an empty source set moves nothing here.
    css_->moveLists({}, passed_);
    EXPECT_EQ(css_->listCount(waiting_), 1);
    css_->moveLists({waiting_}, passed_);
    EXPECT_EQ(nb->listId(), uint32_t(passed_));
    EXPECT_EQ(css_->listCount(passed_), 2);
    // Moving to list 0 takes the entries out of the store altogether.
    css_->moveLists(both_, 0);
    EXPECT_EQ(css_->listCount(passed_), 0);
    EXPECT_EQ(css_->entryCount(), 0u);
    EXPECT_EQ(na->listId(), 0u);
}

TEST_P(CSSTest, RemovingAWaitingEntryKeepsItsBlock) {
    TestState a({1}, {2, 2}, {0}, fedOf({zoneOf(2, {upLe(1, 1)})}));
    Node* n = store(a, waiting_)[0];
    css_->removeNode(n);
    EXPECT_EQ(css_->listCount(waiting_), 0);
    EXPECT_EQ(n->listId(), 0u);
    // The block of a waiting entry is kept after removal, since an order still holds it.
    EXPECT_TRUE(n->isWaiting());
    css_->removeNode(n);  // already out: nothing
    EXPECT_EQ(css_->listCount(waiting_), 0);
    EXPECT_EQ(css_->listCount(0), -1);
    // An entry that no order holds is freed at once (the sanitizer build
    // checks that nothing is left).
    TestState b({1}, {2, 3}, {0}, fedOf({zoneOf(2, {upLe(1, 1)})}));
    CSS::HashedState h = css_->hashState(b.refresh());
    Node* m = CSS::allocateNode(kListPart);
    // m is not added to held_: once it is no longer waiting and is moved to 0, the store frees it
    // itself.
    css_->insertNode(h, b.federation.firstZone(), passed_, m);
    m->clearWaiting();
    css_->moveNode(m, 0);
    EXPECT_EQ(css_->listCount(passed_), 0);
}

TEST_P(CSSTest, ReadStateRestoresTheStoredState) {
    // Negative and large variable values must both come back unchanged.
    TestState a({3, 1}, {-4, 70000}, {12}, fedOf({zoneOf(3, {upLe(1, 1), loGe(2, 2)})}));
    Node* n = store(a, waiting_)[0];
    // Holds meta 5 so the first read shows the stored 12 replacing it.
    TestState out({0, 0}, {0, 0}, {5}, fed_t(3));
    css_->readState(n->listPart(), *out.refresh());
    EXPECT_EQ(out.locations, a.locations);
    EXPECT_EQ(out.variables, a.variables);
    EXPECT_EQ(out.meta, a.meta);
    ASSERT_EQ(out.federation.size(), 1u);
    EXPECT_EQ(entries(out.federation.firstZone()), entries(a.federation.firstZone()));
    css_->dropMeta(n->listPart());
    EXPECT_EQ(n->meta, 0u);
    out.meta = {5};
    // After dropMeta the entry has no meta, and readState leaves the caller's value as it is.
    css_->readState(n->listPart(), *out.refresh());
    EXPECT_EQ(out.meta, std::vector<int32_t>{5});
}

TEST_P(CSSTest, HullWithNode) {
    TestState a({0}, {0, 0}, {0}, fedOf({zoneOf(2, {loGe(1, 5), upLe(1, 6)})}));
    Node* n = store(a, waiting_)[0];
    // The hull of x <= 1, 2 <= x <= 3 and the stored 5 <= x <= 6 is x <= 6; the lower bound 0
    // comes from x <= 1.
    fed_t f = fedOf({zoneOf(2, {upLe(1, 1)}), zoneOf(2, {loGe(1, 2), upLe(1, 3)})});
    css_->hullWithNode(f, n->listPart());
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(entries(f.firstZone()), entries(zoneOf(2, {upLe(1, 6)})));
    fed_t empty(2);
    // The hull of an empty federation with the entry is the entry's own zone.
    css_->hullWithNode(empty, n->listPart());
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(entries(empty.firstZone()), entries(a.federation.firstZone()));
}

// The explored entry is covered by one of its own successors and removed
// while its list still holds it; the list's release path then meets an entry
// that is out of the store and must only free its block.
TEST_P(CSSTest, EntryCoveredWhileExploredIsNotRemovedTwice) {
    for (bool drop : {false, true}) {
        TestState explored({0}, {1, 1}, {3}, fedOf({zoneOf(2, {upLe(1, 2)})}));
        // Another discrete part, so the successor cannot cover it, but it shares the zone handle
        // of the explored entry.
        TestState sameZone({9}, {9, 9}, {0}, fedOf({zoneOf(2, {upLe(1, 2)})}));
        Node* e = store(explored, waiting_)[0];
        Node* other = store(sameZone, passed_)[0];
        ASSERT_EQ(e->zone, other->zone);
        ASSERT_EQ(zoneRefs(e->zone), 2u);
        storage::Handle zone = e->zone;
        TestState successor({0}, {1, 1}, {3}, fedOf({zoneOf(2, {upLe(1, 7)})}));
        // x <= 7 with the same key covers the explored x <= 2, which leaves the store at once and
        // gives up its zone reference.
        EXPECT_FALSE(covered(successor, both_, both_));
        EXPECT_EQ(e->listId(), 0u);
        EXPECT_EQ(zoneRefs(zone), 1u);
        // The list's release of its current entry.
        if (drop) {
            // Both ways of releasing must leave the entry out and the zone count at 1; the passed
            // count of 1 is other's entry.
            css_->moveNode(e, 0);
        } else {
            css_->dropMeta(e->listPart());
            css_->moveNode(e, passed_);
        }
        EXPECT_EQ(css_->listCount(0), -1);
        EXPECT_EQ(css_->listCount(passed_), 1);
        EXPECT_EQ(css_->listCount(waiting_), 0);
        EXPECT_EQ(zoneRefs(zone), 1u);
        EXPECT_EQ(e->listId(), 0u);
        // Clears the store for the next round.
        css_->moveLists(both_, 0);
    }
}

TEST_P(CSSTest, TableGrowsAtThe8193rdEntry) {
    TestState s({0}, {0, 0}, {0}, fedOf({zoneOf(2, {upLe(1, 1)})}));
    // Each k gives another discrete part ({k, k / 7}), so every state becomes its own entry.
    for (int32_t k = 0; k < 8193; ++k) {
        s.variables = {k, k / 7};
        if (k == 8192) {
            // The table still has 4096 buckets after 8192 entries; the next insert doubles it.
            EXPECT_EQ(css_->bucketCount(), 4096u);
        }
        store(s, waiting_);
    }
    EXPECT_EQ(css_->bucketCount(), 8192u);
    EXPECT_EQ(css_->entryCount(), 8193u);
    s.variables = {77, 11};
    // After the growth the entry stored at k = 77 ({77, 11}) is still found, once.
    EXPECT_EQ(matches(s, both_).size(), 1u);
}

TEST_P(CSSTest, ListIdsThatRunOutRaiseBug) {
    // Ids 1 and 2 are taken by the fixture, so 3 and 4 are the last within the limit.
    CSSTestAccess::setListIdLimit(*css_, 4);
    EXPECT_EQ(css_->newList(), 3);
    EXPECT_EQ(css_->newList(), 4);
    EXPECT_THROW(css_->newList(), Bug);
    // Each call past the limit raises Bug, not only the first.
    EXPECT_THROW(css_->newList(), Bug);
    EXPECT_EQ(CSS::kMaxListId, 0x0fffffffu);
}

INSTANTIATE_TEST_SUITE_P(Representations, CSSTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Compact" : "Plain"; });

// A zone storage that answers an impossible relation code.
class BrokenZoneStorage : public storage::ZoneStorage {
public:
    // Every method is a minimal stub; only the relation codes matter.
    uint32_t read(zoneref_t&, storage::Handle) override { return 1; }
    bool lowerBoundsAtMostZero(storage::Handle) override { return true; }
    storage::Handle save(const zoneref_t&, uint32_t) override { return 4; }
    void release(storage::Handle) override {}
    void clear() override {}
    int relation(const zoneref_t&, storage::Handle) override { return 7; }
    int relationOfHandles(storage::Handle, storage::Handle) override { return 7; }
    bool mergeIfConvex(zoneref_t&, storage::Handle) override { return false; }
    bool isExactRelation() override { return true; }
    void hullWith(zoneref_t&, storage::Handle) override {}
    uint32_t dimension(storage::Handle) override { return 2; }
};

TEST(CSSFailures, InvalidRelationRaisesBug) {
    base::ObjectRef<CSS> css(new CSS(1, 0, false));
    // Replaced before any entry is stored, so every zone goes through the broken storage.
    CSSTestAccess::setZoneStorage(*css, new BrokenZoneStorage());
    int32_t list = css->newList();
    TestState s({0}, {0}, {}, fedOf({zoneOf(2, {upLe(1, 1)})}));
    CSS::HashedState h = css->hashState(s.refresh());
    Node* n = CSS::allocateNode(0);
    css->insertNode(h, s.federation.firstZone(), list, n);
    // No longer waiting, so no order holds it and the store frees it when destroyed.
    n->clearWaiting();
    try {
        // Even with empty list sets the stored entry is related, and the code 7 reaches the
        // relation switch.
        css->checkInclusion(h, s.federation, {}, {});
        FAIL() << "no Bug";
    } catch (const Bug& bug) {
        EXPECT_STREQ(bug.what(), "Invalid relation in CSS::relateAndEliminate");
    }
}

TEST(CSSHash, EntryHashMixesBothHashes) {
    EXPECT_EQ(CSS::entryHash(0, 0), CSS::entryHash(0, 0));
    // Swapping the arguments must change the hash, and so must changing only the first argument.
    EXPECT_NE(CSS::entryHash(1, 2), CSS::entryHash(2, 1));
    EXPECT_NE(CSS::entryHash(1, 0), CSS::entryHash(0, 0));
}

}  // namespace
