// DeadlockExpr and NotDeadlockExpr: the run-time form of the query atom
// "deadlock" and of its negation.
//
// Evaluating either one restricts the zone of the symbolic state it is given:
// DeadlockExpr keeps the valuations from which no transition can ever be
// taken (the zone minus every enabled federation of DeadlockHelper),
// NotDeadlockExpr the union of the enabled federations. Both answer 1 when
// the restricted zone is not empty. Neither reads a variable, and all flags
// are false.
// Representation: the registry (not owned) and the system (counted), kept to
// build the negation; the helper, owned by the members together with the
// adapter that receives its federations; a work federation, empty between
// evaluations.
#pragma once

#include "check/deadlock_helper.h"
#include "pipeline/connectable_collection.h"
#include "runtime/expression.h"

class DeadlockExpr : public Expression {
public:
    DeadlockExpr(FilterConfiguration& registry, const SystemRef& system);
    ~DeadlockExpr() override;

    void accept(ExpressionVisitor& visitor) override;
    ExpressionRef negate() override;
    // Pre: state has a symbolic view.
    int32_t evaluate(PublicState& state) override;

private:
    bool subtractEnabled(dbm::fed_t* enabled);

    FilterConfiguration& registry_;
    DeadlockHelper* helper_;
    pipeline::ConnectableCollection members_;
    SystemRef system_;
    dbm::fed_t remaining_;
};

class NotDeadlockExpr : public Expression {
public:
    NotDeadlockExpr(FilterConfiguration& registry, const SystemRef& system);
    ~NotDeadlockExpr() override;

    void accept(ExpressionVisitor& visitor) override;
    ExpressionRef negate() override;
    // Pre: state has a symbolic view.
    int32_t evaluate(PublicState& state) override;

private:
    bool addEnabled(dbm::fed_t* enabled);

    FilterConfiguration& registry_;
    DeadlockHelper* helper_;
    SystemRef system_;
    pipeline::ConnectableCollection members_;
    dbm::fed_t enabled_;
};
