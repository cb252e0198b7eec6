// A randomized run of the shared state store against a plain reference store
// (a vector of entries with full matrices), with a fixed seed: every inclusion
// answer, every remaining federation, every match and every stored state must
// agree.
#include "explore/css.h"

#include "css_testing.h"
#include "dbm/fed_support.h"
#include "dbm/zone_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

namespace {

using dbm::zoneref_t;
using Node = CSS::node_t;

// One entry of the reference store, mirroring one node of the real store; list 0 marks an entry
// the store has taken out, but the node is kept so the fixture can still release it.
struct RefEntry {
    std::vector<int32_t> locations, variables, meta;
    dbmtest::Matrix zone;
    int32_t key;
    int32_t list;
    Node* node;  // the store's entry for the same state
};

// What the reference store holds, as comparable tuples.
using Summary =
    std::tuple<std::vector<int32_t>, std::vector<int32_t>, std::vector<int32_t>, dbmtest::Matrix, int32_t, int32_t>;

// Holds every entry in one vector and answers by a linear scan, so its answers do not depend on
// any hashing or list structure.
class ReferenceStore {
public:
    static constexpr uint32_t kDim = 3;

    // Relation code of matrix a to matrix b.
    static int relation(const dbmtest::Matrix& a, const dbmtest::Matrix& b) {
        // As check reads the code: 1 means a includes b, 2 means a is included in b, 3 means they
        // are equal.
        return dbm::compareMatrices(a.data(), b.data(), kDim);
    }

    // The covering rules of the store for a single new zone: true when the
    // new zone is covered; otherwise the entries of `lists` it covers are
    // marked removed (returned).
    bool check(const TestState& s, const dbmtest::Matrix& z, const CSS::ListSet& lists,
               std::vector<size_t>& removed) const {
        for (size_t k = 0; k < entries.size(); ++k) {
            const RefEntry& e = entries[k];
            // Removed entries, entries of other lists and entries with another discrete part are
            // never compared; meta values are not part of the identity and are ignored.
            if (e.list == 0 || !lists.count(e.list) || e.locations != s.locations || e.variables != s.variables)
                continue;
            int r = relation(z, e.zone);
            // Inclusion alone is not enough: a zone covers another only if it includes it and its
            // key is no larger. Example: entry x <= 4 with key 5, new x <= 8 with key 5 gives r ==
            // 1 and 5 >= 5, so the entry is covered; with key 6 neither covers the other.
            bool coversEntry = (r == 1 && e.key >= s.key) || (r == 3 && s.key < e.key);
            bool coveredByEntry = (r == 2 && s.key >= e.key) || (r == 3 && s.key >= e.key);
            // Stops at the first covering entry, so no entries after it are checked.
            if (coveredByEntry) return true;
            if (coversEntry) removed.push_back(k);
        }
        return false;
    }

    // Only live entries, sorted so the comparison with storeSummary does not depend on list order.
    std::vector<Summary> summary() const {
        std::vector<Summary> out;
        for (const RefEntry& e : entries)
            if (e.list != 0) out.emplace_back(e.locations, e.variables, e.meta, e.zone, e.key, e.list);
        std::sort(out.begin(), out.end());
        return out;
    }

    std::vector<RefEntry> entries;
};

class CSSRandomTest : public ::testing::TestWithParam<bool> {
protected:
    static constexpr uint32_t kDim = ReferenceStore::kDim;

    // The fixed seed makes every run draw the same steps; the parameter selects the representation
    // the suite names Compact or Plain.
    CSSRandomTest() : css_(new CSS(3, 1, GetParam())), rng_(20261214) { lists_ = {css_->newList(), css_->newList()}; }
    ~CSSRandomTest() override {
        // Every node ever allocated is released, including those the store already took out, which
        // it keeps for whoever still holds them.
        for (RefEntry& e : ref_.entries) CSS::releaseFromOrder(e.node);
    }

    // Fills m with the reference matrix and returns the same zone as a one-zone federation.
    dbm::fed_t randomZone(dbmtest::Matrix& m) {
        m = dbmtest::randomZone(rng_, kDim, 3, 4);
        zoneref_t z(kDim);
        z.assignMatrix(m.data(), kDim);
        return dbm::fed_t(z);
    }

