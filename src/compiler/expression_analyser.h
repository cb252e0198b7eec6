// Static questions about the parsed expressions of the model being
// compiled: which integer interval a value may take (getRange), which
// variable cells an lvalue may denote (collectPossibleIndex), which
// variables an expression may read (collectReads) and is certain to write
// (collectWrites).
//
// Names are resolved in the current Symbol of the layout tree, which the
// compiler keeps equal to its own (setSymbol). A cell is one layout node at
// one place in the variable numbering: (node, absolute variable id); the
// variables it covers are id .. id + size(node) - 1. Constants and range
// bounds are evaluated through the AnalyserContext (the compiler).
//
// Read sets: an lvalue used as an operand contributes its cells, added by
// the node that uses it; collectReads of a lone identifier is empty (callers
// add the expression's own cells). A call adds what the called function's
// body reads. Write sets hold only variables written for certain: a target
// that may denote several cells adds nothing.
//
// Failures: UndefinedRangeException for an expression or type without an
// integer range (callers that can do without a range catch it); Bug for
// kinds the analysis does not support and for inconsistent layouts;
// VESK::TypeException "$Invalid_type %1%" for a member access on something
// without a layout node.
#pragma once

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include "base/object.h"
#include "compiler/analyser_context.h"
#include "compiler/symbol.h"
#include "model/expression.h"
#include "model/interval.h"

class UndefinedRangeException : public std::logic_error {
public:
    explicit UndefinedRangeException(const std::string& message) : std::logic_error(message) {}
};

// One layout node at one absolute variable id.
using Cell = std::pair<Symbol*, uint32_t>;
using CellSet = std::set<Cell>;

class ExpressionAnalyser : public base::Object {
public:
    explicit ExpressionAnalyser(AnalyserContext& compiler) : compiler_(compiler) {}

    void setSymbol(Symbol* symbol) { symbol_ = symbol; }
    Symbol* getSymbol() const { return symbol_; }

    // ---- ranges ----
    // Range of a value of the type: int is [-32767, 32767], bool and
    // location [0, 1], a range type its evaluated bounds; prefixes, arrays,
    // names and references answer for what they hold.
    VESK::interval_t getRange(const VESK::type_t& type);
    VESK::interval_t getRange(const VESK::expression_t& e);
    // Range of `left op right`, op being a binary operator's node kind.
    VESK::interval_t rangeOfBinary(const VESK::expression_t& left, int32_t op, const VESK::expression_t& right);
    // Range an lvalue may hold: its declared type's, a bound parameter's
    // argument's, or the values a constant may denote.
    VESK::interval_t getDeclaredRange(const VESK::expression_t& e);
    // The layout node of an lvalue (for an array element: the element
    // node); null when there is none.
    Symbol* symbolOf(const VESK::expression_t& e);

    // ---- cells ----
    void collectPossibleIndex(const VESK::expression_t& e, CellSet& cells);
    // The only cell the expression may denote; (null, 0) for none or several.
    Cell uniqueCell(const VESK::expression_t& e);
    // For each cell (s, i) the ids i .. i + size(s) - 1.
    static void addCellIds(const CellSet& cells, std::set<int32_t>& ids);

    // ---- read and write sets ----
    void collectReads(const VESK::expression_t& e, std::set<int32_t>& ids);
    void collectWrites(const VESK::expression_t& e, std::set<int32_t>& ids);
    // What the body of the function laid out at `function` reads, walked
    // with names resolved in the function's node.
    static void analyseFunction(AnalyserContext& compiler, Symbol* function, std::set<int32_t>& reads);

private:
    VESK::interval_t rangeOfSum(const VESK::expression_t& e);
    VESK::interval_t rangeOfConstant(const VESK::expression_t& e);
    VESK::interval_t rangeOfParameter(const Symbol* parameter);
    VESK::interval_t boundsOf(const VESK::type_t& type);
    // The argument's cells of a reference node that is a parameter; Bug for
    // one that is not.
    void collectReferred(const Symbol* reference, CellSet& cells);
    void collectElementCells(const VESK::expression_t& e, CellSet& cells);
    void collectMemberCells(const VESK::expression_t& e, CellSet& cells);
    // collectReads of the operand plus the ids of its cells.
    void collectOperandReads(const VESK::expression_t& operand, std::set<int32_t>& ids);
    void collectTargetWrites(const VESK::expression_t& target, std::set<int32_t>& ids);
    void collectCallReads(const VESK::expression_t& call, std::set<int32_t>& ids);

    Symbol* symbol_ = nullptr;  // not owned
    AnalyserContext& compiler_;
};
