// The shared state store with real symbolic states of a hand-built System,
// presented through SymbolicCSSState: the store's shape, entries read back
// into pooled states, lookup and coverage in both directions, keys, and a
// randomized run against a plain reference store of states.
#include "explore/symbolic_css_state.h"

#include "css_testing.h"

#include "runtime/test_model.h"

#include "runtime/symbolic_state.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using dbm::boundLe;
using dbm::boundLt;
using Node = CSS::node_t;

// Processes P (idle, busy) and Q (a, b, c); clocks x (1) and y (2); state
// variables v [0,10] and w [0,3]; meta variable cost. Parameter: compact.
class SymbolicStore : public ::testing::TestWithParam<bool> {
protected:
    SymbolicStore() {
        m.system->addClock("x", 0.0, false);
        m.system->addClock("y", 0.0, false);
        m.system->addStateVariable("v", 0, 10, 0, false);
        m.system->addStateVariable("w", 0, 3, 0, false);
        m.system->addStateMetaVariable("cost", 0, 1000, 0);
        m.addProcess("P", {"idle", "busy"});
        m.addProcess("Q", {"a", "b", "c"});
        m.finish();
        css = createCSS(*m.system, GetParam());
        adapter = std::make_unique<SymbolicCSSState>(*m.system);
        passed = css->newList();
        waiting = css->newList();
        both = {passed, waiting};
    }
    ~SymbolicStore() override {
        for (Node* n : held) CSS::releaseFromOrder(n);
        for (SymbolicState* s : states) s->release();
        SymbolicState::resetSettings();
    }

    // A state at P.p and Q.q with v, w and cost, whose zone is the
    // unconstrained zone restricted by the constraints.
    SymbolicState* make(const std::string& p, const std::string& q, int32_t v, int32_t w, int32_t cost,
                        std::initializer_list<dbm::DiffConstraint> zone) {
        SymbolicState* s = m.system->makeInitialSymbolicState();
        states.push_back(s);
        s->setLocation(0, m.at("P." + p));
        s->setLocation(1, m.at("Q." + q));
        s->getMutableVariables()[0] = v;
        s->getMutableVariables()[1] = w;
        s->getMetaVariables()[0] = cost;
        s->zone.resetToUnconstrained();
        s->constrain(zone.begin(), static_cast<uint32_t>(zone.size()));
        return s;
    }
    // A pooled state with stale contents.
    SymbolicState* blank() {
        SymbolicState* s = m.system->takeState();
        states.push_back(s);
        return s;
    }
    // Every zone of s into the list as waiting entries (as a passed/waiting
    // list stores them).
    std::vector<Node*> store(SymbolicState& s, int32_t list) {
        const CSS::HashedState h = adapter->hashed(*css, s);
        std::vector<Node*> made;
        for (const dbm::zoneref_t& z : s.zone) {
            Node* n = CSS::allocateNode(kListPart);
            css->insertNode(h, z, list, n);
            made.push_back(n);
            held.push_back(n);
        }
        return made;
    }
    bool covered(SymbolicState& s, const CSS::ListSet& eliminate, const CSS::ListSet& relate) {
        return css->checkInclusion(adapter->hashed(*css, s), s.zone, eliminate, relate);
    }
    size_t matchCount(SymbolicState& s, const CSS::ListSet& lists) {
        size_t n = 0;
        const CSS::HashedState h = adapter->hashed(*css, s);
        for (CSS::MatchCursor c = css->findMatch(h, lists); c.entry != nullptr; css->nextMatch(c)) ++n;
        return n;
    }

    TestModel m;
    base::ObjectRef<CSS> css;
    std::unique_ptr<SymbolicCSSState> adapter;
    int32_t passed = 0, waiting = 0;
    CSS::ListSet both;
    std::vector<Node*> held;
    std::vector<SymbolicState*> states;
};

TEST_P(SymbolicStore, StoreTakesItsShapeFromTheSystem) {
    EXPECT_EQ(css->variableCount(), 2u);
    EXPECT_EQ(css->metaCount(), 1u);
    SymbolicState* s = make("busy", "c", 3, 1, 7, {});
    const CSSState* record = adapter->present(*s);
    ASSERT_EQ(record->locationCount, 2u);
    EXPECT_EQ(record->locations[0], m.at("P.busy")->getIndex());
    EXPECT_EQ(record->locations[1], m.at("Q.c")->getIndex());
    EXPECT_EQ(record->variables, s->getVariables());
    EXPECT_EQ(record->metaVariables, s->getMetaVariables());
    EXPECT_EQ(record->federation, &s->zone);
    EXPECT_EQ(record->key, 0);
}

