// An ExpressionVisitor that writes down the visits it receives, in order.
#pragma once

#include "runtime/expression_visitor.h"

#include <string>
#include <vector>

// Each visit method only appends one fixed word and goes no deeper, so a test can compare visits
// with the exact sequence of callbacks, repeats included.
class VisitRecorder : public ExpressionVisitor {
public:
    void visitProduct(Product*) override { visits.push_back("product"); }
    void visitCommaExpression(CommaExpression*) override { visits.push_back("comma"); }
    void visitConstant(Constant*) override { visits.push_back("constant"); }
    void visitNotExpression(NotExpression*) override { visits.push_back("not"); }
    void visitClockExpr(ClockExpr*) override { visits.push_back("clock"); }
    void visitAndExpr(AndExpr*) override { visits.push_back("and"); }
    void visitOrExpr(OrExpr*) override { visits.push_back("or"); }
    void visitSumExpr(SumExpr*) override { visits.push_back("sum"); }
    void visitSimpleConstraintExpr(SimpleConstraintExpr*) override { visits.push_back("simple"); }
    void visitClockSupExpr(ClockSupExpr*) override { visits.push_back("sup"); }
    void visitClockInfExpr(ClockInfExpr*) override { visits.push_back("inf"); }
    void visitDoubleClockExpr(DoubleClockExpr*) override { visits.push_back("double"); }

    // One entry per callback; the recorder never clears it, so entries from reuse accumulate.
    std::vector<std::string> visits;
};
