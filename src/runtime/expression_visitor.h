// Double dispatch over the run-time expression classes.
//
// Every visit has an empty default, so a visitor overrides only what it needs.
// Composite expressions visit their operands first (left before right), then
// themselves; variables, double constants and the dynamic-template iterations
// are not visited at all. ClockInfExpr reaches visitClockSupExpr (it inherits
// the accept of ClockSupExpr); the run-time type tells the two apart.
#pragma once

class Product;
class CommaExpression;
class Constant;
class NotExpression;
class DeadlockExpr;
class NotDeadlockExpr;
class ClockExpr;
class AndExpr;
class OrExpr;
class SumExpr;
class SimpleConstraintExpr;
class ClockSupExpr;
class ClockInfExpr;
class DoubleClockExpr;

class ExpressionVisitor {
public:
    virtual ~ExpressionVisitor() = default;
    virtual void visitProduct(Product*) {}
    virtual void visitCommaExpression(CommaExpression*) {}
    virtual void visitConstant(Constant*) {}
    virtual void visitNotExpression(NotExpression*) {}
    virtual void visitDeadlockExpr(DeadlockExpr*) {}
    virtual void visitNotDeadlockExpr(NotDeadlockExpr*) {}
    virtual void visitClockExpr(ClockExpr*) {}
    virtual void visitAndExpr(AndExpr*) {}
    virtual void visitOrExpr(OrExpr*) {}
    virtual void visitSumExpr(SumExpr*) {}
    virtual void visitSimpleConstraintExpr(SimpleConstraintExpr*) {}
    virtual void visitClockSupExpr(ClockSupExpr*) {}
    virtual void visitClockInfExpr(ClockInfExpr*) {}
    virtual void visitDoubleClockExpr(DoubleClockExpr*) {}
};
