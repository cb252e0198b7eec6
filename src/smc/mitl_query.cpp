/*
 * Implements the MITL query sink. Each put rewrites the current formula on the previously observed
 * state, records the formula's size, and raises the owner's flags once the formula is constant.
 * setOutputs and startRun must come before the first put, which otherwise throws Bug.
 */
#include "smc/mitl_query.h"

#include "pipeline/property_keys.h"
#include "pipeline/property_values.h"
#include "runtime/concrete_state.h"
#include "runtime/runtime_errors.h"

namespace smc {

ConcreteMitlQuery::ConcreteMitlQuery() = default;

ConcreteMitlQuery::~ConcreteMitlQuery() = default;

void ConcreteMitlQuery::setProperty(const char* key, void* value) {
    if (key != pipeline::keys::kExpression) return;
    Expression* expression = pipeline::read<pipeline::keys::kExpression>(value);
    auto* formula = dynamic_cast<MitlExpr*>(expression);
    // A null expression passes this check and clears the formula.
    if (expression != nullptr && formula == nullptr) {
        throw Bug("MITL query sink given an expression that is no formula");
    }
    formula_ = formula;
}

std::unique_ptr<ConcreteState> ConcreteMitlQuery::ownCopy(const ConcreteState& state) {
    auto copy = std::make_unique<ConcreteState>(state);
    if (state.getInstances() != nullptr) {
        copy->setInstances(new std::vector<DynamicInstances>(*state.getInstances()), true);
    }
    return copy;
}

void ConcreteMitlQuery::startRun(const MitlRef& formula, const ConcreteState& first) {
    formula_ = formula;
    previous_ = ownCopy(first);
}

void ConcreteMitlQuery::record(const MitlRef& formula) {
    const int32_t depth = depth_.depthOf(formula);
    const int32_t terms = terms_.termsOf(formula);
    if (!measure_) return;
    // With >=, a later formula of equal size replaces the record. Example: depths 3, 5, 5 keep the
    // third formula.
    if (!haveDepth_ || depth >= maxDepth_) {
        deepestFormula_ = formula;
        maxDepth_ = depth;
        haveDepth_ = true;
    }
    if (!haveTerms_ || terms >= maxTerms_) {
        largestFormula_ = formula;
        maxTerms_ = terms;
        haveTerms_ = true;
    }
}

bool ConcreteMitlQuery::put(ConcreteState* state) {
    if (decidedFlag_ == nullptr || verdictFlag_ == nullptr || delayStep_ == nullptr) {
        throw Bug("MITL query sink without outputs");
    }
    if (!formula_ || !previous_) throw Bug("MITL query sink without a formula or a previous state");
    // The new state is copied now but becomes previous_ only at the end, because the rewrite works
    // on the state observed before this one.
    std::unique_ptr<ConcreteState> next = ownCopy(*state);
    formula_ = alterator_.alter(formula_, *previous_, *delayStep_);
    record(formula_);
    if (formula_->isTrue()) {
        *verdictFlag_ = true;
        *decidedFlag_ = true;
    } else if (formula_->isFalse()) {
        *verdictFlag_ = false;
        *decidedFlag_ = true;
    }
    previous_ = std::move(next);
    // While the formula is undecided, the verdict flag keeps whatever value it held, and that
    // value is answered.
    return *verdictFlag_;
}

}  // namespace smc
