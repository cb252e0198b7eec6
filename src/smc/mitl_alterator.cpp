#include "smc/mitl_alterator.h"

#include "runtime/public_state.h"
#include "smc/mitl_nodes.h"

namespace smc {

namespace {

MitlRef newTrue() { return MitlRef(new MitlTrue()); }
MitlRef newFalse() { return MitlRef(new MitlFalse()); }
MitlRef newConstant(bool value) { return value ? newTrue() : newFalse(); }

// The lower bound of a window after t has passed: never below 0.
double shiftedLower(double lower, double t) { return lower - t > 0 ? lower - t : 0.0; }

}  // namespace

MitlRef Alterator::alter(const MitlRef& formula, PublicState& state, double step) {
    state_ = &state;
    step_ = step;
    formula->accept(*this);
    return result_;
}

MitlRef Alterator::rewrite(const MitlRef& formula) {
    formula->accept(*this);
    return std::move(result_);
}

void Alterator::visitAtom(const base::ObjectRef<MitlAtom>& node) {
    result_ = newConstant(node->getExpression()->evaluate(*state_) != 0);
}

void Alterator::visitTrue(const base::ObjectRef<MitlTrue>&) { result_ = newTrue(); }

void Alterator::visitFalse(const base::ObjectRef<MitlFalse>&) { result_ = newFalse(); }

void Alterator::visitNext(const base::ObjectRef<MitlNext>& node) { result_ = node->getSub(); }

// Both operands are rewritten, left first, before the result is simplified.
void Alterator::visitConj(const base::ObjectRef<MitlConj>& node) {
    MitlRef left = rewrite(node->getLeft());
    MitlRef right = rewrite(node->getRight());
    if (left->isFalse() || right->isFalse()) {
        result_ = newFalse();
    } else if (left->isTrue() && right->isTrue()) {
        result_ = newTrue();
    } else if (left->isTrue()) {
        result_ = std::move(right);
    } else if (right->isTrue()) {
        result_ = std::move(left);
    } else {
        result_ = MitlRef(new MitlConj(left, right));
    }
}

void Alterator::visitDisj(const base::ObjectRef<MitlDisj>& node) {
    MitlRef left = rewrite(node->getLeft());
    MitlRef right = rewrite(node->getRight());
    if (left->isTrue() || right->isTrue()) {
        result_ = newTrue();
    } else if (left->isFalse() && right->isFalse()) {
        result_ = newFalse();
    } else if (left->isFalse()) {
        result_ = std::move(right);
    } else if (right->isFalse()) {
        result_ = std::move(left);
    } else {
        result_ = MitlRef(new MitlDisj(left, right));
    }
}

// l U[a;b] r: r must come within the window, l must hold until it does.
void Alterator::visitUntil(const base::ObjectRef<MitlUntil>& node) {
    const double a = node->getLower();
    const double b = node->getUpper();
    const double t = step_;
    const bool windowOpen = a <= 0;
    const bool windowLasts = b - t >= 0;  // false when b - t is no number: the window has passed
    if (!windowLasts) {
        result_ = windowOpen ? rewrite(node->getRight()) : newFalse();
        return;
    }
    MitlRef shifted(new MitlUntil(node->getLeft(), node->getRight(), shiftedLower(a, t), b - t, 0));
    if (windowOpen) {
        MitlRef next(new MitlNext(shifted));
        MitlRef waiting(new MitlConj(node->getLeft(), next));
        result_ = rewrite(MitlRef(new MitlDisj(node->getRight(), waiting)));
    } else {
        MitlRef next(new MitlNext(shifted));
        result_ = rewrite(MitlRef(new MitlConj(node->getLeft(), next)));
    }
}

// l R[a;b] r: r must hold throughout the window unless l released it.
void Alterator::visitRelease(const base::ObjectRef<MitlRelease>& node) {
    const double a = node->getLower();
    const double b = node->getUpper();
    const double t = step_;
    // t > b, written as for until so that an infinite step past an infinite
    // window (b - t no number) also closes it.
    if (!(b - t >= 0)) {
        result_ = rewrite(node->getRight());
        return;
    }
    MitlRef shifted(new MitlRelease(node->getLeft(), node->getRight(), shiftedLower(a, t), b - t, 0));
    if (a <= 0) {
        MitlRef next(new MitlNext(shifted));
        MitlRef released(new MitlDisj(node->getLeft(), next));
        result_ = rewrite(MitlRef(new MitlConj(node->getRight(), released)));
    } else {
        result_ = std::move(shifted);  // X S rewrites to S
    }
}

void Alterator::visitForall(const base::ObjectRef<MitlForall>& node) { visitQuantifier(*node, true); }

void Alterator::visitExists(const base::ObjectRef<MitlExists>& node) { visitQuantifier(*node, false); }

void Alterator::visitQuantifier(MitlQuantifier& node, bool forall) {
    if (node.isExpanded()) {
        update(node, forall);
    } else {
        expand(node, forall);
    }
}

// First rewriting: one instance formula per instance alive now. An instance
// whose body is decided against the quantifier decides it; one decided for it
// is dropped.
void Alterator::expand(MitlQuantifier& node, bool forall) {
    const std::span<const int32_t> live = state_->getLiveInstances(node.getTemplateIndex());
    const std::vector<int32_t> ids(live.begin(), live.end());
    if (ids.empty()) {
        result_ = newConstant(forall);
        return;
    }
    base::ObjectRef<MitlQuantifier> expanded;
    if (forall) {
        expanded = new MitlForall(node.getVariable(), node.getBody(), node.getTemplateIndex());
    } else {
        expanded = new MitlExists(node.getVariable(), node.getBody(), node.getTemplateIndex());
    }
    expanded->markExpanded();
    for (int32_t id : ids) {
        node.getVariable()->setValue(*state_, id);
        MitlRef body = rewrite(node.getBody());
        if (forall ? body->isFalse() : body->isTrue()) {
            result_ = std::move(body);
            return;
        }
        if (forall ? body->isTrue() : body->isFalse()) continue;
        expanded->addInstance(id, body);
    }
    // With every instance dropped the expanded quantifier is decided for
    // itself (true for a for-all, false for an exists).
    result_ = expanded;
}

// Later rewritings update the expanded quantifier in place.
void Alterator::update(MitlQuantifier& node, bool forall) {
    std::vector<size_t> decidedFor;
    for (size_t i = 0; i < node.getInstances().size(); ++i) {
        node.getVariable()->setValue(*state_, node.getInstanceIds()[i]);
        MitlRef formula = rewrite(node.getInstances()[i]);
        if (forall ? formula->isFalse() : formula->isTrue()) {
            result_ = std::move(formula);
            return;
        }
        if (forall ? formula->isTrue() : formula->isFalse()) {
            decidedFor.push_back(i);
        } else {
            node.replaceInstance(i, formula);
        }
    }
    node.eraseInstances(decidedFor);
    result_ = MitlRef(&node);
}

}  // namespace smc
