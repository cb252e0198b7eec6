// Base of the builders: the current source range and a refusing default for
// nearly every operation of ParserBuilder.
//
// The range is a pair of signed 32-bit character positions; it is (0,
// 0x7fffffff) until the first markPosition and afterwards always the last
// range announced. Every refused operation throws NotSupportedException with
// the operation's name followed by " is not supported" (a few use the bare
// name). recordPosition, reportError, reportWarning, exprProbaQuantitative,
// exprMitlEventually, exprMitlAlways and exprSimulate stay abstract: every
// concrete builder supplies them.
#pragma once

#include "reader/parser_builder.h"

#include <cstdint>

namespace VESK {

// Derived builders read the range through rangeStart and rangeEnd; the expression builder's
// currentSpan, for one, converts both to uint32_t to make the span that reportError and
// reportWarning report.
class AbstractBuilder : public ParserBuilder {
public:
    // Nothing is set here: the range starts from the in-class initialisers of rangeStart_ and
    // rangeEnd_.
    AbstractBuilder() = default;

    // Formats printf-style into a 256-byte buffer (at most 255 characters
    // survive) and passes the text to reportError / reportWarning.
    void reportErrorFormatted(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // In a member function the implicit this counts as argument 1, so format(printf, 2, 3) makes
    // the compiler check the format string against the variadic arguments that follow it.
    void reportWarningFormatted(const char* format, ...) __attribute__((format(printf, 2, 3)));

    int32_t rangeStart() const { return rangeStart_; }
    int32_t rangeEnd() const { return rangeEnd_; }

    void markPosition(int32_t start, int32_t end) override;
    bool isTypeName(const char* name) override;
    void typeDuplicate() override;
    void typePop() override;
    // In the expression builder the prefix is a code: 1 const, 2 urgent, 4 broadcast, 8 meta, 16
    // hybrid, and 6 wraps urgent and then broadcast; any other value, 0 included, leaves the type
    // unprefixed.
    void typeBool(int32_t prefix) override;
    // The expression builder gives a prefix-1 integer no range; any other integer is bounded to
    // -32767..32767 before the prefix is applied.
    void typeInt(int32_t prefix) override;
    void typeDouble(int32_t prefix) override;
    // The expression builder pops the upper bound first and the lower bound second, so the reader
    // must announce the lower bound first.
    void typeBoundedInt(int32_t prefix) override;
    void typeChannel(int32_t prefix) override;
    void typeClock(int32_t prefix) override;
    void typeVoid() override;
    void typeArrayOfSize(uint32_t depth) override;
    void typeArrayOfType(uint32_t depth) override;
    // The expression builder's typeScalar calls exprNar(1) and exprBinary(NK_SUBTRACT) on the size
    // already on the fragment stack, so a set of size 4 gets the range 0..3; each set is also
    // labelled with a running number.
    void typeScalar(int32_t prefix) override;
    // When the name is not a type, the expression builder still pushes a void type before it
    // throws TypeException, so the type stack stays balanced.
    void typeName(int32_t prefix, const char* name) override;
    void typeStruct(int32_t prefix, uint32_t fields) override;
    void structField(const char* name) override;
    void declTypeDef(const char* name) override;
    void declVar(const char* name, bool hasInitialiser) override;
    void declInitialieserList(uint32_t count) override;
    void declFieldInit(const char* name) override;
    void declProgress(bool hasGuard) override;
    void ganttDeclStart(const char* name) override;
    void ganttDeclSelect(const char* name) override;
    void ganttDeclEnd() override;
    void ganttStart() override;
    void ganttEntrySelect(const char* name) override;
    void ganttEntryEnd() override;
    void declParameter(const char* name, bool isReference) override;
    void declFuncBegin(const char* name) override;
    void declFuncEnd() override;
    // The document walker passes true and two empty strings for type and mode; it calls procBegin
    // after the template's name and parameters, and procEnd after its last transition.
    void procBegin(const char* name, bool isTimedAutomaton, const std::string& type, const std::string& mode) override;
    void procEnd() override;
    // The document walker sets hasInvariant or hasRate only when parsing that label returned 0,
    // and calls procStateCommit and procStateUrgent after procState, with the same name.
    void procState(const char* name, bool hasInvariant, bool hasRate) override;
    void procStateCommit(const char* name) override;
    void procStateUrgent(const char* name) override;
    // The walker calls this after every location and branchpoint has recorded its name, passing
    // the init element's ref resolved to that name.
    void procStateInit(const char* name) override;
    // The walker passes controllable as true when the attribute is absent or equals "true", and
    // actionName as "SKIP" when the transition has no action attribute.
    void procEdgeBegin(const char* source, const char* target, bool controllable, const char* actionName) override;
    void procEdgeEnd(const char* source, const char* target) override;
    void procSelect(const char* name) override;
    void procGuard() override;
    void procSync(int32_t direction) override;
    void procUpdate() override;
    void procProb() override;
    // The walker names each branchpoint "_" followed by its id attribute.
    void procBranchpoint(const char* name) override;
    void procInstanceLine() override;
    void instanceName(const char* name, bool hasArguments) override;
    void instanceNameBegin(const char* name) override;
    void instancNameEnd(const char* name, uint32_t arguments) override;
    void procMessage(const char* source, const char* target, int32_t location, bool inPrechart) override;
    void procMessage(int32_t direction) override;
    // The anchors arrive by value, so each call owns its own vector.
    void procCondition(std::vector<std::string> anchors, int32_t location, bool inPrechart, bool hot) override;
    void procCondition() override;
    void procLscUpdate(const char* anchor, int32_t location, bool inPrechart) override;
    void procLscUpdate() override;
    void hasPrechart(bool present) override;
    void blockStatementBegin() override;
    void blockStatementEnd() override;
    void emptyStatement() override;
    void forBegin() override;
    void forEnd() override;
    void iterationBegin(const char* name) override;
    void iterationEnd(const char* name) override;
    void whileBegin() override;
    void whileEnd() override;
    void doWhileBegin() override;
    void doWhileEnd() override;
    void ifBegin() override;
    void ifElse() override;
    void ifEnd(bool hasElse) override;
    void breakStatement() override;
    void continueStatement() override;
    void switchStatement() override;
    void switchEnd() override;
    void caseBegin() override;
    void caseEnd() override;
    void defaultBegin() override;
    void defaultEnd() override;
    void exprStatement() override;
    void returnStatement(bool hasValue) override;
    void assertStatement() override;
    void exprFalse() override;
    void exprTrue() override;
    void exprDouble(double value) override;
    // On an unknown name the expression builder pushes a false constant marked as reported before
    // it throws, so one fragment still stands where the identifier was expected.
    void exprId(const char* name) override;
    void exprNar(int32_t value) override;
    void exprCallBegin() override;
    void exprCallEnd(uint32_t arguments) override;
    void exprArray() override;
    void exprPostIncrement() override;
    void exprPreIncrement() override;
    void exprPostDecrement() override;
    void exprPreDecrement() override;
    void exprAssignment(nodekind_t kind) override;
    void exprUnary(nodekind_t kind) override;
    void exprBinary(nodekind_t kind) override;
    void exprNary(nodekind_t kind, uint32_t count) override;
    void exprScenario(const char* name) override;
    void exprTernary(nodekind_t kind, bool firstIsOne) override;
    void exprInlineIf() override;
    void exprComma() override;
    void exprDot(const char* name) override;
    void exprDeadlock() override;
    void exprForAllBegin(const char* name) override;
    void exprForAllEnd(const char* name) override;
    void exprExistsBegin(const char* name) override;
    void exprExistsEnd(const char* name) override;
    void exprSumBegin(const char* name) override;
    void exprSumEnd(const char* name) override;
    void exprSync(int32_t kind) override;
    void declIO(const char* name, uint32_t parameters, uint32_t syncs) override;
    void exprSMCControl(int32_t boundKind) override;
    void exprProbaQualitative(int32_t boundKind, int32_t pathKind, int32_t comparison, double probability) override;
    void exprProbaCompare(int32_t boundKind1, int32_t pathKind1, int32_t boundKind2, int32_t pathKind2) override;
    void exprProbaExpected(int32_t boundKind, const char* aggregate) override;
    void exprBuiltinFunction1(nodekind_t kind) override;
    void exprBuiltinFunction2(nodekind_t kind) override;
    void exprMitlProperty() override;
    void exprMitlUntil(int32_t lower, int32_t upper) override;
    void exprMitlRelease(int32_t lower, int32_t upper) override;
    void exprMitlDisj() override;
    void exprMitlConj() override;
    void exprMitlNext() override;
    void exprMitlAtom() override;
    void instantiationBegin(const char* name, uint32_t parameters, const char* templateName) override;
    void instantiationEnd(const char* name, uint32_t parameters, const char* templateName, uint32_t arguments) override;
    void process(const char* name) override;
    // The walker calls documentComplete last, after the system element and the queries, if a query
    // list was given.
    void documentComplete() override;
    void property() override;
    void scenario(const char* name) override;
    void parse(const char* text) override;
    void beforeUpdate() override;
    void afterUpdate() override;
    void beginChanPriority() override;
    void addChanPriority(char separator) override;
    void defaultChanPriority() override;
    void incProcPriority() override;
    void procPriority(const char* name) override;
    void declDynamicTemplate(const char* name) override;
    void exprSpawn(uint32_t arguments) override;
    void exprExit() override;
    void exprNumOf() override;
    void exprForAllDynamicBegin(const char* name, const char* templateName) override;
    void exprForAllDynamicEnd(const char* name) override;
    void exprExistsAllDynamicBegin(const char* name, const char* templateName) override;
    void exprExistsAllDynamicEnd(const char* name) override;
    void exprSumDynamicBegin(const char* name, const char* templateName) override;
    void exprSumDynamicEnd(const char* name) override;
    void exprForeachDynamicBegin(const char* name, const char* templateName) override;
    void exprForeachDynamicEnd(const char* name) override;
    void exprMITLDynamicForAllBegin(const char* name, const char* templateName) override;
    void exprMITLDynamicForAllEnd(const char* name) override;
    void exprMITLDynamicExistsBegin(const char* name, const char* templateName) override;
    void exprMITLDynamicExistsEnd(const char* name) override;
    void exprDynamicProcessExpr(nodekind_t kind) override;

protected:
    // Protected, so derived builders can read and write the range directly, besides markPosition.
    int32_t rangeStart_ = 0;
    // 0x7fffffff is the largest int32_t value, so before any markPosition the range runs from the
    // first position to the last representable one; it converts to uint32_t unchanged.
    int32_t rangeEnd_ = 0x7fffffff;
};

}  // namespace VESK
