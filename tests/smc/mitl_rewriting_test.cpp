// The rewriting of MITL formulas over one observed state, and the two formula
// measures.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "smc/mitl_alterator.h"
#include "smc/mitl_measures.h"
#include "smc/mitl_testing.h"
#include "smc/semantics_testing.h"

using namespace mitltest;
using smc::Alterator;
using smc::MitlExists;
using smc::MitlForall;

namespace {

using smctest::kInf;

// alter rewrites a formula over the fixture's current state, as set by set or live, with the given
// time to the next observation.
class MitlRewritingTest : public ::testing::Test, protected MitlFixture {
protected:
    MitlRef alter(const MitlRef& f, double step) { return alterator.alter(f, state, step); }
    MitlRef forall(const MitlRef& body) { return MitlRef(new MitlForall(instanceVar, body, 0)); }
    MitlRef exists(const MitlRef& body) { return MitlRef(new MitlExists(instanceVar, body, 0)); }

    Alterator alterator;
};

// One table row: build makes the formula from the fixture, so each row has fresh atoms; p and q
// are the observed values, step is the time to the next observation, and text is the expected
// result.
struct RewriteCase {
    const char* name;
    std::function<MitlRef(MitlFixture&)> build;
    bool p;
    bool q;
    double step;
    const char* text;
};

using F = MitlFixture;

// An atom becomes a constant, and a next becomes its operand unevaluated whatever the step; a
// window shifts by the step, with the lower bound stopping at 0, so [2;5] with step 1 gives [1;4].
// An open until is decided by q or a failing p, and a release whose window is stepped over is
// decided by this observation's q. Nested: the until [1;3] shifts by 0.5 to [0.5;2.5], the release
// with p and q becomes true, and the conjunction keeps the until.
const RewriteCase kRewriteCases[] = {
    {"atom holds", [](F& f) { return f.p(); }, true, false, 1, "(true)"},
    {"atom fails", [](F& f) { return f.p(); }, false, true, 1, "(false)"},
    {"true", [](F&) { return yes(); }, false, false, 1, "(true)"},
    {"false", [](F&) { return no(); }, true, true, 1, "(false)"},
    {"next is its operand", [](F& f) { return next(f.p()); }, false, false, 1, "p"},
    {"next of a window", [](F& f) { return next(until(f.p(), f.q(), 1, 2)); }, false, false, 9, "(pU[1;2]q)"},

    {"and: both true", [](F& f) { return conj(f.p(), f.q()); }, true, true, 1, "(true)"},
    {"and: right false", [](F& f) { return conj(f.p(), f.q()); }, true, false, 1, "(false)"},
    {"and: left false", [](F& f) { return conj(f.p(), next(f.q())); }, false, true, 1, "(false)"},
    {"and: left true", [](F& f) { return conj(f.p(), next(f.q())); }, true, false, 1, "q"},
    {"and: right true", [](F& f) { return conj(next(f.p()), f.q()); }, false, true, 1, "p"},
    {"and: both open", [](F& f) { return conj(next(f.p()), next(f.q())); }, true, true, 1, "(p/\\q)"},

    {"or: both false", [](F& f) { return disj(f.p(), f.q()); }, false, false, 1, "(false)"},
    {"or: right true", [](F& f) { return disj(f.p(), f.q()); }, false, true, 1, "(true)"},
    {"or: left true", [](F& f) { return disj(f.p(), next(f.q())); }, true, false, 1, "(true)"},
    {"or: left false", [](F& f) { return disj(f.p(), next(f.q())); }, false, false, 1, "q"},
    {"or: right false", [](F& f) { return disj(next(f.p()), f.q()); }, false, false, 1, "p"},
    {"or: both open", [](F& f) { return disj(next(f.p()), next(f.q())); }, false, false, 1, "(p\\/q)"},

    {"until [0;0] passed, q", [](F& f) { return until(f.p(), f.q(), 0, 0); }, false, true, 0.5, "(true)"},
    {"until [0;0] passed, no q", [](F& f) { return until(f.p(), f.q(), 0, 0); }, true, false, 0.5, "(false)"},
    {"until [2;5] waits", [](F& f) { return until(f.p(), f.q(), 2, 5); }, true, false, 1, "(pU[1;4]q)"},
    {"until [2;5] waits, q early", [](F& f) { return until(f.p(), f.q(), 2, 5); }, true, true, 1, "(pU[1;4]q)"},
    {"until [2;5] broken", [](F& f) { return until(f.p(), f.q(), 2, 5); }, false, true, 1, "(false)"},
    {"until [2;5] jumped over", [](F& f) { return until(f.p(), f.q(), 2, 5); }, true, true, 6, "(false)"},
    {"until [0;5] met", [](F& f) { return until(f.p(), f.q(), 0, 5); }, false, true, 1, "(true)"},
    {"until [0;5] waits", [](F& f) { return until(f.p(), f.q(), 0, 5); }, true, false, 1, "(pU[0;4]q)"},
    {"until [0;5] broken", [](F& f) { return until(f.p(), f.q(), 0, 5); }, false, false, 1, "(false)"},
    {"until [0;5] last instant", [](F& f) { return until(f.p(), f.q(), 0, 5); }, true, false, 5, "(pU[0;0]q)"},
    {"until lower bound stops at 0", [](F& f) { return until(f.p(), f.q(), 0.5, 5); }, true, false, 1, "(pU[0;4]q)"},
    {"until [0;inf] after an endless step", [](F& f) { return until(f.p(), f.q(), 0, kInf); }, true, false, kInf,
     "(false)"},

    {"release [2;5] waits", [](F& f) { return release(f.p(), f.q(), 2, 5); }, false, false, 1, "(pR[1;4]q)"},
    {"release [2;5] jumped over, q", [](F& f) { return release(f.p(), f.q(), 2, 5); }, false, true, 6, "(true)"},
    {"release [2;5] jumped over, no q", [](F& f) { return release(f.p(), f.q(), 2, 5); }, true, false, 6, "(false)"},
    {"release [0;5] violated", [](F& f) { return release(f.p(), f.q(), 0, 5); }, true, false, 1, "(false)"},
    {"release [0;5] released", [](F& f) { return release(f.p(), f.q(), 0, 5); }, true, true, 1, "(true)"},
    {"release [0;5] holds on", [](F& f) { return release(f.p(), f.q(), 0, 5); }, false, true, 1, "(pR[0;4]q)"},
    {"release [0;5] last instant", [](F& f) { return release(f.p(), f.q(), 0, 5); }, false, true, 5, "(pR[0;0]q)"},
    {"release [0;5] passed", [](F& f) { return release(f.p(), f.q(), 0, 5); }, false, true, 5.5, "(true)"},
    {"release [0;inf] after an endless step", [](F& f) { return release(f.p(), f.q(), 0, kInf); }, false, true, kInf,
     "(true)"},

    {"nested windows", [](F& f) { return conj(until(f.p(), f.q(), 1, 3), release(f.p(), f.q(), 0, 2)); }, true, true,
     0.5, "(pU[0.5;2.5]q)"},
};

TEST_F(MitlRewritingTest, RewritesOneObservation) {
    for (const RewriteCase& c : kRewriteCases) {
        set(c.p, c.q);
        MitlRef formula = c.build(*this);
        const std::string before = text(formula);
        EXPECT_EQ(text(alter(formula, c.step)), c.text) << c.name;
        // For these formulas alter builds new nodes and leaves its input as it was.
        EXPECT_EQ(text(formula), before) << c.name << ": the input changed";
    }
}

// Even a constant comes back as a new node, so comparing pointers does not tell whether anything
// changed.
TEST_F(MitlRewritingTest, ConstantsAreAlwaysFresh) {
    MitlRef t = yes();
    MitlRef result = alter(t, 1);
    EXPECT_TRUE(result->isTrue());
    EXPECT_NE(result.get(), t.get());
}

// With p false, the conjunction still evaluates q, because both operands are rewritten before the
// constants are combined; likewise disj(q, p) evaluates p even though q is true.
TEST_F(MitlRewritingTest, ConjunctionRewritesBothOperands) {
    set(false, true);
    EXPECT_TRUE(alter(conj(p(), q()), 1)->isFalse());
    EXPECT_EQ(pVar->evaluations, 1);
    EXPECT_EQ(qVar->evaluations, 1);
    EXPECT_TRUE(alter(disj(q(), p()), 1)->isTrue());
    EXPECT_EQ(pVar->evaluations, 2);
}

// The window has not opened yet, so it is only shifted and neither p nor q is read.
TEST_F(MitlRewritingTest, DelayedReleaseEvaluatesNothing) {
    set(true, true);
    EXPECT_EQ(text(alter(release(p(), q(), 2, 5), 1)), "(pR[1;4]q)");
    EXPECT_EQ(pVar->evaluations + qVar->evaluations, 0);
}

// The shifted until reuses the same operand nodes, and its marker is 0.
TEST_F(MitlRewritingTest, ShiftedWindowsShareTheOperands) {
    set(true, false);
    MitlRef atomP = p();
    MitlRef atomQ = q();
    MitlRef result = alter(until(atomP, atomQ, 2, 5), 1);
    auto* shifted = dynamic_cast<smc::MitlUntil*>(result.get());
    ASSERT_NE(shifted, nullptr);
    EXPECT_EQ(shifted->getLeft().get(), atomP.get());
    EXPECT_EQ(shifted->getRight().get(), atomQ.get());
    EXPECT_EQ(shifted->getMarker(), 0);
}

// The first observation turns next(p) into p without looking at p; the following observation then
// decides it.
TEST_F(MitlRewritingTest, NextDecidesOnTheFollowingState) {
    set(false, false);
    MitlRef formula = alter(next(p()), 1);
    EXPECT_EQ(text(formula), "p");
    set(true, false);
    EXPECT_TRUE(alter(formula, 1)->isTrue());
}

// p must hold until q within [1;3]: a run p p q with unit steps satisfies it,
// and the lower bound keeps an early q from counting.
TEST_F(MitlRewritingTest, UntilAlongARun) {
    // A unit step turns [1;3] into [0;2], although q already holds at this observation.
    MitlRef formula = until(p(), q(), 1, 3);
    set(true, true);
    formula = alter(formula, 1);
    EXPECT_EQ(text(formula), "(pU[0;2]q)");
    set(true, false);
    formula = alter(formula, 1);
    EXPECT_EQ(text(formula), "(pU[0;1]q)");
    set(false, true);
    EXPECT_TRUE(alter(formula, 1)->isTrue());
}

TEST_F(MitlRewritingTest, QuantifierOverNoLiveInstance) {
    // live is never called here, so the quantifier has no live instance: the for-all becomes true
    // and the exists false.
    EXPECT_EQ(text(alter(forall(flag()), 1)), "(true)");
    EXPECT_TRUE(alter(forall(flag()), 1)->isTrue());
    EXPECT_TRUE(alter(exists(flag()), 1)->isFalse());
}

// live takes (instance id, flag value) pairs, and the for-all expands to one instance formula per
// live id; a failing instance makes it false, and one that holds is dropped.
TEST_F(MitlRewritingTest, ForallExpandsOverTheLiveInstances) {
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, bool>> live;
        const char* text;
    };
    const Case cases[] = {
        {"all hold", {{0, true}, {3, true}}, "(true)\n"},
        {"one fails", {{0, true}, {3, false}}, "(false)"},
        {"fails in the middle", {{0, true}, {3, false}, {5, true}}, "(false)"},
    };
    for (const Case& c : cases) {
        live(c.live);
        MitlRef result = alter(forall(flag()), 1);
        EXPECT_EQ(text(result), c.text) << c.name;
    }
    // All decided true: the expanded quantifier itself, no constant.
    live({{0, true}, {3, true}});
    MitlRef result = alter(forall(flag()), 1);
    ASSERT_NE(dynamic_cast<MitlForall*>(result.get()), nullptr);
    EXPECT_TRUE(static_cast<MitlForall*>(result.get())->isExpanded());
}

