// The two size measures of an MITL formula that the formula checker records
// after every rewriting: DepthCalculator (nesting depth) and TermCalculator
// (number of leaves: atoms and constants).
//
// Depth: a leaf is 1; a next operator is 1 (its operand is not visited); a
// binary node is one more than the deeper operand; an unexpanded quantifier
// is the depth of its body; an expanded one counts its instance list as a
// chain of binary connectives nested to the right: 1 when decided or empty,
// else 1 + max over positions i of (depth of instance i + i).
// Terms: a leaf is 1; a next operator counts its operand; a binary node the
// sum of its operands; an unexpanded quantifier its body; an expanded one 0
// when decided, else the sum over its instances.
//
// Representation: the measure of the last formula visited. Each measure is
// one traversal without allocation beyond the visit handles.
#pragma once

#include "smc/mitl_expr.h"

#include <cstdint>

namespace smc {

class MitlBinary;
class MitlQuantifier;

class DepthCalculator final : public MitlVisitor {
public:
    // Pre: formula is not null.
    int32_t depthOf(const MitlRef& formula);

    void visitConj(const base::ObjectRef<MitlConj>& node) override;
    void visitDisj(const base::ObjectRef<MitlDisj>& node) override;
    void visitUntil(const base::ObjectRef<MitlUntil>& node) override;
    void visitRelease(const base::ObjectRef<MitlRelease>& node) override;
    void visitAtom(const base::ObjectRef<MitlAtom>&) override { value_ = 1; }
    void visitNext(const base::ObjectRef<MitlNext>&) override { value_ = 1; }
    void visitTrue(const base::ObjectRef<MitlTrue>&) override { value_ = 1; }
    void visitFalse(const base::ObjectRef<MitlFalse>&) override { value_ = 1; }
    void visitExists(const base::ObjectRef<MitlExists>& node) override;
    void visitForall(const base::ObjectRef<MitlForall>& node) override;

private:
    void binary(const MitlBinary& node);
    void quantifier(const MitlQuantifier& node);

    int32_t value_ = 0;
};

class TermCalculator final : public MitlVisitor {
public:
    // Pre: formula is not null.
    int32_t termsOf(const MitlRef& formula);

    void visitConj(const base::ObjectRef<MitlConj>& node) override;
    void visitDisj(const base::ObjectRef<MitlDisj>& node) override;
    void visitUntil(const base::ObjectRef<MitlUntil>& node) override;
    void visitRelease(const base::ObjectRef<MitlRelease>& node) override;
    void visitAtom(const base::ObjectRef<MitlAtom>&) override { value_ = 1; }
    void visitNext(const base::ObjectRef<MitlNext>& node) override;
    void visitTrue(const base::ObjectRef<MitlTrue>&) override { value_ = 1; }
    void visitFalse(const base::ObjectRef<MitlFalse>&) override { value_ = 1; }
    void visitExists(const base::ObjectRef<MitlExists>& node) override;
    void visitForall(const base::ObjectRef<MitlForall>& node) override;

private:
    void binary(const MitlBinary& node);
    // decided: the quantifier answers its own constant.
    void quantifier(const MitlQuantifier& node, bool decided);

    int32_t value_ = 0;
};

}  // namespace smc