TEST_P(SymbolicStore, EntryReadsBackIntoAPooledState) {
    SymbolicState* s = make("busy", "c", 3, 2, 7, {{1, 0, boundLe(4)}, {0, 2, boundLt(-1)}});
    Node* e = store(*s, waiting)[0];
    SymbolicState* t = blank();
    t->getMetaVariables()[0] = 99;
    adapter->read(*css, e->listPart(), *t);
    EXPECT_EQ(t->getLocation(0), m.at("P.busy"));
    EXPECT_EQ(t->getLocation(1), m.at("Q.c"));
    EXPECT_TRUE(t->equalsDiscrete(*s));
    EXPECT_EQ(t->getMetaVariables()[0], 7);
    EXPECT_EQ(t->relation(*s), 3);

    // Without its meta handle the entry leaves the target's meta word alone.
    css->dropMeta(e->listPart());
    SymbolicState* u = blank();
    u->getMetaVariables()[0] = 99;
    adapter->read(*css, e->listPart(), *u);
    EXPECT_EQ(u->getMetaVariables()[0], 99);
    EXPECT_EQ(u->relation(*s), 3);
}

TEST_P(SymbolicStore, LookupByDiscretePart) {
    SymbolicState* s = make("busy", "a", 3, 0, 0, {{1, 0, boundLe(4)}});
    store(*s, waiting);
    struct Case {
        const char* name;
        SymbolicState* state;
        size_t matches;
    };
    const Case cases[] = {
        {"same discrete part", make("busy", "a", 3, 0, 0, {{1, 0, boundLe(9)}}), 1},
        {"other meta value", make("busy", "a", 3, 0, 55, {}), 1},
        {"other location of Q", make("busy", "b", 3, 0, 0, {}), 0},
        {"other location of P", make("idle", "a", 3, 0, 0, {}), 0},
        {"other variable", make("busy", "a", 3, 1, 0, {}), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matchCount(*c.state, both), c.matches) << c.name;
        EXPECT_EQ(matchCount(*c.state, {}), c.matches) << c.name;
        EXPECT_EQ(matchCount(*c.state, {passed}), 0u) << c.name;
    }
}

TEST_P(SymbolicStore, CoverageInBothDirections) {
    // Stored: x <= 4 and x <= 6 with y <= 1, in waiting and passed.
    Node* small = store(*make("busy", "a", 3, 0, 0, {{1, 0, boundLe(4)}}), waiting)[0];
    Node* narrow = store(*make("busy", "a", 3, 0, 0, {{1, 0, boundLe(6)}, {2, 0, boundLe(1)}}), passed)[0];

    SymbolicState* inside = make("busy", "a", 3, 0, 0, {{1, 0, boundLe(2)}});
    EXPECT_TRUE(covered(*inside, both, both));
    EXPECT_TRUE(inside->zone.isEmpty());

    SymbolicState* elsewhere = make("busy", "b", 3, 0, 0, {{1, 0, boundLe(2)}});
    EXPECT_FALSE(covered(*elsewhere, both, both));
    EXPECT_EQ(elsewhere->zone.size(), 1u);

    // x <= 8 covers both entries; only those of the eliminate set go.
    SymbolicState* wide = make("busy", "a", 3, 0, 0, {{1, 0, boundLe(8)}});
    EXPECT_FALSE(covered(*wide, {waiting}, both));
    EXPECT_EQ(wide->zone.size(), 1u);
    EXPECT_EQ(small->listId(), 0u);
    EXPECT_EQ(css->listCount(waiting), 0);
    EXPECT_EQ(narrow->listId(), uint32_t(passed));
    EXPECT_EQ(css->entryCount(), 1u);
    store(*wide, waiting);
    EXPECT_EQ(css->entryCount(), 2u);
    EXPECT_TRUE(covered(*make("busy", "a", 3, 0, 0, {{1, 0, boundLe(5)}}), both, both));
}

