/*
 * Computes two size measures of an MITL formula by visiting it: nesting depth and number of
 * leaves. Each calculator keeps one register, value_, that every visit overwrites with the measure
 * of the node just visited. A parent therefore reads a child's measure right after calling accept
 * on it, and must copy it out before visiting the next child. depthOf and termsOf start the visit
 * at the root and answer the register.
 */
#include "smc/mitl_measures.h"

#include "smc/mitl_nodes.h"

#include <algorithm>

namespace smc {

int32_t DepthCalculator::depthOf(const MitlRef& formula) {
    formula->accept(*this);
    return value_;
}

void DepthCalculator::binary(const MitlBinary& node) {
    node.getLeft()->accept(*this);
    // Saved before the right visit overwrites value_. Example: left depth 2 and right depth 3 give
    // 4.
    const int32_t left = value_;
    node.getRight()->accept(*this);
    value_ = std::max(left, value_) + 1;
}

void DepthCalculator::visitConj(const base::ObjectRef<MitlConj>& node) { binary(*node); }
void DepthCalculator::visitDisj(const base::ObjectRef<MitlDisj>& node) { binary(*node); }
void DepthCalculator::visitUntil(const base::ObjectRef<MitlUntil>& node) { binary(*node); }
void DepthCalculator::visitRelease(const base::ObjectRef<MitlRelease>& node) { binary(*node); }

void DepthCalculator::quantifier(const MitlQuantifier& node) {
    if (!node.isExpanded()) {
        node.getBody()->accept(*this);
        return;
    }
    const std::vector<MitlRef>& instances = node.getInstances();
    // An expanded quantifier with no instances leaves deepest at 0 and gives 1. Example: instances
    // of depth 1 and 3 give max(1 + 0, 3 + 1) = 4, then 5.
    int32_t deepest = 0;
    for (size_t i = 0; i < instances.size(); ++i) {
        instances[i]->accept(*this);
        deepest = std::max(deepest, value_ + static_cast<int32_t>(i));
    }
    value_ = 1 + deepest;
}

void DepthCalculator::visitExists(const base::ObjectRef<MitlExists>& node) { quantifier(*node); }

void DepthCalculator::visitForall(const base::ObjectRef<MitlForall>& node) { quantifier(*node); }

int32_t TermCalculator::termsOf(const MitlRef& formula) {
    formula->accept(*this);
    return value_;
}

void TermCalculator::binary(const MitlBinary& node) {
    node.getLeft()->accept(*this);
    const int32_t left = value_;
    node.getRight()->accept(*this);
    value_ += left;
}

void TermCalculator::visitConj(const base::ObjectRef<MitlConj>& node) { binary(*node); }
void TermCalculator::visitDisj(const base::ObjectRef<MitlDisj>& node) { binary(*node); }
void TermCalculator::visitUntil(const base::ObjectRef<MitlUntil>& node) { binary(*node); }
void TermCalculator::visitRelease(const base::ObjectRef<MitlRelease>& node) { binary(*node); }

void TermCalculator::visitNext(const base::ObjectRef<MitlNext>& node) { node->getSub()->accept(*this); }

void TermCalculator::quantifier(const MitlQuantifier& node, bool decided) {
    if (!node.isExpanded()) {
        node.getBody()->accept(*this);
        return;
    }
    int32_t sum = 0;
    // A decided quantifier (a true for-all, a false exists) counts 0 terms without visiting its
    // instances.
    if (!decided) {
        for (const MitlRef& instance : node.getInstances()) {
            instance->accept(*this);
            sum += value_;
        }
    }
    value_ = sum;
}

void TermCalculator::visitExists(const base::ObjectRef<MitlExists>& node) { quantifier(*node, node->isFalse()); }

void TermCalculator::visitForall(const base::ObjectRef<MitlForall>& node) { quantifier(*node, node->isTrue()); }

}  // namespace smc
