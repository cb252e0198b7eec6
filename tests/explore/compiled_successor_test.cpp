// The successor chain on compiled models: documents read, checked and
// compiled for real, one state pushed through transition filter, copy
// stage, successor filter and delay filter. The tap shows the batch as the
// transition filter hands it on (with the end-of-state marker); the
// collector shows the states that come out of the chain.
#include "compiled_testing.h"

#include <gtest/gtest.h>

namespace {

using namespace compiled_testing;
using Texts = std::vector<std::string>;

// A template with the given locations (the first initial; "name:invariant"
// or "name!flag" add an invariant or a flag) and transitions.
std::string tmpl(const std::string& name, const std::string& parameters, const std::string& declarations,
                 const std::vector<std::string>& locations, const std::string& transitions) {
    std::string body;
    for (const std::string& l : locations) {
        const size_t colon = l.find(':');
        const size_t bang = l.find('!');
        const std::string id = l.substr(0, std::min(colon, bang));
        body += location(id, colon == std::string::npos ? "" : l.substr(colon + 1, bang - colon - 1),
                         bang == std::string::npos ? "" : l.substr(bang + 1));
    }
    const std::string first = locations.front().substr(0, locations.front().find_first_of(":!"));
    return automaton(name, parameters, declarations, body + "<init ref=\"" + first + "\"/>" + transitions);
}
using Labels = std::vector<std::pair<std::string, std::string>>;
Labels sync(const std::string& s) { return {{"synchronisation", s}}; }

TEST(CompiledSuccessors, BroadcastCombinationsVaryTheFirstReceiverFastest) {
    Network n(nta(
        "broadcast chan b;",
        tmpl("Sender", "", "", {"s0", "s1"}, transition("s0", "s1", sync("b!")) + transition("s0", "s0", sync("b?"))) +
            tmpl("Receiver", "", "", {"l", "r1", "r2"},
                 transition("l", "r1", sync("b?")) + transition("l", "r2", sync("b?"))),
        "S = Sender(); Q = Receiver(); R = Receiver(); system S, Q, R;"));
    Chain chain(n);
    const Texts out = chain.runInitial();
    EXPECT_EQ(chain.tap.texts, Texts({"S.s1 Q.r1 R.r1", "S.s1 Q.r2 R.r1", "S.s1 Q.r1 R.r2", "S.s1 Q.r2 R.r2", "|"}));
    EXPECT_EQ(out, Texts({"S.s1 Q.r1 R.r1: S.s1 Q.r1 R.r1 []", "S.s1 Q.r2 R.r1: S.s1 Q.r2 R.r1 []",
                          "S.s1 Q.r1 R.r2: S.s1 Q.r1 R.r2 []", "S.s1 Q.r2 R.r2: S.s1 Q.r2 R.r2 []"}));
}

TEST(CompiledSuccessors, BroadcastWithoutReceiversMovesTheSenderAlone) {
    Network n(nta("broadcast chan b; int[0,3] v;",
                  tmpl("Sender", "", "", {"s0", "s1"},
                       transition("s0", "s1", {{"synchronisation", "b!"}, {"assignment", "v = 2"}})) +
                      tmpl("Receiver", "", "", {"l", "r"},
                           transition("l", "r", {{"synchronisation", "b?"}, {"guard", "v == 1"}})),
                  "S = Sender(); Q = Receiver(); system S, Q;"));
    Chain chain(n, Copying::Lazy, Successors::Plain, {"v"});
    EXPECT_EQ(chain.runInitial(), Texts({"S.s1: S.s1 Q.l v=2 []"}));
    EXPECT_EQ(chain.tap.texts, Texts({"S.s1", "|"}));
}

// In a committed state only the committed process moves on its own; a
// handshake takes part when one side is committed; two uncommitted
// processes never synchronise then.
TEST(CompiledSuccessors, CommittedStateRestrictsTheMoves) {
    Network n(
        nta("chan h, g;",
            tmpl("P", "", "", {"c!committed", "d", "e"}, transition("c", "d") + transition("c", "e", sync("h?"))) +
                tmpl("Q", "", "", {"q0", "q1", "q2", "q3"},
                     transition("q0", "q1") + transition("q0", "q2", sync("h!")) + transition("q0", "q3", sync("g?"))) +
                tmpl("R", "", "", {"r0", "r1"}, transition("r0", "r1", sync("g!"))),
            "system P, Q, R;"));
    Chain chain(n);
    const Texts out = chain.runInitial();
    EXPECT_EQ(chain.tap.texts, Texts({"P.d", "Q.q2 P.e", "|"}));
    EXPECT_EQ(out, Texts({"P.d: P.d Q.q0 R.r0 []", "Q.q2 P.e: P.e Q.q2 R.r0 []"}));
    // Out of the committed location, every move is offered again.
    Chain next(n);
    SymbolicState* s = n.initial();
    s->setLocation(0, n.system->getProcess(0)->getLocations()[1]);
    next.run(s);
    EXPECT_EQ(next.tap.texts, Texts({"Q.q1", "R.r1 Q.q3", "|"}));
}

TEST(CompiledSuccessors, SenderAndReceiverOfOneProcessNeverSynchronise) {
    const std::string t = tmpl("T", "", "", {"l", "a", "b"},
                               transition("l", "a", sync("c!")) + transition("l", "b", sync("c?")));
    {
        Network alone(nta("chan c;", t, "system T;"));
        Chain chain(alone);
        EXPECT_EQ(chain.runInitial(), Texts());
        EXPECT_EQ(chain.tap.texts, Texts({"|"}));
    }
    Network two(nta("chan c;", t, "T1 = T(); T2 = T(); system T1, T2;"));
    Chain chain(two);
    chain.runInitial();
    EXPECT_EQ(chain.tap.texts, Texts({"T1.a T2.b", "T2.a T1.b", "|"}));
}

TEST(CompiledSuccessors, ChannelPriorityKeepsOnlyTheHigherChannel) {
    Network n(nta(
        "chan a, b; chan priority a < b;",
        tmpl("P", "", "", {"l", "ma", "mb"}, transition("l", "ma", sync("a!")) + transition("l", "mb", sync("b!"))) +
            tmpl("Q", "", "", {"l", "ra", "rb"}, transition("l", "ra", sync("a?")) + transition("l", "rb", sync("b?"))),
        "system P, Q;"));
    Chain chain(n, Copying::Priority);
    const Texts out = chain.runInitial();
    EXPECT_EQ(chain.tap.texts, Texts({"P.ma Q.ra", "P.mb Q.rb", "|"}));
    EXPECT_EQ(out, Texts({"P.mb Q.rb: P.mb Q.rb []"}));
}

// Both edges reset y on x >= 2 into a location with invariant x <= 3: in the
// urgent one no time passes (y stays 0) but the invariant still cuts x to
// [2,3]; in the other one time passes up to the invariant (y up to 1).
TEST(CompiledSuccessors, UrgentLocationIsNotDelayedButKeepsItsInvariant) {
    Network n(nta("clock x, y;",
                  tmpl("P", "", "", {"A:x <= 4", "U:x <= 3!urgent", "B:x <= 3"},
                       transition("A", "U", {{"guard", "x >= 2"}, {"assignment", "y = 0"}}) +
                           transition("A", "B", {{"guard", "x >= 2"}, {"assignment", "y = 0"}})),
                  "system P;"));
    Chain chain(n);
    EXPECT_EQ(chain.runInitial(),
              Texts({"P.U: P.U [x>=2, x<=3, x-y<=3, y<=0, y-x<=-2]", "P.B: P.B [x>=2, x<=3, x-y<=3, y<=1, y-x<=-2]"}));
}

// A target invariant that the guard or the update makes false drops the
// successor; the edge whose target allows it survives.
TEST(CompiledSuccessors, ViolatedInvariantDropsTheSuccessor) {
    Network n(nta("clock x;",
                  tmpl("P", "", "", {"A", "B:x <= 3", "C:x <= 6"},
                       transition("A", "B", {{"guard", "x >= 4"}}) + transition("A", "B", {{"assignment", "x = 5"}}) +
                           transition("A", "C", {{"guard", "x >= 4"}})),
                  "system P;"));
    Chain chain(n);
    EXPECT_EQ(chain.runInitial(), Texts({"P.C: P.C [x>=4, x<=6]"}));
    EXPECT_EQ(chain.tap.texts, Texts({"P.B", "P.B", "P.C", "|"}));
}

// The receiver's guard x > 5 holds on half of the sender's zone: one
// successor without the receiver where it does not hold, one with it where
// it does; y, reset by the sender, keeps the split visible after the delay.
TEST(CompiledSuccessors, GuardedBroadcastReceiverSplitsTheZone) {
    Network n(nta(
        "broadcast chan b; clock x, y;",
        tmpl("S", "", "", {"s0", "s1"}, transition("s0", "s1", {{"synchronisation", "b!"}, {"assignment", "y = 0"}})) +
            tmpl("P", "", "", {"l", "r"}, transition("l", "r", {{"synchronisation", "b?"}, {"guard", "x > 5"}})),
        "system S, P;"));
    Chain chain(n, Copying::Lazy, Successors::Broadcast);
    EXPECT_EQ(chain.runInitial(), Texts({"S.s1: S.s1 P.l [x-y<=5, y-x<=0]", "S.s1 P.r: S.s1 P.r [x>5, y-x<-5]"}));
}

}  // namespace
