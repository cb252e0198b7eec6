// Ranges, cells, read and write sets of parsed expressions (see expression_analyser.h).
#include "compiler/expression_analyser.h"

#include <algorithm>
#include <iostream>
#include <iterator>

#include <boost/format.hpp>

#include "compiler/function_analyser_read.h"
#include "compiler/no_state.h"
#include "compiler/range_arithmetic.h"
#include "model/declarations.h"
#include "model/model_exceptions.h"
#include "model/statement.h"
#include "runtime/runtime_errors.h"
#include "runtime/variable.h"

using namespace VESK;

namespace {

// Relies on NK_ASSIGN through NK_SHIFT_RIGHT_ASSIGN being contiguous in nodekind_t, so any kind
// placed between them also counts as an assignment; the four helpers below rely on contiguous
// ranges in the same way.
bool isAssignment(nodekind_t k) { return k >= NK_ASSIGN && k <= NK_SHIFT_RIGHT_ASSIGN; }
bool isIncrement(nodekind_t k) { return k >= NK_POST_INCREMENT && k <= NK_PRE_DECREMENT; }
bool isMathFunction(nodekind_t k) { return k >= NK_COS && k <= NK_FLOOR; }
bool isQuantifier(nodekind_t k) { return k >= NK_FORALL && k <= NK_SUM; }
bool isDynamic(nodekind_t k) { return k >= NK_SPAWN && k <= NK_PROCESS_MEMBER; }

// The operator code a compound assignment applies (+= is +, ...).
int32_t compoundOperator(nodekind_t k) {
    switch (k) {
    case NK_ADD_ASSIGN: return NK_ADD;
    case NK_SUBTRACT_ASSIGN: return NK_SUBTRACT;
    case NK_DIVIDE_ASSIGN: return NK_DIVIDE;
    case NK_REMAINDER_ASSIGN: return NK_REMAINDER;
    case NK_MULTIPLY_ASSIGN: return NK_MULTIPLY;
    case NK_BIT_AND_ASSIGN: return NK_BIT_AND;
    case NK_BIT_OR_ASSIGN: return NK_BIT_OR;
    case NK_BIT_XOR_ASSIGN: return NK_BIT_XOR;
    case NK_SHIFT_LEFT_ASSIGN: return NK_SHIFT_LEFT;
    // Every kind not listed maps to shift-right, including NK_SHIFT_RIGHT_ASSIGN and NK_ASSIGN;
    // getRange handles NK_ASSIGN before calling this, so only compound kinds arrive here.
    default: return NK_SHIFT_RIGHT;
    }
}

std::string textOf(const expression_t& e) {
    try {
        // A failed render still yields text for error messages: "<node K>" with the numeric kind,
        // or -1 for a null node.
        return e.render(false);
    } catch (const std::runtime_error&) {
        return "<node " + std::to_string(e.isNull() ? -1 : static_cast<int32_t>(e.nodeKind())) + ">";
    }
}

[[noreturn]] void unsupported(const expression_t& e) {
    throw Bug(boost::format("Expression not supported (%1%)") % static_cast<int32_t>(e.nodeKind()));
}

// The node below any reference layers.
Symbol* referred(Symbol* s) {
    while (s != nullptr && s->isReference()) s = s->getFirstChild();
    // Follows first children down through every reference layer; returns null if the chain ends or
    // starts at null.
    return s;
}

}  // namespace

// ---- ranges -----------------------------------------------------------------

interval_t ExpressionAnalyser::getRange(const type_t& type) {
    // Wrapper kinds recurse into their first child; a wrapper with no child breaks out and reaches
    // the throw below.
    switch (type.kindCode()) {
    case NK_CONSTANT:
    case NK_ARRAY:
    case NK_LABEL:
    case NK_REF:
    case NK_URGENT:
    case NK_COMMITTED:
    case NK_META:
        if (type.childCount() > 0) return getRange(type.child(0));
        break;
    case NK_INT: return interval_t(-32767, 32767);
    case NK_BOOL:
    case NK_LOCATION: return interval_t(0, 1);
    case NK_RANGE: return boundsOf(type);
    default: break;
    }
    // Any other kind has no integer range.
    throw UndefinedRangeException("ExpressionAnalyser::getRange(type_t): " + type.render());
}

