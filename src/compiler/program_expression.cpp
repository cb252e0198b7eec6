// Program-backed expressions and the process-wide constant caches.
//
// The caches map each int and each double value to one shared Constant or
// DoubleConstant until the model is dropped (clearConstantCaches, through
// server/process_tables.h), so equal constant code of one model yields the
// same object. Doubles are keyed
// by their bit pattern, so 0.0 and -0.0 (and each NaN) keep their own object.
#include "compiler/program_expression.h"

#include "runtime/constant.h"
#include "runtime/public_state.h"
#include "runtime/runtime_errors.h"
#include "runtime/variable.h"

#include <bit>
#include <map>

using namespace bytecode;

namespace {

std::map<int32_t, ExpressionRef>& intCache() {
    static std::map<int32_t, ExpressionRef> cache;
    return cache;
}

std::map<uint64_t, ExpressionRef>& doubleCache() {
    static std::map<uint64_t, ExpressionRef> cache;
    return cache;
}

ExpressionRef sharedConstant(int32_t value) {
    ExpressionRef& entry = intCache()[value];
    if (!entry) entry = ExpressionRef(new Constant(value));
    return entry;
}

ExpressionRef sharedDoubleConstant(double value) {
    ExpressionRef& entry = doubleCache()[std::bit_cast<uint64_t>(value)];
    if (!entry) entry = ExpressionRef(new DoubleConstant(value));
    return entry;
}

}  // namespace

void clearConstantCaches() {
    intCache().clear();
    doubleCache().clear();
}

size_t constantCacheSize() { return intCache().size() + doubleCache().size(); }

ProgramExpression::ProgramExpression(ProgramRef program, int32_t start, const VariableSet& readSet,
                                     const VariableSet& writeSet)
    : program_(std::move(program)), start_(start) {
    trivial = true;
    convex = true;
    reads = readSet;
    writes = writeSet;
}

int32_t ProgramExpression::evaluate(PublicState& state) {
    try {
        return program_->evaluate(&state, start_);
    } catch (const CannotEvaluateExpression& error) {
        CannotEvaluateExpression copy(error);
        copy.setIndex(state.asSymbolic() != nullptr ? program_->context().symbolicIndex(state) : -1);
        throw copy;
    }
}

ExpressionRef Program::makeExpression(int32_t start, const VariableSet& readSet, const VariableSet& writeSet) {
    const int32_t first = opcodeAt(start);
    const int32_t next = first >= 0 && start + 1 + operandCount(first) < codeSize()
                             ? opcodeAt(start + 1 + operandCount(first))
                             : -1;
    if (first == kPush && next == kHalt) return sharedConstant(operand(start, 0));
    if (first == kDoublePush && next == kDoubleRet) return sharedDoubleConstant(doubleOperand(start));
    if (first == kLid && next == kHalt) {
        const VariableLists vars = context_->variables();
        const int32_t id = operand(start, 0);
        if (vars.contains(id)) return ExpressionRef(vars[id]);
    }
    return ExpressionRef(new ProgramExpression(ProgramRef(this), start, readSet, writeSet));
}
