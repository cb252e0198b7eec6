// Gathering the reads of a function body (see function_analyser_read.h).
#include "compiler/function_analyser_read.h"

#include "compiler/expression_analyser.h"

// A statement's expression whose value is used (a condition, a returned
// value, an initialiser) reads its own cells as well; an assignment or
// increment statement only writes its target (a compound one reads it
// through its own read set).
void FunctionAnalyserRead::onExpression(VESK::expression_t expr) {
    if (expr.isNull()) return;
    analyser_.collectReads(expr, reads_);
    const VESK::nodekind_t k = expr.nodeKind();
    const bool sideEffect = (k >= VESK::NK_ASSIGN && k <= VESK::NK_SHIFT_RIGHT_ASSIGN) ||
                            (k >= VESK::NK_POST_INCREMENT && k <= VESK::NK_PRE_DECREMENT);
    if (sideEffect) return;
    CellSet cells;
    analyser_.collectPossibleIndex(expr, cells);
    ExpressionAnalyser::addCellIds(cells, reads_);
}
