// The ten node classes of an MITL formula (MitlExpr, mitl_expr.h).
//
// Every node starts with a reference count of zero and holds a reference on
// each formula or expression it stores; releasing the last reference to a
// node releases what it holds. Flags of the Expression part: binary, next and
// quantifier nodes clear them all; an atom copies `trivial` and `convex` from
// its compiled expression; the constants have `trivial` set.
//
// Windows of until and release are relative: [lower, upper] in model time from
// the position where the formula is evaluated; `marker` is 0 in every formula
// the engine builds and only shows in the printed text.
//
// Quantifiers over the live instances of a dynamic template: as built, a
// quantifier is unexpanded with empty lists; the rewriter makes expanded
// copies that list one undecided instance formula per instance id (the two
// lists always have the same length) and updates them in place run by run.
// An expanded for-all with no instance left is true, an expanded exists with
// none left is false; an unexpanded one is neither.
#pragma once

#include "model/expression.h"
#include "runtime/variable.h"
#include "smc/mitl_expr.h"

#include <cstdint>
#include <vector>

namespace smc {

// Shared part of conjunction, disjunction, until and release.
class MitlBinary : public MitlExpr {
public:
    const MitlRef& getLeft() const { return left_; }
    const MitlRef& getRight() const { return right_; }
    void collectAtoms(std::vector<ExpressionRef>& atoms) override;
    bool containsNext() const override { return left_->containsNext() || right_->containsNext(); }

protected:
    MitlBinary(const MitlRef& left, const MitlRef& right);
    // Pre: both operands are set. Releases the right operand first.
    ~MitlBinary() override;

    MitlRef left_;
    MitlRef right_;
};

class MitlConj final : public MitlBinary {
public:
    MitlConj(const MitlRef& left, const MitlRef& right) : MitlBinary(left, right) {}
    void accept(MitlVisitor& visitor) override;
    std::ostream& print(std::ostream& out) const override;
};

class MitlDisj final : public MitlBinary {
public:
    MitlDisj(const MitlRef& left, const MitlRef& right) : MitlBinary(left, right) {}
    void accept(MitlVisitor& visitor) override;
    std::ostream& print(std::ostream& out) const override;
};

// Shared part of until and release: the operands and the window.
class MitlTimed : public MitlBinary {
public:
    double getLower() const { return lower_; }
    double getUpper() const { return upper_; }
    int32_t getMarker() const { return marker_; }

protected:
    MitlTimed(const MitlRef& left, const MitlRef& right, double lower, double upper, int32_t marker)
        : MitlBinary(left, right), lower_(lower), upper_(upper), marker_(marker) {}
    std::ostream& printTimed(std::ostream& out, const char* op) const;