    std::vector<Summary> storeSummary() {
        std::vector<Summary> out;
        TestState t({0, 0}, {0, 0, 0}, {0}, dbm::fed_t(kDim));
        CSS::ListSet all;
        for (CSS::ListCursor c = css_->firstInLists(all); c.entry; css_->nextInLists(c)) {
            // readState leaves meta as it is when the entry holds none, so it is reset for each
            // entry.
            t.meta = {0};
            css_->readState(c.entry->listPart(), *t.refresh());
            out.emplace_back(t.locations, t.variables, t.meta, fedtest::entries(t.federation.firstZone()), c.entry->key,
                             int32_t(c.entry->listId()));
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    void insertRandomState() {
        // Few enough discrete parts that many states meet stored ones.
        std::vector<int32_t> locations = {int32_t(rng_() % 4), int32_t(rng_() % 2)};
        std::vector<int32_t> variables = {int32_t(rng_() % 40), int32_t(rng_() % 2), -1};
        dbmtest::Matrix m;
        TestState s(locations, variables, {int32_t(rng_() % 1000)}, randomZone(m), int32_t(rng_() % 3));
        CSS::ListSet both(lists_.begin(), lists_.end());
        std::vector<size_t> removed;
        bool expected = ref_.check(s, m, both, removed);
        // checkInclusion also removes covered zones from s.federation, so the federation is empty
        // exactly when the state is covered.
        bool actual = css_->checkInclusion(css_->hashState(s.refresh()), s.federation, both, both);
        ASSERT_EQ(actual, expected) << "step " << step_;
        ASSERT_EQ(s.federation.isEmpty(), expected);
        for (size_t k : removed) {
            // Each entry the reference finds covered must already be out of its list in the store.
            ASSERT_EQ(ref_.entries[k].node->listId(), 0u) << "step " << step_;
            ref_.entries[k].list = 0;
        }
        if (actual) return;
        int32_t list = lists_[rng_() % 2];
        Node* n = CSS::allocateNode(8);
        // The uncovered federation still holds its single zone, which becomes the new entry.
        css_->insertNode(css_->hashState(s.refresh()), s.federation.firstZone(), list, n);
        ref_.entries.push_back({s.locations, s.variables, s.meta, m, s.key, list, n});
    }

    void moveRandomEntry() {
        RefEntry& e = ref_.entries[rng_() % ref_.entries.size()];
        // One move in eight takes the entry out of the store; the others move it to either list,
        // possibly the one it is in.
        int32_t target = rng_() % 8 == 0 ? 0 : lists_[rng_() % 2];
        css_->moveNode(e.node, target);
        // An entry that is already out stays out in the reference.
        if (e.list != 0) e.list = target;
    }

    void checkCounts() {
        for (int32_t id : lists_) {
            int32_t n = 0;
            for (const RefEntry& e : ref_.entries) n += e.list == id;
            ASSERT_EQ(css_->listCount(id), n) << "step " << step_;
        }
    }

    base::ObjectRef<CSS> css_;
    std::mt19937 rng_;
    std::vector<int32_t> lists_;
    ReferenceStore ref_;
    int step_ = 0;
};

TEST_P(CSSRandomTest, AgreesWithAPlainReferenceStore) {
    for (step_ = 0; step_ < 4000; ++step_) {
        // About nine steps in ten insert; a move needs at least one entry.
        if (ref_.entries.empty() || rng_() % 10 != 0) insertRandomState();
        else
            moveRandomEntry();
        // ASSERT in a helper only leaves the helper, so the test stops here.
        if (HasFatalFailure()) return;
        checkCounts();
        if (HasFatalFailure()) return;
        // The full comparison is costly, so it runs every 500 steps (499, 999, …) and once more at
        // the end.
        if (step_ % 500 == 499) {
            ASSERT_EQ(storeSummary(), ref_.summary()) << "step " << step_;
        }
    }
    ASSERT_EQ(storeSummary(), ref_.summary());
    // Shows that most inserts were uncovered, so the comparisons covered a well-filled store.
    EXPECT_GT(css_->entryCount(), 1000u);
    // Matching: for every stored discrete part, findMatch finds exactly the
    // reference's entries with it.
    for (const RefEntry& e : ref_.entries) {
        if (e.list == 0) continue;
        // Matching uses only the discrete part, so the zone and meta are left empty.
        TestState s(e.locations, e.variables, {0}, dbm::fed_t(kDim));
        std::vector<Node*> found, expected;
        CSS::HashedState h = css_->hashState(s.refresh());
        // An empty list set makes findMatch look in every list.
        const CSS::ListSet every;
        for (CSS::MatchCursor c = css_->findMatch(h, every); c.entry; css_->nextMatch(c)) found.push_back(c.entry);
        for (const RefEntry& o : ref_.entries)
            if (o.list != 0 && o.locations == e.locations && o.variables == e.variables) expected.push_back(o.node);
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(found, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Representations, CSSRandomTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Compact" : "Plain"; });

}  // namespace