interval_t ExpressionAnalyser::boundsOf(const type_t& type) {
    const auto [lower, upper] = type.bounds();
    // Both bounds are evaluated as compile-time constants, so a range type whose bounds evaluate
    // to 0 and 4 gives [0, 4].
    return interval_t(compiler_.evaluateConstant(lower), compiler_.evaluateConstant(upper));
}

interval_t ExpressionAnalyser::getRange(const expression_t& e) {
    if (e.isNull()) throw UndefinedRangeException("getRange: ");
    const nodekind_t k = e.nodeKind();
    // Binary operators have the lowest kind codes; a one-operand node passes a null right operand,
    // which getRange rejects.
    if (k <= NK_GREATER) {
        return rangeOfBinary(e.operandAt(0), k, e.operandCount() > 1 ? e.operandAt(1) : expression_t());
    }
    if (isAssignment(k)) {
        // The result of an assignment is clipped to what the target may hold: target in [0, 10]
        // with x = y, y in [-5, 20], gives [0, 10]; x += 3 gives [3, 13] & [0, 10] = [3, 10].
        const interval_t declared = getDeclaredRange(e.operandAt(0));
        if (k == NK_ASSIGN) return getRange(e.operandAt(1)) & declared;
        return rangeOfBinary(e.operandAt(0), compoundOperator(k), e.operandAt(1)) & declared;
    }
    switch (k) {
    case NK_NOT: return range::ofNot(getRange(e.operandAt(0)));
    case NK_SUM: return rangeOfSum(e);
    case NK_IDENTIFIER:
    case NK_MEMBER:
    case NK_ARRAY: return getDeclaredRange(e);
    case NK_CONSTANT: return interval_t(e.intValue());
    case NK_POST_INCREMENT:
    // A post-increment or post-decrement yields the old value, so its range is the operand's.
    case NK_POST_DECREMENT: return getRange(e.operandAt(0));
    case NK_PRE_INCREMENT: {
        const interval_t r = getDeclaredRange(e.operandAt(0));
        // After the increment the value still lies in the declared range, so only the lower bound
        // moves: [0, 10] becomes [1, 10]. The int64 arithmetic keeps lower + 1 from overflowing.
        return r.isVoid() ? r : range::fromWide(int64_t{r.lower} + 1, r.upper);
    }
    case NK_PRE_DECREMENT: {
        const interval_t r = getDeclaredRange(e.operandAt(0));
        return r.isVoid() ? r : range::fromWide(r.lower, int64_t{r.upper} - 1);
    }
    case NK_NEGATE: return range::ofNegation(getRange(e.operandAt(0)));
    case NK_INLINE_IF: {
        const interval_t condition = getRange(e.operandAt(0));
        // A condition range without 0 is always true and one equal to [0, 0] always false.
        // Otherwise either branch may be taken, e.g. branches [1, 2] and [5, 7] give [1, 7].
        if (!condition.includes(0)) return getRange(e.operandAt(1));
        if (condition == interval_t(0)) return getRange(e.operandAt(2));
        return getRange(e.operandAt(1)).hull(getRange(e.operandAt(2)));
    }
    case NK_COMMA: return getRange(e.operandAt(1));
    case NK_CALL: return getRange(e.typeOf());
    default: throw UndefinedRangeException("getRange: " + textOf(e));
    }
}

