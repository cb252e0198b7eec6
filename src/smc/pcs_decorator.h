// PCSDecorator: finds the earliest instant, from a concrete state, at which a
// part of an evaluated expression changes value while time passes.
//
// Clock constraints are solved for the delay by an embedded CSDecorator over
// the same state and rates; every sub-expression that brackets itself with
// beginEvaluation/endEvaluation (observed predicates, dynamic sums) starts a
// fresh window and, when it ends, folds the first switching instant of its
// window into nextChange (the earliest positive one seen). Clock tests of
// compiled code (satisfies, compareClocks) answer their truth now and fold
// the delay at which it changes into nextChange themselves.
//
// Representation: the wrapped state and rates (not owned), the embedded
// decorator, nextChange (0: no change found). A stack object of one
// evaluation.
#pragma once

#include "smc/cs_decorator.h"

namespace smc {

class PCSDecorator : public StateDecorator {
public:
    // Pre: state is a ConcreteState; rates has one entry per clock of it.
    PCSDecorator(PublicState* state, const double* rates) : StateDecorator(state), window_(state, rates) {}

    bool constrain(const dbm::DiffConstraint* c, uint32_t n) override { return window_.constrain(c, n); }
    bool satisfiesDouble(int32_t i, int32_t j, double bound, bool strict) override {
        return window_.satisfiesDouble(i, j, bound, strict);
    }
    bool satisfies(int32_t i, int32_t j, int32_t raw) override;
    bool compareClocks(int32_t i, int32_t j, double bound, int32_t relation) override;
    void beginEvaluation() override { window_.resetWindow(); }
    void endEvaluation() override;

    double nextChange = 0.0;

private:
    void foldChange(double a);

    CSDecorator window_;
};

}  // namespace smc
