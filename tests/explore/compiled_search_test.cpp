// Whole searches on compiled models: Fischer's mutual exclusion protocol
// read, checked and compiled from document text, explored by transition
// filter, lazy copy, successor, delay and extrapolation filters into a
// passed/waiting list. The discrete states the search reaches are compared
// with an independent integer-time enumeration of the same protocol: with
// closed constraints only (non-strict guards and invariants, integer
// constants), the locations and variable values reachable with integer
// delays are exactly those reachable with real delays, so the enumeration is
// exact for the closed variant of the protocol. Strict Fischer is checked
// for mutual exclusion; every search must be repeatable state for state.
#include "compiled_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>

namespace {

using namespace compiled_testing;

// The discrete part of a visit text (everything before the zone).
std::string discrete(const std::string& visit) { return visit.substr(0, visit.find(" [")); }

std::set<std::string> discreteStates(const std::vector<std::string>& visits) {
    std::set<std::string> out;
    for (const std::string& v : visits) out.insert(discrete(v));
    return out;
}

int inCriticalSection(const std::string& state) {
    int count = 0;
    for (size_t at = state.find(".cs"); at != std::string::npos; at = state.find(".cs", at + 1)) ++count;
    return count;
}

// Integer-time enumeration of closed Fischer: locations 0 A, 1 req, 2 wait,
// 3 cs; clocks capped at the largest constant + 1 (beyond it no constraint
// tells values apart); a delay of one unit is allowed while every process
// in req keeps x <= k.
std::set<std::string> digitalFischer(int n, int k, int entry) {
    struct D {
        std::vector<int> loc, x;
        int id = 0;
        bool operator<(const D& o) const { return std::tie(loc, x, id) < std::tie(o.loc, o.x, o.id); }
    };
    const int cap = std::max(k, entry) + 1;
    auto successors = [&](const D& d) {
        std::vector<D> next;
        bool canDelay = true;
        for (int i = 0; i < n; ++i) canDelay = canDelay && !(d.loc[i] == 1 && d.x[i] + 1 > k);
        if (canDelay) {
            D t = d;
            for (int& x : t.x) x = std::min(x + 1, cap);
            next.push_back(t);
        }
        for (int i = 0; i < n; ++i) {
            D t = d;
            const int pid = i + 1;
            switch (d.loc[i]) {
            case 0:
                if (d.id == 0) t.loc[i] = 1, t.x[i] = 0, next.push_back(t);
                break;
            case 1:
                if (d.x[i] <= k) t.loc[i] = 2, t.x[i] = 0, t.id = pid, next.push_back(t);
                break;
            case 2:
                if (d.id == 0) {
                    D r = d;
                    r.loc[i] = 1, r.x[i] = 0, next.push_back(r);
                }
                if (d.x[i] >= entry && d.id == pid) t.loc[i] = 3, next.push_back(t);
                break;
            default: t.loc[i] = 0, t.id = 0, next.push_back(t);
            }
        }
        return next;
    };
    const D start{std::vector<int>(n, 0), std::vector<int>(n, 0), 0};
    std::set<D> seen{start};
    std::deque<D> queue{start};
    while (!queue.empty()) {
        for (const D& t : successors(queue.front())) {
            if (seen.insert(t).second) queue.push_back(t);
        }
        queue.pop_front();
    }
    const char* names[] = {"A", "req", "wait", "cs"};
    std::set<std::string> texts;
    for (const D& d : seen) {
        std::string s;
        for (int i = 0; i < n; ++i) s += (i > 0 ? " P" : "P") + std::to_string(i + 1) + "." + names[d.loc[i]];
        texts.insert(s + " id=" + std::to_string(d.id));
    }
    return texts;
}

// Closed Fischer reaches exactly the enumerated discrete states, with either
// extrapolation; with the entry bound above k mutual exclusion holds, with it equal to k two
// processes can be in the critical section together, in both.
TEST(CompiledSearch, ClosedFischerReachesTheIntegerTimeStates) {
    struct Case {
        int n, k, entry;
        bool exclusive;
    };
    for (const Case& c : {Case{2, 1, 2, true}, Case{2, 2, 3, true}, Case{3, 1, 2, true}, Case{3, 2, 3, true},
                          Case{2, 2, 2, false}, Case{3, 1, 1, false}}) {
        SCOPED_TRACE("n=" + std::to_string(c.n) + " k=" + std::to_string(c.k) + " entry=" + std::to_string(c.entry));
        const std::set<std::string> expected = digitalFischer(c.n, c.k, c.entry);
        int most = 0;
        for (const std::string& s : expected) most = std::max(most, inCriticalSection(s));
        EXPECT_EQ(most == 1, c.exclusive);
        for (StateOrderKind order : {StateOrderKind::Queue, StateOrderKind::Stack}) {
            for (Extrapolation extrapolation : {Extrapolation::Global, Extrapolation::LowerUpper}) {
                Network net(fischer(c.n, c.k, false, c.entry));
                FullSearch search(net, {"id"}, order, false, extrapolation);
                EXPECT_EQ(discreteStates(search.visits.texts), expected);
            }
        }
    }
}

TEST(CompiledSearch, StrictFischerKeepsMutualExclusion) {
    for (Extrapolation extrapolation : {Extrapolation::Global, Extrapolation::LowerUpper}) {
        for (int n : {2, 3, 4}) {
            SCOPED_TRACE("n=" + std::to_string(n) + (extrapolation == Extrapolation::Global ? " global" : " LU"));
            Network net(fischer(n, 2, true));
            FullSearch search(net, {"id"}, StateOrderKind::Queue, false, extrapolation);
            const std::set<std::string> states = discreteStates(search.visits.texts);
            int most = 0;
            for (const std::string& s : states) most = std::max(most, inCriticalSection(s));
            EXPECT_EQ(most, 1);
            // Every process gets into the critical section.
            for (int i = 1; i <= n; ++i) {
                const std::string cs = "P" + std::to_string(i) + ".cs";
                EXPECT_TRUE(std::any_of(states.begin(), states.end(), [&](const std::string& s) {
                    return s.find(cs) != std::string::npos;
                })) << cs;
            }
            EXPECT_EQ(search.list->size(), 0u);
        }
    }
}

// Breadth-first search of strict Fischer (k = 10) with lower/upper
// extrapolation per location, the model checker's choice for reachability:
// the stored state counts. 25,080 for eight processes is the count an
// independent timed-automata checker stores for the same model and search;
// the smaller ones pin the search as it is. Zones of the waiting location
// lose their lower bounds (no upper constant there), the clocks of A and cs
// are free, so states differing only there coincide. The compact store
// stores the same states.
TEST(CompiledSearch, LowerUpperFischerStoresTheReferenceCounts) {
    struct Case {
        int n;
        uint32_t stored;
        bool compact;
    };
    for (const Case& c :
         {Case{2, 18, false}, Case{4, 220, false}, Case{6, 2378, false}, Case{6, 2378, true}, Case{8, 25080, false}}) {
        SCOPED_TRACE("n=" + std::to_string(c.n) + (c.compact ? " compact" : " plain"));
        Network net(fischer(c.n, 10, true));
        FullSearch search(net, {}, StateOrderKind::Queue, c.compact, Extrapolation::LowerUpper);
        EXPECT_EQ(search.list->stateCount(), c.stored);
        int most = 0;
        for (const std::string& s : discreteStates(search.visits.texts)) most = std::max(most, inCriticalSection(s));
        EXPECT_EQ(most, 1);
    }
}

// Two runs of one search visit the same states in the same order, also with
// the compact store.
TEST(CompiledSearch, SearchesAreRepeatable) {
    for (bool compact : {false, true}) {
        for (StateOrderKind order : {StateOrderKind::Queue, StateOrderKind::Stack}) {
            Network first(fischer(3, 2, true));
            Network second(fischer(3, 2, true));
            FullSearch a(first, {"id"}, order, compact);
            FullSearch b(second, {"id"}, order, compact);
            EXPECT_FALSE(a.visits.texts.empty());
            EXPECT_EQ(a.visits.texts, b.visits.texts) << compact;
        }
    }
}

// The compact store holds the same states as the plain one.
TEST(CompiledSearch, CompactStoreReachesTheSameStates) {
    Network plain(fischer(3, 2, true));
    Network compact(fischer(3, 2, true));
    FullSearch a(plain, {"id"}, StateOrderKind::Queue, false);
    FullSearch b(compact, {"id"}, StateOrderKind::Queue, true);
    EXPECT_EQ(a.visits.texts, b.visits.texts);
    EXPECT_EQ(a.list->stateCount(), b.list->stateCount());
}

}  // namespace