// Sum over a bounded name: the body's ranges for every value, added up.
interval_t ExpressionAnalyser::rangeOfSum(const expression_t& e) {
    // The bound name must have a range type; anything else, including an unbound name, throws.
    const binding_t& name = e.operandAt(0).binding();
    const type_t type = name.isNull() ? type_t() : name.declaredType();
    if (!type.hasKind(NK_RANGE)) throw UndefinedRangeException("getRange: " + textOf(e));
    const interval_t values = boundsOf(type);
    if (values.isVoid()) return interval_t();
    int64_t lower = 0;
    int64_t upper = 0;
    // The body is re-analysed with each value substituted and its bounds are summed in int64. For
    // i in [0, 2] with body i this gives [0+1+2, 0+1+2] = [3, 3].
    for (int64_t v = values.lower; v <= values.upper; ++v) {
        const interval_t r = getRange(compiler_.substituteConstant(e.operandAt(1), name, static_cast<int32_t>(v)));
        lower += r.lower;
        upper += r.upper;
    }
    return range::fromWide(lower, upper);
}

interval_t ExpressionAnalyser::rangeOfBinary(const expression_t& left, int32_t op, const expression_t& right) {
    interval_t result;
    // XOR, rate and fraction are rejected outright; any operator range::ofBinary cannot handle
    // also throws.
    if (op == NK_XOR || op == NK_RATE || op == NK_FRACTION ||
        !range::ofBinary(getRange(left), op, getRange(right), result)) {
        throw UndefinedRangeException("rangeOfBinary: " + textOf(left) + " " + textOf(right));
    }
    return result;
}

interval_t ExpressionAnalyser::getDeclaredRange(const expression_t& e) {
    // Order matters: a parameter is judged by its argument before its type, and a constant by its
    // actual values rather than its declared type.
    Symbol* s = symbolOf(e);
    if (s == nullptr) return getRange(e.typeOf());
    if (s->isParameter()) return rangeOfParameter(s);
    if (s->getType().hasKind(NK_CONSTANT)) return rangeOfConstant(e);
    return getRange(s->getType());
}

interval_t ExpressionAnalyser::rangeOfParameter(const Symbol* parameter) {
    const expression_t& argument = parameter->getInitialiser();
    // A reference parameter takes the type of the node its argument resolves to, falling back to
    // its own type. A value parameter takes the range of the argument expression.
    if (parameter->isReference()) {
        Symbol* target = argument.isNull() ? nullptr : symbolOf(argument);
        return getRange(target ? target->getType() : parameter->getType());
    }
    return argument.isNull() ? getRange(parameter->getType()) : getRange(argument);
}

// The hull of the values of every constant the expression may denote.
interval_t ExpressionAnalyser::rangeOfConstant(const expression_t& e) {
    CellSet cells;
    // Every cell the expression may denote must be a constant variable. It is evaluated with
    // NoState because constants need no runtime state. For a constant array {3, 7} indexed by i in
    // [0, 1], the hull is [3, 7].
    collectPossibleIndex(e, cells);
    interval_t hull;
    NoState none;
    for (const Cell& cell : cells) {
        Variable* v = compiler_.getVariable(static_cast<int32_t>(cell.second));
        // A cell's absolute id doubles as the variable id, so a non-constant here means the layout
        // disagrees with the declarations.
        if (v == nullptr || !v->isConstant()) throw Bug("Problem in getDeclaredRange(). Please report this.");
        hull = hull.hull(interval_t(v->evaluate(none)));
    }
    return hull;
}

Symbol* ExpressionAnalyser::symbolOf(const expression_t& e) {
    if (e.isNull()) return nullptr;
    switch (e.nodeKind()) {
    case NK_ARRAY: {
        // An element access yields the element node whatever the index, so every element shares
        // one node.
        Symbol* array = referred(symbolOf(e.operandAt(0)));
        return array ? array->getFirstChild() : nullptr;
    }
    case NK_MEMBER: {
        const expression_t& record = e.operandAt(0);
        // Members of call results and of null records have no layout node.
        if (record.isNull() || record.nodeKind() == NK_CALL) return nullptr;
        Symbol* node = referred(symbolOf(record));
        if (node == nullptr) throw TypeException(boost::format("$Invalid_type %1%") % textOf(e));
        return node->lookupById(e.memberIndex());
    }
    default: {
        const binding_t b = e.primarySymbol();
        // Without a current symbol no name can be resolved, so null is returned.
        return b.isNull() || symbol_ == nullptr ? nullptr : symbol_->lookup(b);
    }
    }
}

// ---- cells ------------------------------------------------------------------