    double lower_;
    double upper_;
    int32_t marker_;
};

// left holds until right holds, right within [lower, upper].
class MitlUntil final : public MitlTimed {
public:
    MitlUntil(const MitlRef& left, const MitlRef& right, double lower, double upper, int32_t marker = 0)
        : MitlTimed(left, right, lower, upper, marker) {}
    void accept(MitlVisitor& visitor) override;
    std::ostream& print(std::ostream& out) const override { return printTimed(out, "U["); }
};

// right holds throughout [lower, upper] unless released by left.
class MitlRelease final : public MitlTimed {
public:
    MitlRelease(const MitlRef& left, const MitlRef& right, double lower, double upper, int32_t marker = 0)
        : MitlTimed(left, right, lower, upper, marker) {}
    void accept(MitlVisitor& visitor) override;
    std::ostream& print(std::ostream& out) const override { return printTimed(out, "R["); }
};

// The operand holds at the next observed state.
class MitlNext final : public MitlExpr {
public:
    explicit MitlNext(const MitlRef& sub);
    const MitlRef& getSub() const { return sub_; }
    void collectAtoms(std::vector<ExpressionRef>& atoms) override { sub_->collectAtoms(atoms); }
    void accept(MitlVisitor& visitor) override;
    bool containsNext() const override { return true; }
    std::ostream& print(std::ostream& out) const override;

private:
    MitlRef sub_;
};

// An atomic proposition: a compiled predicate on a concrete state (non-zero
// means true) and the parsed expression it came from, kept for printing.
class MitlAtom final : public MitlExpr {
public:
    // Pre: expr is not null (Bug otherwise). oldSyntax selects how the
    // source is printed.
    MitlAtom(const ExpressionRef& expr, const VESK::expression_t& source, bool oldSyntax = false);
    const ExpressionRef& getExpression() const { return expr_; }
    const VESK::expression_t& getSource() const { return source_; }
    void collectAtoms(std::vector<ExpressionRef>& atoms) override { atoms.push_back(expr_); }
    void accept(MitlVisitor& visitor) override;
    bool containsNext() const override { return false; }
    std::ostream& print(std::ostream& out) const override;

private:
    ExpressionRef expr_;
    VESK::expression_t source_;
    bool oldSyntax_;
};

class MitlTrue final : public MitlExpr {
public:
    MitlTrue() { trivial = true; }
    void collectAtoms(std::vector<ExpressionRef>&) override {}
    bool isTrue() const override { return true; }
    void accept(MitlVisitor& visitor) override;
    bool containsNext() const override { return false; }
    std::ostream& print(std::ostream& out) const override;
};

class MitlFalse final : public MitlExpr {
public:
    MitlFalse() { trivial = true; }
    void collectAtoms(std::vector<ExpressionRef>&) override {}
    bool isFalse() const override { return true; }
    void accept(MitlVisitor& visitor) override;
    bool containsNext() const override { return false; }
    std::ostream& print(std::ostream& out) const override;
};

// Shared part of the two quantifiers over the live instances of a dynamic
// template. `variable` stands for the instance in `body`; the rewriter
// stores an instance id in it before it rewrites the body or an instance
// formula. Atoms and next operators inside are not seen from outside.
class MitlQuantifier : public MitlExpr {
public:
    bool isExpanded() const { return expanded_; }
    const base::ObjectRef<Variable>& getVariable() const { return variable_; }
    const MitlRef& getBody() const { return body_; }
    int32_t getTemplateIndex() const { return templateIndex_; }
    const std::vector<MitlRef>& getInstances() const { return instances_; }
    const std::vector<int32_t>& getInstanceIds() const { return instanceIds_; }

    // Marks the quantifier expanded (a fresh copy made by the rewriter).
    void markExpanded() { expanded_ = true; }
    // Appends one instance formula and its id; the quantifier is expanded.
    void addInstance(int32_t id, const MitlRef& formula);
    // Replaces the instance formula at a position. Pre: position < size.
    void replaceInstance(size_t position, const MitlRef& formula);
    // Removes the entries at the given ascending positions, keeping the order
    // of the others. Pre: ascending, each < size (Bug otherwise).
    void eraseInstances(const std::vector<size_t>& positions);

    void collectAtoms(std::vector<ExpressionRef>&) override {}
    bool containsNext() const override { return false; }

protected:
    // Pre: variable and body are not null (Bug otherwise).
    MitlQuantifier(const base::ObjectRef<Variable>& variable, const MitlRef& body, int32_t templateIndex);
    bool decided() const { return expanded_ && instances_.empty(); }
    // "(", each instance formula followed by joint, then "=".
    std::ostream& printInstances(std::ostream& out, const char* joint) const;

private:
    bool expanded_ = false;
    base::ObjectRef<Variable> variable_;
    MitlRef body_;
    int32_t templateIndex_;
    std::vector<MitlRef> instances_;
    std::vector<int32_t> instanceIds_;
};

// Some live instance of the template satisfies the body.
class MitlExists final : public MitlQuantifier {
public:
    MitlExists(const base::ObjectRef<Variable>& variable, const MitlRef& body, int32_t templateIndex)
        : MitlQuantifier(variable, body, templateIndex) {}
    bool isFalse() const override { return decided(); }
    void accept(MitlVisitor& visitor) override;
    std::ostream& print(std::ostream& out) const override { return printInstances(out, "||"); }
};

// Every live instance of the template satisfies the body.
class MitlForall final : public MitlQuantifier {
public:
    MitlForall(const base::ObjectRef<Variable>& variable, const MitlRef& body, int32_t templateIndex)
        : MitlQuantifier(variable, body, templateIndex) {}
    bool isTrue() const override { return decided(); }
    void accept(MitlVisitor& visitor) override;
    std::ostream& print(std::ostream& out) const override;
};

}  // namespace smc
