/*
 * Implements the MITL formula nodes: construction checks, printing, visitor dispatch and in-place
 * edits of quantifier instance lists. Each accept wraps this in a counted handle and calls the
 * visitor method of its own kind, so visitors such as the measures tell kinds apart without casts.
 * Binary nodes print in parenthesised infix form, timed ones with their window, and atoms print
 * the source they were parsed from. The parallel lists instances_ and instanceIds_ grow only
 * through addInstance and shrink only through eraseInstances, which keeps them the same length.
 */
#include "smc/mitl_nodes.h"

#include "runtime/runtime_errors.h"

#include <ostream>

namespace smc {

// Formulas have no read set; any call throws Bug.
const VariableSet& MitlExpr::getReads() const { throw Bug("getReads should not be called on MitlExpressions"); }

MitlBinary::MitlBinary(const MitlRef& left, const MitlRef& right) : left_(left), right_(right) {
    // After this check, left_ and right_ are set, so later members dereference them without a
    // test.
    if (!left_ || !right_) throw Bug("MITL connective without an operand");
}

MitlBinary::~MitlBinary() {
    right_.reset();
    left_.reset();
}

void MitlBinary::collectAtoms(std::vector<ExpressionRef>& atoms) {
    left_->collectAtoms(atoms);
    right_->collectAtoms(atoms);
}

void MitlConj::accept(MitlVisitor& visitor) { visitor.visitConj(base::ObjectRef<MitlConj>(this)); }

std::ostream& MitlConj::print(std::ostream& out) const {
    out << '(';
    left_->print(out) << "/\\";
    return right_->print(out) << ')';
}

void MitlDisj::accept(MitlVisitor& visitor) { visitor.visitDisj(base::ObjectRef<MitlDisj>(this)); }

std::ostream& MitlDisj::print(std::ostream& out) const {
    out << '(';
    left_->print(out) << "\\/";
    return right_->print(out) << ')';
}

std::ostream& MitlTimed::printTimed(std::ostream& out, const char* op) const {
    out << '(';
    // Example: with operands printing as p and q, an until over [2, 5] prints (pU[2;5]q).
    left_->print(out) << op << lower_ << ';' << upper_ << ']';
    // Any non-zero marker adds one star; its value is never printed.
    if (marker_ != 0) out << '*';
    return right_->print(out) << ')';
}

void MitlUntil::accept(MitlVisitor& visitor) { visitor.visitUntil(base::ObjectRef<MitlUntil>(this)); }

void MitlRelease::accept(MitlVisitor& visitor) { visitor.visitRelease(base::ObjectRef<MitlRelease>(this)); }

MitlNext::MitlNext(const MitlRef& sub) : sub_(sub) {
    if (!sub_) throw Bug("MITL next operator without an operand");
}

void MitlNext::accept(MitlVisitor& visitor) { visitor.visitNext(base::ObjectRef<MitlNext>(this)); }

std::ostream& MitlNext::print(std::ostream& out) const {
    out << "(X ";
    return sub_->print(out) << ')';
}

MitlAtom::MitlAtom(const ExpressionRef& expr, const VESK::expression_t& source, bool oldSyntax)
    : expr_(expr), source_(source), oldSyntax_(oldSyntax) {
    if (!expr_) throw Bug("MITL atom without a compiled expression");
    // Copied so that code reading the Expression flags sees the compiled predicate's properties on
    // the atom.
    trivial = expr_->trivial;
    convex = expr_->convex;
}

void MitlAtom::accept(MitlVisitor& visitor) { visitor.visitAtom(base::ObjectRef<MitlAtom>(this)); }

std::ostream& MitlAtom::print(std::ostream& out) const { return out << source_.render(oldSyntax_); }

void MitlTrue::accept(MitlVisitor& visitor) { visitor.visitTrue(base::ObjectRef<MitlTrue>(this)); }

std::ostream& MitlTrue::print(std::ostream& out) const { return out << "(true)"; }

void MitlFalse::accept(MitlVisitor& visitor) { visitor.visitFalse(base::ObjectRef<MitlFalse>(this)); }

std::ostream& MitlFalse::print(std::ostream& out) const { return out << "(false)"; }

MitlQuantifier::MitlQuantifier(const base::ObjectRef<Variable>& variable, const MitlRef& body, int32_t templateIndex)
    : variable_(variable), body_(body), templateIndex_(templateIndex) {
    if (!variable_ || !body_) throw Bug("MITL quantifier without a variable or a body");
}

void MitlQuantifier::addInstance(int32_t id, const MitlRef& formula) {
    instances_.push_back(formula);
    instanceIds_.push_back(id);
    // Any addition marks the quantifier expanded, even after all instances were erased.
    expanded_ = true;
}

void MitlQuantifier::replaceInstance(size_t position, const MitlRef& formula) {
    if (position >= instances_.size()) throw Bug("MITL instance position out of range");
    instances_[position] = formula;
}

void MitlQuantifier::eraseInstances(const std::vector<size_t>& positions) {
    if (positions.empty()) return;
    // Every position is checked before anything moves, so a Bug leaves both lists unchanged.
    for (size_t k = 0; k < positions.size(); ++k) {
        if (positions[k] >= instances_.size() || (k > 0 && positions[k] <= positions[k - 1])) {
            throw Bug("MITL instance positions not ascending or out of range");
        }
    }
    size_t next = 0;  // next position to erase
    size_t kept = 0;
    // One compacting pass moves each kept entry down to slot kept. Example: a, b, c, d with
    // positions {1, 3} keep a and c in slots 0 and 1, and kept ends at 2.
    for (size_t i = 0; i < instances_.size(); ++i) {
        if (next < positions.size() && positions[next] == i) {
            ++next;
            continue;
        }
        if (kept != i) {
            instances_[kept] = std::move(instances_[i]);
            instanceIds_[kept] = instanceIds_[i];
        }
        ++kept;
    }
    instances_.resize(kept);
    instanceIds_.resize(kept);
}

std::ostream& MitlQuantifier::printInstances(std::ostream& out, const char* joint) const {
    out << '(';
    for (const MitlRef& instance : instances_) {
        // An empty slot prints as (NULL) instead of being dereferenced.
        if (instance) {
            instance->print(out);
        } else {
            out << "(NULL)";
        }
        out << joint;
    }
    return out << '=';
}

void MitlExists::accept(MitlVisitor& visitor) { visitor.visitExists(base::ObjectRef<MitlExists>(this)); }

void MitlForall::accept(MitlVisitor& visitor) { visitor.visitForall(base::ObjectRef<MitlForall>(this)); }

std::ostream& MitlForall::print(std::ostream& out) const {
    if (isTrue()) return out << "(true)" << std::endl;
    return printInstances(out, "&&");
}

}  // namespace smc