TEST_F(MitlRewritingTest, ExistsStopsAtTheFirstWitness) {
    // Instances are tried in live order with the instance variable set to each id; the disjunction
    // evaluates p for instances 1 and 2, stops at witness 2, and leaves the instance variable at
    // 2.
    live({{1, false}, {2, true}, {4, true}});
    MitlRef body = disj(flag(), MitlRef(new smc::MitlAtom(ExpressionRef(pVar.get()), VESK::expression_t())));
    MitlRef result = alter(exists(body), 1);
    EXPECT_TRUE(result->isTrue());
    EXPECT_EQ(pVar->evaluations, 2);  // instances 1 and 2, not 4
    EXPECT_EQ(state.vars[kInstance], 2);

    live({{1, false}, {2, false}});
    EXPECT_TRUE(alter(exists(flag()), 1)->isFalse());
}

// Instance formulas that stay open are updated in place by later rewritings;
// instances spawned later are never added.
TEST_F(MitlRewritingTest, ExpandedForallIsUpdatedInPlace) {
    // The next defers the flags, so each of the three instance formulas becomes flag whatever flag
    // is at expansion.
    live({{0, true}, {1, false}, {2, true}});
    // flag must hold at the next observation, and at the one after for instance 1.
    MitlRef body = next(flag());
    MitlRef expanded = alter(forall(body), 1);
    auto* quantifier = dynamic_cast<MitlForall*>(expanded.get());
    ASSERT_NE(quantifier, nullptr);
    EXPECT_EQ(quantifier->getInstanceIds(), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(text(expanded), "(flag&&flag&&flag&&=");

    // At the second observation all three flags hold, so every instance is decided and removed; id
    // 7 is live now but is never added, and the same node comes back, true.
    live({{0, true}, {1, true}, {2, true}, {7, false}});
    MitlRef updated = alter(expanded, 1);
    EXPECT_EQ(updated.get(), expanded.get());
    EXPECT_TRUE(updated->isTrue());
    EXPECT_TRUE(quantifier->getInstances().empty());
}

TEST_F(MitlRewritingTest, ExpandedForallKeepsItsOpenInstances) {
    live({{0, true}, {1, true}, {2, true}});
    // After the first observation each instance formula is flag \/ X flag.
    MitlRef expanded = alter(forall(next(disj(flag(), next(flag())))), 1);
    auto* quantifier = dynamic_cast<MitlForall*>(expanded.get());
    ASSERT_NE(quantifier, nullptr);

    // Instance 1 sees its flag and is dropped; instances 0 and 2 carry on with flag, so ids 0 and
    // 2 remain.
    live({{0, false}, {1, true}, {2, false}});
    MitlRef updated = alter(expanded, 1);
    EXPECT_EQ(updated.get(), expanded.get());
    EXPECT_EQ(quantifier->getInstanceIds(), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(text(updated), "(flag&&flag&&=");

    // Instance 2's flag is false at the third observation, so the whole for-all is false.
    live({{0, true}, {2, false}});
    EXPECT_TRUE(alter(updated, 1)->isFalse());
}

TEST_F(MitlRewritingTest, ExpandedExistsDropsFailedInstances) {
    live({{0, true}, {1, true}});
    MitlRef expanded = alter(exists(next(flag())), 1);
    // Both instances fail and are dropped; an expanded exists with no instance left is false.
    live({{0, false}, {1, false}});
    MitlRef updated = alter(expanded, 1);
    EXPECT_EQ(updated.get(), expanded.get());
    EXPECT_TRUE(updated->isFalse());
    EXPECT_FALSE(updated->isTrue());
}

struct MeasureCase {
    const char* name;
    std::function<MitlRef(MitlFixture&)> build;
    int32_t depth;
    int32_t terms;
};

// Builds an expanded for-all directly, with ids 0 to n-1 and no rewriting, so the measures can be
// checked on a given shape.
MitlRef expandedForall(MitlFixture& f, const std::vector<MitlRef>& instances) {
    base::ObjectRef<MitlForall> q(new MitlForall(f.instanceVar, f.flag(), 0));
    q->markExpanded();
    for (size_t i = 0; i < instances.size(); ++i) q->addInstance(static_cast<int32_t>(i), instances[i]);
    return MitlRef(q);
}

// next counts depth 1 whatever is below it, while terms still counts the atoms under it; an
// unexpanded quantifier measures as its body. The chain p, p/\q, q measures as p && ((p/\q) && q):
// depth 4 and 4 atoms. An expanded for-all with no instances has depth 1 and no terms.
const MeasureCase kMeasureCases[] = {
    {"atom", [](F& f) { return f.p(); }, 1, 1},
    {"constant", [](F&) { return no(); }, 1, 1},
    {"next hides its depth", [](F& f) { return next(conj(f.p(), f.q())); }, 1, 2},
    {"nested", [](F& f) { return disj(conj(f.p(), f.q()), f.p()); }, 3, 3},
    {"until", [](F& f) { return until(f.p(), next(f.q()), 0, 1); }, 2, 2},
    {"unexpanded quantifier", [](F& f) { return MitlRef(new MitlExists(f.instanceVar, conj(f.p(), f.q()), 0)); }, 2, 2},
    {"expanded quantifier as a chain",
     [](F& f) {
         return expandedForall(f, {f.p(), conj(f.p(), f.q()), f.q()});
     },
     4, 4},
    {"decided for-all", [](F& f) { return expandedForall(f, {}); }, 1, 0},
};

TEST(MitlMeasureTest, DepthAndTerms) {
    MitlFixture fixture;
    // One calculator of each kind measures all the cases in turn, so their results must not depend
    // on earlier calls.
    smc::DepthCalculator depth;
    smc::TermCalculator terms;
    for (const MeasureCase& c : kMeasureCases) {
        MitlRef formula = c.build(fixture);
        EXPECT_EQ(depth.depthOf(formula), c.depth) << c.name;
        EXPECT_EQ(terms.termsOf(formula), c.terms) << c.name;
    }
}

}  // namespace
