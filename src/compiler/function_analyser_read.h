// The walk that gathers what a function body may read: every expression of
// the statement tree (block initialisers, conditions, loop parts, returns)
// adds its read set, resolved by the analyser it is given, to one set, and
// so do the cells of a value-giving expression that is an lvalue itself
// (return x; if (x) ...).
// The analyser and the set belong to the caller and outlive the walk.
#pragma once

#include <cstdint>
#include <set>

#include "model/statement_visitor.h"

class ExpressionAnalyser;

class FunctionAnalyserRead : public VESK::ExpressionVisitor {
public:
    FunctionAnalyserRead(ExpressionAnalyser& analyser, std::set<int32_t>& reads) : analyser_(analyser), reads_(reads) {}

protected:
    void onExpression(VESK::expression_t expr) override;

private:
    ExpressionAnalyser& analyser_;
    std::set<int32_t>& reads_;
};
