// Alterator: the rewriter that progresses an MITL formula over one observed
// state of a run. alter(f, state, t) answers the formula that the rest of the
// run must satisfy when f must hold at the observed state and t model time
// passes until the next observation: atoms are decided on the state, windows
// of until and release move down by t (the lower bound never below 0), next
// operators are consumed, and decided operands are simplified away. Once the
// answer is the constant true or false the run's verdict is known.
//
// Representation: the observed state (not owned; quantifier variables are
// written into it), the step t, and the formula of the last visit.
//
// Sharing: unchanged sub-formulas are shared by reference; the rewriter
// allocates only what changes, and fresh MitlTrue / MitlFalse nodes for
// constants. An expanded quantifier inside the formula is updated in place;
// every other node of the input is left as it was.
#pragma once

#include "smc/mitl_expr.h"

#include <cstdint>
#include <vector>

class PublicState;

namespace smc {

class MitlQuantifier;

class Alterator final : public MitlVisitor {
public:
    // Pre: formula is not null; quantifier template indexes name dynamic
    // templates of the state (no live instance is assumed otherwise).
    // Errors of atom evaluation (CannotEvaluateExpression) propagate.
    MitlRef alter(const MitlRef& formula, PublicState& state, double step);

    void visitConj(const base::ObjectRef<MitlConj>& node) override;
    void visitDisj(const base::ObjectRef<MitlDisj>& node) override;
    void visitUntil(const base::ObjectRef<MitlUntil>& node) override;
    void visitRelease(const base::ObjectRef<MitlRelease>& node) override;
    void visitAtom(const base::ObjectRef<MitlAtom>& node) override;
    void visitNext(const base::ObjectRef<MitlNext>& node) override;
    void visitTrue(const base::ObjectRef<MitlTrue>& node) override;
    void visitFalse(const base::ObjectRef<MitlFalse>& node) override;
    void visitExists(const base::ObjectRef<MitlExists>& node) override;
    void visitForall(const base::ObjectRef<MitlForall>& node) override;

private:
    // R(f): the rewriting of f with the same state and step.
    MitlRef rewrite(const MitlRef& formula);
    // A quantifier's rewriting; `forall` selects which constant decides it
    // (false for a for-all, true for an exists) and which drops an instance.
    void visitQuantifier(MitlQuantifier& node, bool forall);
    void expand(MitlQuantifier& node, bool forall);
    void update(MitlQuantifier& node, bool forall);

    PublicState* state_ = nullptr;
    double step_ = 0.0;
    MitlRef result_;
};

}  // namespace smc
