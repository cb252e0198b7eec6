// The callback interface between the model readers and whatever builds a model.
//
// The grammar and the XML document reader never build model objects: for
// every construct they recognise they call one operation of ParserBuilder.
// Operands are announced before the construct that combines them (post-order);
// enclosing constructs are bracketed by begin and end operations. Expressions
// and types travel on two fragment stacks inside the builder; the arguments of
// an operation carry only what the stacks cannot (names, counts, kinds, prefix
// bits, flags). Before each construct the reader calls markPosition with the
// construct's source range.
//
// Argument conventions:
//  - name: NUL-terminated string owned by the reader, valid during the call only;
//  - text: std::string by reference;
//  - count: unsigned 32-bit number of items taken from a fragment stack;
//  - kind: a nodekind_t chosen by the reader for the operator it recognised;
//  - prefix: bit set of type prefixes (1 const, 2 urgent, 4 broadcast,
//    8 meta, 16 hybrid);
//  - bound kind: 0 steps, 1 time, 2 or more: a bounding expression on the stack.
//
// The order of the operations below is fixed; derived builders rely on it.
#pragma once

#include "model/node_kind.h"

#include <cstdint>
#include <string>
#include <vector>

namespace VESK {

class ParserBuilder {
public:
    // Names of the document's live-sequence-chart templates; the XML reader
    // appends a name before it begins such a template.
    std::vector<std::string> lscTemplateNames;

    virtual ~ParserBuilder() = default;

    // Positions and diagnostics.
    virtual void recordPosition(uint32_t position, int32_t offset, int32_t line, const std::string& path) = 0;
    virtual void markPosition(int32_t start, int32_t end) = 0;
    virtual void reportError(const std::string& message) = 0;
    virtual void reportWarning(const std::string& message) = 0;
    virtual bool isTypeName(const char* name) = 0;

    // Types (results go to the type stack).
    virtual void typeDuplicate() = 0;
    virtual void typePop() = 0;
    virtual void typeBool(int32_t prefix) = 0;
    virtual void typeInt(int32_t prefix) = 0;
    virtual void typeDouble(int32_t prefix) = 0;
    virtual void typeBoundedInt(int32_t prefix) = 0;
    virtual void typeChannel(int32_t prefix) = 0;
    virtual void typeClock(int32_t prefix) = 0;
    virtual void typeVoid() = 0;
    virtual void typeArrayOfSize(uint32_t depth) = 0;
    virtual void typeArrayOfType(uint32_t depth) = 0;
    virtual void typeScalar(int32_t prefix) = 0;
    virtual void typeName(int32_t prefix, const char* name) = 0;
    virtual void typeStruct(int32_t prefix, uint32_t fields) = 0;
    virtual void structField(const char* name) = 0;

    // Declarations.
    virtual void declTypeDef(const char* name) = 0;
    virtual void declVar(const char* name, bool hasInitialiser) = 0;
    virtual void declInitialieserList(uint32_t count) = 0;
    virtual void declFieldInit(const char* name) = 0;
    virtual void declProgress(bool hasGuard) = 0;
    virtual void ganttDeclStart(const char* name) = 0;
    virtual void ganttDeclSelect(const char* name) = 0;
    virtual void ganttDeclEnd() = 0;
    virtual void ganttStart() = 0;
    virtual void ganttEntrySelect(const char* name) = 0;
    virtual void ganttEntryEnd() = 0;
    virtual void declParameter(const char* name, bool isReference) = 0;
    virtual void declFuncBegin(const char* name) = 0;
    virtual void declFuncEnd() = 0;