// The key is the meta variable cost: a state with a larger key never covers
// one with a smaller key.
TEST_P(SymbolicStore, KeysFromTheKeyFunction) {
    SymbolicState::ScopedKeyFunction search([](const SymbolicState& s) { return s.getMetaArray().data[0]; });
    Node* e = store(*make("idle", "a", 0, 0, 5, {{1, 0, boundLe(4)}}), waiting)[0];
    EXPECT_EQ(e->key, 5);
    struct Case {
        const char* name;
        int32_t cost;
        int32_t upper;
        bool covered;
        int32_t entries;
    };
    const Case cases[] = {
        {"equal zone, smaller key", 4, 4, false, 1},  {"included zone, smaller key", 4, 3, false, 1},
        {"included zone, larger key", 6, 3, true, 1}, {"equal zone, equal key", 5, 4, true, 1},
        {"included zone, equal key", 5, 2, true, 1},
    };
    for (const Case& c : cases) {
        SymbolicState* s = make("idle", "a", 0, 0, c.cost, {{1, 0, boundLe(c.upper)}});
        EXPECT_EQ(adapter->present(*s)->key, c.cost) << c.name;
        EXPECT_EQ(covered(*s, {}, both), c.covered) << c.name;
        EXPECT_EQ(css->listCount(waiting), c.entries) << c.name;
    }
}

// Random states of the model (locations, v, w, and a zone bounding x, y and
// x - y) go through the store as a passed/waiting list would put them; a plain
// vector of states related with SymbolicState::relation must give the same
// answers, and the store must hold exactly the reference's states.
TEST_P(SymbolicStore, RandomStatesAgreeWithAReferenceStore) {
    std::mt19937 random(20261214);
    auto pick = [&](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
    const char* pNames[] = {"idle", "busy"};
    const char* qNames[] = {"a", "b", "c"};
    std::vector<SymbolicState*> reference;
    std::vector<Node*> nodeOf;  // the store's entry of each reference state
    int32_t coveredCount = 0, eliminated = 0;
    for (int round = 0; round < 3000; ++round) {
        const int32_t xl = pick(4), yl = pick(4);
        SymbolicState* s = make(pNames[pick(2)], qNames[pick(3)], pick(3), pick(2), pick(50),
                                {{0, 1, boundLe(-xl)},
                                 {1, 0, boundLe(xl + pick(4))},
                                 {0, 2, boundLe(-yl)},
                                 {2, 0, boundLe(yl + pick(4))},
                                 {1, 2, boundLe(pick(5) - 2)}});
        if (s->zone.isEmpty()) continue;
        bool expected = false;
        for (SymbolicState* r : reference) {
            const int32_t rel = r->relation(*s);
            if (rel == 1 || rel == 3) expected = true;
        }
        SymbolicState* kept = s->clone();
        states.push_back(kept);
        ASSERT_EQ(covered(*s, both, both), expected) << "round " << round;
        if (expected) {
            ++coveredCount;
            continue;
        }
        ASSERT_EQ(s->zone.size(), 1u);
        for (size_t k = 0; k < reference.size();) {
            if (kept->relation(*reference[k]) == 1) {
                ASSERT_EQ(nodeOf[k]->listId(), 0u) << "round " << round;
                ++eliminated;
                reference.erase(reference.begin() + static_cast<std::ptrdiff_t>(k));
                nodeOf.erase(nodeOf.begin() + static_cast<std::ptrdiff_t>(k));
            } else {
                ++k;
            }
        }
        reference.push_back(kept);
        nodeOf.push_back(store(*s, pick(2) == 0 ? passed : waiting)[0]);
        ASSERT_EQ(css->entryCount(), reference.size()) << "round " << round;
    }
    // The run met every answer often.
    EXPECT_GT(reference.size(), 100u);
    EXPECT_GT(coveredCount, 100);
    EXPECT_GT(eliminated, 100);
    EXPECT_EQ(css->listCount(passed) + css->listCount(waiting), static_cast<int32_t>(reference.size()));
    SymbolicState* t = blank();
    for (size_t k = 0; k < reference.size(); ++k) {
        adapter->read(*css, nodeOf[k]->listPart(), *t);
        EXPECT_EQ(t->relation(*reference[k]), 3);
        EXPECT_EQ(t->getMetaVariables()[0], reference[k]->getMetaVariables()[0]);
    }
}

INSTANTIATE_TEST_SUITE_P(Representations, SymbolicStore, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Compact") : std::string("Copy");
                         });

}  // namespace