void ExpressionAnalyser::collectReferred(const Symbol* reference, CellSet& cells) {
    // Only parameters bind references here; any other reference node is a Bug.
    if (!reference->isParameter()) {
        throw Bug(boost::format("Not Implemented: %1%") %
                  "void ExpressionAnalyser::collectPossibleIndex(const VESK::expression_t&, CellSet&)");
    }
    // The parameter's initialiser holds the bound argument, so the reference denotes the
    // argument's cells.
    if (!reference->getInitialiser().isNull()) collectPossibleIndex(reference->getInitialiser(), cells);
}

void ExpressionAnalyser::collectPossibleIndex(const expression_t& e, CellSet& cells) {
    if (e.isNull()) return;
    const nodekind_t k = e.nodeKind();
    switch (k) {
    case NK_IDENTIFIER: {
        // Unresolvable identifiers contribute no cells rather than failing.
        if (e.binding().isNull() || symbol_ == nullptr) return;
        Symbol* s = symbol_->lookup(e.binding());
        if (s == nullptr) return;
        if (s->isReference()) {
            collectReferred(s, cells);
        } else {
            cells.emplace(s, static_cast<uint32_t>(s->getAbsoluteOffset()));
        }
        return;
    }
    case NK_ARRAY: collectElementCells(e, cells); return;
    case NK_MEMBER: collectMemberCells(e, cells); return;
    case NK_PRE_INCREMENT:
    // Pre-increments denote their operand's cell, matching emitIncrement, which leaves a reference
    // for them and a value for post forms.
    case NK_PRE_DECREMENT: collectPossibleIndex(e.operandAt(0), cells); return;
    case NK_INLINE_IF:
        // Either branch may be chosen, so both branches' cells are possible.
        collectPossibleIndex(e.operandAt(1), cells);
        collectPossibleIndex(e.operandAt(2), cells);
        return;
    case NK_COMMA: collectPossibleIndex(e.operandAt(1), cells); return;
    default: break;
    }
    if (isAssignment(k)) {
        collectPossibleIndex(e.operandAt(0), cells);
        return;
    }
    // Operators, functions, quantifiers, constants, post-increments, lists,
    // synchronisations, deadlock, calls and dynamic kinds denote no cell.
    const bool denotesNothing = k <= NK_FLOOR || k == NK_CONSTANT || k == NK_POST_INCREMENT || k == NK_POST_DECREMENT ||
                                k == NK_NEGATE || k == NK_LIST || k == NK_SYNC || k == NK_DEADLOCK || k == NK_CALL ||
                                isDynamic(k);
    // Kinds outside the denotes-nothing list are unsupported and raise a Bug.
    if (!denotesNothing) unsupported(e);
}

// a[i]: the elements of every array a may denote, at the indices i may take.
void ExpressionAnalyser::collectElementCells(const expression_t& e, CellSet& cells) {
    // getRange may throw UndefinedRangeException when the index has no range.
    const interval_t index = getRange(e.operandAt(1));
    CellSet arrays;
    collectPossibleIndex(e.operandAt(0), arrays);
    for (const auto& [array, base] : arrays) {
        Symbol* element = array->getFirstChild();
        if (element == nullptr) continue;
        const int64_t from = array->getArrayLower();
        // The index range is clipped to the array bounds and shifted to zero-based. For bounds [1,
        // 4], element size 2, base 10 and index range [0, 2]: first = 1 - 1 = 0, last = 2 - 1 = 1,
        // giving cells 10 and 12. An index range wholly outside gives first > last and no cells.
        const int64_t first = std::max<int64_t>(index.lower, from) - from;
        const int64_t last = std::min<int64_t>(index.upper, array->getArrayUpper()) - from;
        for (int64_t k = first; k <= last; ++k) {
            cells.emplace(element, static_cast<uint32_t>(base + k * element->getSize()));
        }
    }
}

