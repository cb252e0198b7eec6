// The run-time expression: the compiled form of every guard, invariant, update,
// progress measure and query predicate.
//
// An Expression is reference counted (base::Object; the holder that drops the
// count to 0 destroys it). It evaluates itself on a PublicState to a 32-bit
// integer (0 false, non-zero true; real results go to the state's doubleRet),
// produces its own negation, accepts an ExpressionVisitor, and carries:
//   trivial        it only reads and writes discrete data: it never tests,
//                  constrains or assigns a clock, so it leaves a zone alone
//   convex         for a fixed discrete part its clock valuations form one zone
//   involvesClocks an edge guard whose source text mentions a clock
//   doubleResult   it leaves a real result in the state's doubleRet
//   dynamic        it ranges over the live instances of dynamic templates
//                  (the statistical engine brackets its evaluation)
//   observeAcrossDelays  set by the property preparation on observed
//                  predicates: a simulation looks for the instants inside a
//                  delay at which the value changes
//   reads, writes  ascending ids (the System's variable numbering) of the
//                  variables it reads and writes (an IdSet: a set of one id
//                  takes no heap, so variables stay small)
// Subclasses set the flags in their constructors; all start false.
#pragma once

#include "base/object.h"
#include "runtime/id_set.h"

#include <cstdint>
#include <set>
#include <string>

class Expression;
class ExpressionVisitor;
class PublicState;
class Variable;

using ExpressionRef = base::ObjectRef<Expression>;
using VariableSet = std::set<int32_t>;

class Expression : public base::Object {
public:
    ~Expression() override = default;

    virtual void accept(ExpressionVisitor& visitor) = 0;
    // A new or existing expression that holds exactly where this one does not.
    virtual ExpressionRef negate() = 0;
    // May throw CannotEvaluateExpression for faults of the model.
    virtual int32_t evaluate(PublicState& state) = 0;
    virtual bool isConstant() const { return false; }
    // True for an expression that ranges over the instances of a dynamic
    // template; only such an expression implements the four operations below,
    // which throw Bug elsewhere.
    virtual bool isForeach() const { return false; }
    virtual void setVal(int32_t value);
    virtual Variable* getVariable();
    virtual int32_t getRange();
    virtual std::string getName() const;

    bool trivial = false;
    bool convex = false;
    bool involvesClocks = false;
    bool doubleResult = false;
    bool dynamic = false;
    bool observeAcrossDelays = false;
    IdSet reads;
    IdSet writes;

protected:
    Expression() = default;
    // Adds the other expression's reads and writes to this one's.
    void addVariablesOf(const Expression& other);
};

// The operand of an expression that combines trivial expressions only.
// Throws Bug with the message when it is not trivial.
const ExpressionRef& requireTrivial(const ExpressionRef& operand, const char* message);

// Base of the expressions that touch no clock; negation wraps them in a
// NotExpression. Accept and evaluate stay pure.
class TrivialExpression : public Expression {
public:
    ExpressionRef negate() override;
};