    // Templates, locations, edges and chart elements.
    virtual void procBegin(const char* name, bool isTimedAutomaton, const std::string& type,
                           const std::string& mode) = 0;
    virtual void procEnd() = 0;
    virtual void procState(const char* name, bool hasInvariant, bool hasRate) = 0;
    virtual void procStateCommit(const char* name) = 0;
    virtual void procStateUrgent(const char* name) = 0;
    virtual void procStateInit(const char* name) = 0;
    virtual void procEdgeBegin(const char* source, const char* target, bool controllable, const char* actionName) = 0;
    virtual void procEdgeEnd(const char* source, const char* target) = 0;
    virtual void procSelect(const char* name) = 0;
    virtual void procGuard() = 0;
    virtual void procSync(int32_t direction) = 0;
    virtual void procUpdate() = 0;
    virtual void procProb() = 0;
    virtual void procBranchpoint(const char* name) = 0;
    virtual void procInstanceLine() = 0;
    virtual void instanceName(const char* name, bool hasArguments) = 0;
    virtual void instanceNameBegin(const char* name) = 0;
    virtual void instancNameEnd(const char* name, uint32_t arguments) = 0;
    virtual void procMessage(const char* source, const char* target, int32_t location, bool inPrechart) = 0;
    virtual void procMessage(int32_t direction) = 0;
    virtual void procCondition(std::vector<std::string> anchors, int32_t location, bool inPrechart, bool hot) = 0;
    virtual void procCondition() = 0;
    virtual void procLscUpdate(const char* anchor, int32_t location, bool inPrechart) = 0;
    virtual void procLscUpdate() = 0;
    virtual void hasPrechart(bool present) = 0;

    // Statements of function bodies.
    virtual void blockStatementBegin() = 0;
    virtual void blockStatementEnd() = 0;
    virtual void emptyStatement() = 0;
    virtual void forBegin() = 0;
    virtual void forEnd() = 0;
    virtual void iterationBegin(const char* name) = 0;
    virtual void iterationEnd(const char* name) = 0;
    virtual void whileBegin() = 0;
    virtual void whileEnd() = 0;
    virtual void doWhileBegin() = 0;
    virtual void doWhileEnd() = 0;
    virtual void ifBegin() = 0;
    virtual void ifElse() = 0;
    virtual void ifEnd(bool hasElse) = 0;
    virtual void breakStatement() = 0;
    virtual void continueStatement() = 0;
    virtual void switchStatement() = 0;
    virtual void switchEnd() = 0;
    virtual void caseBegin() = 0;
    virtual void caseEnd() = 0;
    virtual void defaultBegin() = 0;
    virtual void defaultEnd() = 0;
    virtual void exprStatement() = 0;
    virtual void returnStatement(bool hasValue) = 0;
    virtual void assertStatement() = 0;