// r.m: the member of every record (or process) r may denote.
void ExpressionAnalyser::collectMemberCells(const expression_t& e, CellSet& cells) {
    CellSet records;
    collectPossibleIndex(e.operandAt(0), records);
    for (const auto& [record, base] : records) {
        // The member is found by index in each possible record node; its cell is that record's
        // base plus the member's offset.
        Symbol* member = record->lookupById(e.memberIndex());
        if (member == nullptr) return;
        if (member->isReference()) {
            collectReferred(member, cells);
        } else {
            cells.emplace(member, base + static_cast<uint32_t>(member->getOffset()));
        }
    }
}

Cell ExpressionAnalyser::uniqueCell(const expression_t& e) {
    CellSet cells;
    collectPossibleIndex(e, cells);
    // Several possible cells mean the target is not known, so the caller gets (null, 0).
    return cells.size() == 1 ? *cells.begin() : Cell(nullptr, 0);
}

void ExpressionAnalyser::addCellIds(const CellSet& cells, std::set<int32_t>& ids) {
    for (const auto& [symbol, first] : cells) {
        // Expands a cell into its ids: (s, 10) with size 3 gives 10, 11 and 12.
        for (int32_t i = 0; i < symbol->getSize(); ++i) ids.insert(static_cast<int32_t>(first) + i);
    }
}

// ---- writes -----------------------------------------------------------------

void ExpressionAnalyser::collectTargetWrites(const expression_t& target, std::set<int32_t>& ids) {
    // Only a target with exactly one possible cell is certainly written.
    const Cell cell = uniqueCell(target);
    if (cell.first == nullptr) return;
    for (int32_t i = 0; i < cell.first->getSize(); ++i) ids.insert(static_cast<int32_t>(cell.second) + i);
}

void ExpressionAnalyser::collectWrites(const expression_t& e, std::set<int32_t>& ids) {
    if (e.isNull()) return;
    const nodekind_t k = e.nodeKind();
    if (k == NK_AND || k == NK_OR || k == NK_XOR) {
        // For && and || only the left operand is certain to run, since emitLogical jumps over the
        // right one.
        collectWrites(e.operandAt(0), ids);
    } else if (k == NK_RATE || k == NK_NOT || k == NK_NEGATE || k == NK_MEMBER || k == NK_SYNC) {
        collectWrites(e.operandAt(0), ids);
    } else if (k <= NK_GREATER || k == NK_ARRAY || k == NK_COMMA) {
        collectWrites(e.operandAt(0), ids);
        collectWrites(e.operandAt(1), ids);
    } else if (isQuantifier(k)) {
        collectWrites(e.operandAt(1), ids);
    } else if (isAssignment(k)) {
        collectWrites(e.operandAt(0), ids);
        collectWrites(e.operandAt(1), ids);
        // Writes inside the target, such as an increment in an index, count as well as the target
        // cell itself.
        collectTargetWrites(e.operandAt(0), ids);
    } else if (isIncrement(k)) {
        collectWrites(e.operandAt(0), ids);
        collectTargetWrites(e.operandAt(0), ids);
    } else if (k == NK_INLINE_IF) {
        collectWrites(e.operandAt(0), ids);
        std::set<int32_t> onTrue;
        std::set<int32_t> onFalse;
        collectWrites(e.operandAt(1), onTrue);
        collectWrites(e.operandAt(2), onFalse);
        // Only writes made on both branches are certain: {3, 4} and {4, 5} give {4}.
        std::set_intersection(onTrue.begin(), onTrue.end(), onFalse.begin(), onFalse.end(),
                              std::inserter(ids, ids.end()));
    } else if (!(isMathFunction(k) || k == NK_IDENTIFIER || k == NK_CONSTANT || k == NK_CALL || k == NK_DEADLOCK ||
                 isDynamic(k))) {
        unsupported(e);
    }
}

// ---- reads ------------------------------------------------------------------

void ExpressionAnalyser::collectOperandReads(const expression_t& operand, std::set<int32_t>& ids) {
    // Used where an operand's value is consumed, so besides what it reads internally, its own
    // cells are read.
    collectReads(operand, ids);
    CellSet cells;
    collectPossibleIndex(operand, cells);
    addCellIds(cells, ids);
}

