// Construction, printing and the formula operations of the MITL node classes.
#include <gtest/gtest.h>

#include <iomanip>

#include "runtime/runtime_errors.h"
#include "smc/mitl_testing.h"

using namespace mitltest;
using smc::MitlExists;
using smc::MitlForall;

namespace {

// The fixture adds no members; formulas are built with the mitltest helpers p, q, yes, no, next,
// conj, disj, until, release and flag.
class MitlFormulaTest : public ::testing::Test, protected MitlFixture {};

TEST_F(MitlFormulaTest, PrintsEveryConnective) {
    struct Case {
        const char* name;
        MitlRef formula;
        const char* text;
    };
    // Every connective prints inside parentheses and a bare atom does not; the fifth MitlUntil
    // argument is a marker, and the marker 7 adds a star after the window, so (pU[1;3]*q).
    const Case cases[] = {
        {"atom", p(), "p"},
        {"true", yes(), "(true)"},
        {"false", no(), "(false)"},
        {"next", next(p()), "(X p)"},
        {"conjunction", conj(p(), q()), "(p/\\q)"},
        {"disjunction", disj(p(), q()), "(p\\/q)"},
        {"until", until(p(), q(), 2, 5), "(pU[2;5]q)"},
        {"release", release(p(), q(), 0, 1.5), "(pR[0;1.5]q)"},
        {"marked until", MitlRef(new smc::MitlUntil(p(), q(), 1, 3, 7)), "(pU[1;3]*q)"},
        {"nested", disj(conj(p(), next(q())), no()), "((p/\\(X q))\\/(false))"},
        {"unexpanded exists", MitlRef(new MitlExists(instanceVar, flag(), 0)), "(="},
        {"unexpanded forall", MitlRef(new MitlForall(instanceVar, flag(), 0)), "(="},
    };
    for (const Case& c : cases) EXPECT_EQ(text(c.formula), c.text) << c.name;
}

TEST_F(MitlFormulaTest, WindowBoundsFollowTheStreamFormat) {
    std::ostringstream out;
    // Window bounds are written with the stream's own format settings, so fixed notation with
    // precision 2 turns the bounds 2 and 5 into 2.00 and 5.00.
    out << std::fixed << std::setprecision(2);
    until(p(), q(), 2, 5)->print(out);
    EXPECT_EQ(out.str(), "(pU[2.00;5.00]q)");
}

TEST_F(MitlFormulaTest, ExpandedQuantifiersPrintTheirInstances) {
    base::ObjectRef<MitlExists> exists(new MitlExists(instanceVar, flag(), 0));
    // addInstance takes an instance id and that instance's formula; a null formula is accepted and
    // prints as (NULL).
    exists->addInstance(3, p());
    exists->addInstance(5, MitlRef());
    // Exists joins its instance formulas with || and for-all joins them with &&.
    EXPECT_EQ(text(MitlRef(exists)), "(p||(NULL)||=");

    base::ObjectRef<MitlForall> forall(new MitlForall(instanceVar, flag(), 0));
    forall->addInstance(1, q());
    forall->addInstance(2, p());
    EXPECT_EQ(text(MitlRef(forall)), "(q&&p&&=");
    // eraseInstances takes positions in the instance list, not ids, so {0, 1} removes ids 1 and 2;
    // once the for-all has no instance left, it prints as (true) followed by a newline.
    forall->eraseInstances({0, 1});
    EXPECT_EQ(text(MitlRef(forall)), "(true)\n");
}

TEST_F(MitlFormulaTest, ExpressionFaceIsInert) {
    const MitlRef formulas[] = {p(),
                                conj(p(), q()),
                                next(q()),
                                until(p(), q(), 0, 1),
                                yes(),
                                no(),
                                MitlRef(new MitlForall(instanceVar, flag(), 0))};
    set(true, true);
    // The expression interface of a formula does nothing: negate returns the same node, evaluate
    // returns 0, and getReads and getVariable throw Bug.
    for (const MitlRef& f : formulas) {
        EXPECT_EQ(f->negate().get(), f.get()) << text(f);
        EXPECT_EQ(f->evaluate(state), 0) << text(f);
        EXPECT_THROW(f->getReads(), Bug) << text(f);
        EXPECT_THROW(f->getVariable(), Bug) << text(f);
    }
    // p is set true, yet pVar's evaluation counter stays at 0, which shows that evaluate never
    // read the atom's variable.
    EXPECT_EQ(pVar->evaluations, 0);
}

TEST_F(MitlFormulaTest, FlagsOfTheExpressionPart) {
    MitlRef atomP = p();
    // An atom copies the trivial flag of its variable, and the two constants are trivial; a
    // conjunction is neither trivial nor convex and involves no clocks, and an unexpanded
    // quantifier is neither trivial nor convex.
    EXPECT_EQ(atomP->trivial, pVar->trivial);
    EXPECT_FALSE(atomP->involvesClocks);
    EXPECT_TRUE(yes()->trivial);
    EXPECT_TRUE(no()->trivial);
    MitlRef c = conj(p(), q());
    EXPECT_FALSE(c->trivial || c->convex || c->involvesClocks);
    MitlRef quantifier(new MitlExists(instanceVar, flag(), 0));
    EXPECT_FALSE(quantifier->trivial || quantifier->convex);
}

TEST_F(MitlFormulaTest, ConstantsAndQuantifierDecisions) {
    EXPECT_TRUE(yes()->isTrue());
    EXPECT_FALSE(yes()->isFalse());
    EXPECT_TRUE(no()->isFalse());
    EXPECT_FALSE(no()->isTrue());
    EXPECT_FALSE(p()->isTrue() || p()->isFalse());

    // Unexpanded: neither, even with no live instance.
    base::ObjectRef<MitlExists> exists(new MitlExists(instanceVar, flag(), 0));
    base::ObjectRef<MitlForall> forall(new MitlForall(instanceVar, flag(), 0));
    EXPECT_FALSE(exists->isTrue() || exists->isFalse());
    EXPECT_FALSE(forall->isTrue() || forall->isFalse());

    // Expanded and emptied: for-all true, exists false, never the other.
    exists->addInstance(4, p());
    forall->addInstance(4, p());
    // While instance 4 is still open on the undecided atom p, the exists cannot be false and the
    // for-all cannot be true.
    EXPECT_FALSE(exists->isFalse());
    EXPECT_FALSE(forall->isTrue());
    exists->eraseInstances({0});
    forall->eraseInstances({0});
    EXPECT_TRUE(exists->isFalse());
    EXPECT_FALSE(exists->isTrue());
    EXPECT_TRUE(forall->isTrue());
    EXPECT_FALSE(forall->isFalse());
}

TEST_F(MitlFormulaTest, EraseInstancesKeepsTheOrderOfTheRest) {
    base::ObjectRef<MitlExists> exists(new MitlExists(instanceVar, flag(), 0));
    MitlRef formulas[] = {p(), q(), yes(), no(), p()};
    for (int32_t i = 0; i < 5; ++i) exists->addInstance(10 + i, formulas[i]);
    // Both the array and the quantifier hold formulas[1], so its count is 2; erasing it must bring
    // the count back to 1.
    EXPECT_EQ(formulas[1]->getReferenceCount(), 2);

    // An empty list of positions changes nothing.
    exists->eraseInstances({});
    EXPECT_EQ(exists->getInstances().size(), 5u);

    // Positions 0, 1 and 3 are ids 10, 11 and 13; ids 12 and 14 remain, in their original order.
    exists->eraseInstances({0, 1, 3});
    EXPECT_EQ(exists->getInstanceIds(), (std::vector<int32_t>{12, 14}));
    ASSERT_EQ(exists->getInstances().size(), 2u);
    EXPECT_EQ(exists->getInstances()[0].get(), formulas[2].get());
    EXPECT_EQ(exists->getInstances()[1].get(), formulas[4].get());
    EXPECT_EQ(formulas[1]->getReferenceCount(), 1);  // released

    // Positions out of order or out of range are refused with nothing changed.
    EXPECT_THROW(exists->eraseInstances({1, 0}), Bug);
    EXPECT_THROW(exists->eraseInstances({2}), Bug);
    EXPECT_EQ(exists->getInstanceIds(), (std::vector<int32_t>{12, 14}));
}

TEST_F(MitlFormulaTest, ContainsNextLooksOutsideQuantifiersOnly) {
    struct Case {
        const char* name;
        MitlRef formula;
        bool expected;
    };
    // containsNext looks into both operands of a conjunction, a disjunction and an until, but not
    // into a quantifier's body, so next(flag()) under a for-all does not count.
    const Case cases[] = {
        {"atom", p(), false},
        {"next", next(p()), true},
        {"left operand", conj(next(p()), q()), true},
        {"right operand", disj(p(), next(q())), true},
        {"until", until(p(), next(q()), 0, 1), true},
        {"none", release(p(), q(), 0, 1), false},
        {"inside a quantifier", MitlRef(new MitlForall(instanceVar, next(flag()), 0)), false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.formula->containsNext(), c.expected) << c.name;
}

TEST_F(MitlFormulaTest, CollectAtomsDepthFirstWithRepetitions) {
    MitlRef atomP = p();
    MitlRef atomQ = q();
    std::vector<ExpressionRef> atoms;
    // collectAtoms appends each atom's variable expression, not the atom node itself, going depth
    // first from left to right; here that gives p, then q from under the next.
    conj(atomP, next(atomQ))->collectAtoms(atoms);
    ASSERT_EQ(atoms.size(), 2u);
    EXPECT_EQ(atoms[0].get(), pVar.get());
    EXPECT_EQ(atoms[1].get(), qVar.get());

    atoms.clear();
    // The p inside the quantifier is skipped, so the result is q and p from the until, then q
    // again from the conjunction; an atom that occurs twice is appended twice.
    MitlRef quantified(new MitlExists(instanceVar, atomP, 0));
    disj(until(atomQ, atomP, 0, 1), conj(quantified, atomQ))->collectAtoms(atoms);
    ASSERT_EQ(atoms.size(), 3u);
    EXPECT_EQ(atoms[0].get(), qVar.get());
    EXPECT_EQ(atoms[1].get(), pVar.get());
    EXPECT_EQ(atoms[2].get(), qVar.get());
}

TEST_F(MitlFormulaTest, NodesHoldAndReleaseTheirParts) {
    MitlRef atomP = p();
    MitlRef atomQ = q();
    {
        // Each node holds its operands: atomP gains one reference from the until, and atomQ gains
        // one from the next.
        MitlRef formula = until(atomP, next(atomQ), 0, 1);
        EXPECT_EQ(atomP->getReferenceCount(), 2);
        EXPECT_EQ(atomQ->getReferenceCount(), 2);
        // Using one subformula for both operands adds a reference for each slot, so with the local
        // ref the count is 3.
        MitlRef shared = conj(formula, formula);
        EXPECT_EQ(formula->getReferenceCount(), 3);
    }
    // Leaving the block frees the whole tree, and each atom is back to its single local reference.
    EXPECT_EQ(atomP->getReferenceCount(), 1);
    EXPECT_EQ(atomQ->getReferenceCount(), 1);
    // The atom keeps its variable alive, so pVar counts one reference from the fixture and one
    // from the atom node.
    EXPECT_EQ(pVar->getReferenceCount(), 2);  // fixture and atom
}

TEST_F(MitlFormulaTest, MissingPartsAreRefused) {
    // Every constructor refuses a missing part with Bug: a missing operand, an empty atom
    // expression, or a null quantifier variable.
    EXPECT_THROW(smc::MitlConj(p(), MitlRef()), Bug);
    EXPECT_THROW(smc::MitlNext{MitlRef()}, Bug);
    EXPECT_THROW(smc::MitlAtom(ExpressionRef(), VESK::expression_t()), Bug);
    EXPECT_THROW(MitlForall(base::ObjectRef<Variable>(), p(), 0), Bug);
}

}  // namespace