    // Expressions (results go to the expression stack).
    virtual void exprFalse() = 0;
    virtual void exprTrue() = 0;
    virtual void exprDouble(double value) = 0;
    virtual void exprId(const char* name) = 0;
    virtual void exprNar(int32_t value) = 0;
    virtual void exprCallBegin() = 0;
    virtual void exprCallEnd(uint32_t arguments) = 0;
    virtual void exprArray() = 0;
    virtual void exprPostIncrement() = 0;
    virtual void exprPreIncrement() = 0;
    virtual void exprPostDecrement() = 0;
    virtual void exprPreDecrement() = 0;
    virtual void exprAssignment(nodekind_t kind) = 0;
    virtual void exprUnary(nodekind_t kind) = 0;
    virtual void exprBinary(nodekind_t kind) = 0;
    virtual void exprNary(nodekind_t kind, uint32_t count) = 0;
    virtual void exprScenario(const char* name) = 0;
    virtual void exprTernary(nodekind_t kind, bool firstIsOne) = 0;
    virtual void exprInlineIf() = 0;
    virtual void exprComma() = 0;
    virtual void exprDot(const char* name) = 0;
    virtual void exprDeadlock() = 0;
    virtual void exprForAllBegin(const char* name) = 0;
    virtual void exprForAllEnd(const char* name) = 0;
    virtual void exprExistsBegin(const char* name) = 0;
    virtual void exprExistsEnd(const char* name) = 0;
    virtual void exprSumBegin(const char* name) = 0;
    virtual void exprSumEnd(const char* name) = 0;
    virtual void exprSync(int32_t kind) = 0;
    virtual void declIO(const char* name, uint32_t parameters, uint32_t syncs) = 0;
    virtual void exprSMCControl(int32_t boundKind) = 0;
    virtual void exprProbaQualitative(int32_t boundKind, int32_t pathKind, int32_t comparison, double probability) = 0;
    virtual void exprProbaQuantitative(int32_t boundKind, int32_t pathKind, bool until) = 0;
    virtual void exprProbaCompare(int32_t boundKind1, int32_t pathKind1, int32_t boundKind2, int32_t pathKind2) = 0;
    virtual void exprProbaExpected(int32_t boundKind, const char* aggregate) = 0;
    virtual void exprBuiltinFunction1(nodekind_t kind) = 0;
    virtual void exprBuiltinFunction2(nodekind_t kind) = 0;
    virtual void exprMitlProperty() = 0;
    virtual void exprMitlUntil(int32_t lower, int32_t upper) = 0;
    virtual void exprMitlRelease(int32_t lower, int32_t upper) = 0;
    virtual void exprMitlDisj() = 0;
    virtual void exprMitlConj() = 0;
    virtual void exprMitlNext() = 0;
    virtual void exprMitlAtom() = 0;
    virtual void exprMitlEventually(int32_t lower, int32_t upper) = 0;
    virtual void exprMitlAlways(int32_t lower, int32_t upper) = 0;
    virtual void exprSimulate(int32_t runs, int32_t boundKind, uint32_t count, bool hasPredicate, int32_t k) = 0;

    // System line, queries, priorities and dynamic templates.
    virtual void instantiationBegin(const char* name, uint32_t parameters, const char* templateName) = 0;
    virtual void instantiationEnd(const char* name, uint32_t parameters, const char* templateName,
                                  uint32_t arguments) = 0;
    virtual void process(const char* name) = 0;
    virtual void documentComplete() = 0;
    virtual void property() = 0;
    virtual void scenario(const char* name) = 0;
    virtual void parse(const char* text) = 0;
    virtual void beforeUpdate() = 0;
    virtual void afterUpdate() = 0;
    virtual void beginChanPriority() = 0;
    virtual void addChanPriority(char separator) = 0;
    virtual void defaultChanPriority() = 0;
    virtual void incProcPriority() = 0;
    virtual void procPriority(const char* name) = 0;
    virtual void declDynamicTemplate(const char* name) = 0;
    virtual void exprSpawn(uint32_t arguments) = 0;
    virtual void exprExit() = 0;
    virtual void exprNumOf() = 0;
    virtual void exprForAllDynamicBegin(const char* name, const char* templateName) = 0;
    virtual void exprForAllDynamicEnd(const char* name) = 0;
    virtual void exprExistsAllDynamicBegin(const char* name, const char* templateName) = 0;
    virtual void exprExistsAllDynamicEnd(const char* name) = 0;
    virtual void exprSumDynamicBegin(const char* name, const char* templateName) = 0;
    virtual void exprSumDynamicEnd(const char* name) = 0;
    virtual void exprForeachDynamicBegin(const char* name, const char* templateName) = 0;
    virtual void exprForeachDynamicEnd(const char* name) = 0;
    // Never called by the readers of this system; every builder refuses them.
    virtual void exprMITLDynamicForAllBegin(const char* name, const char* templateName) = 0;
    virtual void exprMITLDynamicForAllEnd(const char* name) = 0;
    virtual void exprMITLDynamicExistsBegin(const char* name, const char* templateName) = 0;
    virtual void exprMITLDynamicExistsEnd(const char* name) = 0;
    virtual void exprDynamicProcessExpr(nodekind_t kind) = 0;
};

}  // namespace VESK
