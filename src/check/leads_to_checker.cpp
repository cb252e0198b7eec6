/*
 * Chains a premise search into a liveness checker. setProperty sends the job's expression 0 to the
 * premise and expression 1 to the liveness checker. It then passes every key to the premise and to
 * the compound base. initialise connects premise, liveness checker and sink in that order, and put
 * feeds start states to the premise alone.
 */
#include "check/leads_to_checker.h"

#include "check/abstract_job.h"
#include "check/liveness_checker.h"
#include "pipeline/property_values.h"
#include "runtime/runtime_errors.h"

LeadsToChecker* LeadsToChecker::create(Premise* premise, FilterConfiguration& registry) {
    return new LeadsToChecker(premise, registry);
}

LeadsToChecker::LeadsToChecker(Premise* premise, FilterConfiguration& registry) : premise_(premise) {
    // A null premise is rejected here, so every later method calls premise_ without a check.
    if (premise_ == nullptr) throw Bug("The leads-to search has no premise search");
    liveness_ = addMember(LivenessChecker::create(registry));
}

void LeadsToChecker::setProperty(const char* key, void* value) {
    using namespace pipeline;
    if (key == keys::kJob) {
        AbstractJob* job = read<keys::kJob>(value);
        if (job == nullptr) throw Bug("The leads-to search was given no job");
        send<keys::kSupFeedback>(*premise_, nullptr);
        ExpressionRef premise = job->getExpression(0);
        send<keys::kExpression>(*premise_, premise.get());
        ExpressionRef negatedConsequence = job->getExpression(1);
        send<keys::kExpression>(*liveness_, negatedConsequence.get());
    }
    premise_->setProperty(key, value);
    CompoundFilter::setProperty(key, value);
}

void LeadsToChecker::initialise() {
    premise_->connect(liveness_);
    liveness_->connect(sink_);
    premise_->initialise();
    CompoundFilter::initialise();
}

void LeadsToChecker::clear() {
    premise_->clear();
    CompoundFilter::clear();
}

bool LeadsToChecker::put(Successor* start) { return premise_->put(start); }