void ExpressionAnalyser::collectReads(const expression_t& e, std::set<int32_t>& ids) {
    if (e.isNull()) return;
    const nodekind_t k = e.nodeKind();
    // Rate falls through to the unary case, which reads only its first operand.
    if (k <= NK_GREATER && k != NK_RATE) {
        collectOperandReads(e.operandAt(0), ids);
        collectOperandReads(e.operandAt(1), ids);
    } else if (k == NK_RATE || k == NK_NOT || k == NK_NEGATE || isIncrement(k)) {
        collectOperandReads(e.operandAt(0), ids);
    } else if (isMathFunction(k) || k == NK_LIST) {
        // Every argument of a math function or list element is read as a value.
        for (uint32_t i = 0; i < e.operandCount(); ++i) collectOperandReads(e.operandAt(i), ids);
    } else if (isQuantifier(k)) {
        // The body's value is used: its cells are read for every value.
        collectOperandReads(e.operandAt(1), ids);
    } else if (isAssignment(k)) {
        // A compound assignment reads its target's value as well.
        if (k == NK_ASSIGN) {
            // A plain assignment does not read its target's cells, only what the target's
            // subexpressions read, such as an index.
            collectReads(e.operandAt(0), ids);
        } else {
            collectOperandReads(e.operandAt(0), ids);
        }
        collectOperandReads(e.operandAt(1), ids);
    } else if (k == NK_ARRAY) {
        // The whole array is not read, only the selected element; the user of the element adds
        // that cell.
        collectReads(e.operandAt(0), ids);
        collectOperandReads(e.operandAt(1), ids);
    } else if (k == NK_MEMBER || k == NK_SYNC) {
        collectReads(e.operandAt(0), ids);
    } else if (k == NK_COMMA) {
        // Comma operands contribute only their inner reads; the cells of the result are added by
        // whoever uses the comma.
        collectReads(e.operandAt(0), ids);
        collectReads(e.operandAt(1), ids);
    } else if (k == NK_INLINE_IF) {
        // The condition's value is read; branch cells are left to the user, whose
        // collectPossibleIndex covers both branches.
        collectOperandReads(e.operandAt(0), ids);
        collectReads(e.operandAt(1), ids);
        collectReads(e.operandAt(2), ids);
    } else if (k == NK_CALL) {
        collectCallReads(e, ids);
    } else if (!(k == NK_IDENTIFIER || k == NK_CONSTANT || k == NK_DEADLOCK || isDynamic(k))) {
        // The text goes to stderr before the Bug is thrown.
        std::cerr << textOf(e) << std::endl;
        unsupported(e);
    }
}

// The arguments' reads and cells, then what the called function's body reads.
void ExpressionAnalyser::collectCallReads(const expression_t& call, std::set<int32_t>& ids) {
    // Operand 0 is the callee; arguments start at operand 1 and are read as values.
    for (uint32_t i = 1; i < call.operandCount(); ++i) collectOperandReads(call.operandAt(i), ids);
    const expression_t& callee = call.operandCount() > 0 ? call.operandAt(0) : expression_t();
    // Calls through a member access are not followed into a body.
    if (callee.isNull() || callee.nodeKind() == NK_MEMBER) return;
    Symbol* function = symbolOf(callee);
    if (function != nullptr) analyseFunction(compiler_, function, ids);
}

void ExpressionAnalyser::analyseFunction(AnalyserContext& compiler, Symbol* function, std::set<int32_t>& reads) {
    // Only function-typed nodes with a functiondef_t payload and a body are walked.
    if (!function->getType().hasKind(NK_FUNCTION) || function->getPayload() == nullptr) return;
    auto* record = static_cast<functiondef_t*>(function->getPayload());
    if (record->body == nullptr) return;
    // A fresh analyser rooted at the function's node makes names in the body resolve in the
    // function's scope; reads accumulate into the caller's set.
    ExpressionAnalyser analyser(compiler);
    analyser.setSymbol(function);
    FunctionAnalyserRead walk(analyser, reads);
    record->body->dispatch(walk);
}
