// Rewriting against an independent reference: random formulas over the atoms
// p and q are progressed along random finite runs and the verdict compared
// with a direct evaluation of the formula on the whole run.
//
// The reference semantics: positions 0..n-1 with times tau_i (integer steps,
// so every comparison is exact); the last observation is followed by an
// endless step, as at the end of a run; at a position i
//   X f            there is a position i+1 and f holds there;
//   l U[a;b] r     some j >= i with a <= tau_j - tau_i <= b has r, and l holds
//                  at every k in [i, j);
//   l R[0;b] r     every j >= i with tau_j - tau_i <= b has r, unless l held
//                  at some k in [i, j).
// A formula the rewriting leaves undecided at the end of the run counts as
// not satisfied. Releases are drawn with lower bound 0 only: with a positive
// lower bound the rewriting neither lets l release before the window nor
// lets a window that falls between two observations pass unchecked (see the
// table of single rewritings).
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "smc/mitl_alterator.h"
#include "smc/mitl_testing.h"

using namespace mitltest;

namespace {

struct Trace {
    std::vector<std::pair<bool, bool>> values;  // p and q per position
    std::vector<double> times;
};

bool holds(const smc::MitlExpr& f, const Trace& run, size_t i);

bool untilHolds(const smc::MitlUntil& u, const Trace& run, size_t i) {
    for (size_t j = i; j < run.values.size(); ++j) {
        const double d = run.times[j] - run.times[i];
        if (d > u.getUpper()) return false;
        if (d >= u.getLower() && holds(*u.getRight(), run, j)) return true;
        if (!holds(*u.getLeft(), run, j)) return false;
    }
    return false;
}

bool releaseHolds(const smc::MitlRelease& r, const Trace& run, size_t i) {
    for (size_t j = i; j < run.values.size(); ++j) {
        if (run.times[j] - run.times[i] > r.getUpper()) return true;
        if (!holds(*r.getRight(), run, j)) return false;
        if (holds(*r.getLeft(), run, j)) return true;
    }
    return true;
}

bool holds(const smc::MitlExpr& f, const Trace& run, size_t i) {
    if (auto* c = dynamic_cast<const smc::MitlConj*>(&f)) {
        return holds(*c->getLeft(), run, i) && holds(*c->getRight(), run, i);
    }
    if (auto* d = dynamic_cast<const smc::MitlDisj*>(&f)) {
        return holds(*d->getLeft(), run, i) || holds(*d->getRight(), run, i);
    }
    if (auto* n = dynamic_cast<const smc::MitlNext*>(&f)) {
        return i + 1 < run.values.size() && holds(*n->getSub(), run, i + 1);
    }
    if (auto* u = dynamic_cast<const smc::MitlUntil*>(&f)) return untilHolds(*u, run, i);
    if (auto* r = dynamic_cast<const smc::MitlRelease*>(&f)) return releaseHolds(*r, run, i);
    if (auto* a = dynamic_cast<const smc::MitlAtom*>(&f)) {
        const bool isP = a->getSource().render() == "p";
        return isP ? run.values[i].first : run.values[i].second;
    }
    throw std::logic_error("unexpected formula");
}

class MitlReferenceTest : public ::testing::Test, protected MitlFixture {
protected:
    MitlRef randomFormula(int depth) {
        const int kind = depth == 0 ? static_cast<int>(rng() % 2) : static_cast<int>(rng() % 7);
        const int a = static_cast<int>(rng() % 3);
        const int b = a + static_cast<int>(rng() % 4);
        switch (kind) {
        case 0: return atomP;
        case 1: return atomQ;
        case 2: return conj(randomFormula(depth - 1), randomFormula(depth - 1));
        case 3: return disj(randomFormula(depth - 1), randomFormula(depth - 1));
        case 4: return next(randomFormula(depth - 1));
        case 5: return until(randomFormula(depth - 1), randomFormula(depth - 1), a, b);
        default: return release(randomFormula(depth - 1), randomFormula(depth - 1), 0, b);
        }
    }
    Trace randomRun() {
        Trace run;
        const size_t length = 1 + rng() % 6;
        double time = 0;
        for (size_t i = 0; i < length; ++i) {
            run.values.emplace_back(rng() % 2 == 1, rng() % 2 == 1);
            run.times.push_back(time);
            time += static_cast<double>(rng() % 3);
        }
        return run;
    }
    bool rewritten(MitlRef formula, const Trace& run) {
        for (size_t i = 0; i < run.values.size() && !formula->isTrue() && !formula->isFalse(); ++i) {
            set(run.values[i].first, run.values[i].second);
            const bool last = i + 1 == run.values.size();
            const double step = last ? std::numeric_limits<double>::infinity() : run.times[i + 1] - run.times[i];
            formula = alterator.alter(formula, state, step);
        }
        return formula->isTrue();
    }

    std::mt19937 rng{20261214};
    smc::Alterator alterator;
    MitlRef atomP = p();
    MitlRef atomQ = q();
};

TEST_F(MitlReferenceTest, VerdictsAgreeWithTheRunSemantics) {
    int satisfied = 0;
    for (int k = 0; k < 4000; ++k) {
        MitlRef formula = randomFormula(3);
        const Trace run = randomRun();
        const bool expected = holds(*formula, run, 0);
        satisfied += expected;
        ASSERT_EQ(rewritten(formula, run), expected) << text(formula) << " on a run of " << run.values.size();
    }
    // Both verdicts occur often enough for the comparison to mean something.
    EXPECT_GT(satisfied, 800);
    EXPECT_LT(satisfied, 3200);
}

}  // namespace
