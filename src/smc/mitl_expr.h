// MitlExpr: a formula of metric interval temporal logic as the statistical
// checker carries it along a simulated run, and MitlVisitor, the walk over its
// ten node classes (mitl_nodes.h).
//
// A formula is a run-time Expression, so a handle to it travels wherever an
// expression handle does, but as an expression it is inert: accept does
// nothing, negate answers the formula itself, evaluate answers 0. Its meaning
// lies in the formula operations below and in the rewriter (mitl_alterator.h),
// which progresses it state by state until it is the constant true or false.
//
// Nodes are counted (base::Object) and shared freely between formulas; every
// node is immutable after construction except an expanded quantifier, which
// the rewriter updates in place (mitl_nodes.h).
#pragma once

#include "runtime/expression.h"

#include <iosfwd>
#include <vector>

namespace smc {

class MitlExpr;
class MitlConj;
class MitlDisj;
class MitlUntil;
class MitlRelease;
class MitlAtom;
class MitlNext;
class MitlTrue;
class MitlFalse;
class MitlExists;
class MitlForall;

using MitlRef = base::ObjectRef<MitlExpr>;

// One operation per node class. Each receives a handle that holds the node for
// the duration of the call; a visitor keeps its result in its own state.
class MitlVisitor {
public:
    virtual void visitConj(const base::ObjectRef<MitlConj>& node) = 0;
    virtual void visitDisj(const base::ObjectRef<MitlDisj>& node) = 0;
    virtual void visitUntil(const base::ObjectRef<MitlUntil>& node) = 0;
    virtual void visitRelease(const base::ObjectRef<MitlRelease>& node) = 0;
    virtual void visitAtom(const base::ObjectRef<MitlAtom>& node) = 0;
    virtual void visitNext(const base::ObjectRef<MitlNext>& node) = 0;
    virtual void visitTrue(const base::ObjectRef<MitlTrue>& node) = 0;
    virtual void visitFalse(const base::ObjectRef<MitlFalse>& node) = 0;
    virtual void visitExists(const base::ObjectRef<MitlExists>& node) = 0;
    virtual void visitForall(const base::ObjectRef<MitlForall>& node) = 0;

protected:
    ~MitlVisitor() = default;
};

class MitlExpr : public Expression {
public:
    // The inert expression face of a formula.
    void accept(ExpressionVisitor&) override {}
    ExpressionRef negate() override { return ExpressionRef(this); }
    int32_t evaluate(PublicState&) override { return 0; }

    // Appends the compiled expressions of the atoms outside quantifiers, depth
    // first, left before right, with repetitions.
    virtual void collectAtoms(std::vector<ExpressionRef>& atoms) = 0;
    virtual bool isTrue() const { return false; }
    virtual bool isFalse() const { return false; }
    // Pre: the caller holds a reference (the visit takes and drops one).
    virtual void accept(MitlVisitor& visitor) = 0;
    // Whether a next operator occurs outside quantifiers.
    virtual bool containsNext() const = 0;
    // A formula has no read set of its own: always throws Bug.
    [[noreturn]] const VariableSet& getReads() const;
    virtual std::ostream& print(std::ostream& out) const = 0;

protected:
    MitlExpr() = default;
};

inline std::ostream& operator<<(std::ostream& out, const MitlExpr& formula) { return formula.print(out); }

}  // namespace smc
