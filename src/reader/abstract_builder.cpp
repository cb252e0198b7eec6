// Refusing defaults of the builder interface and the bounded formatted reports.

#include "reader/abstract_builder.h"

#include "reader/not_supported_exception.h"

#include <cstdarg>
#include <cstdio>

namespace VESK {

namespace {

// Every refusing default below ends here: it throws NotSupportedException with the given text, and
// [[noreturn]] tells the compiler that control never comes back. Each message passed in is a
// string literal, so the pointer stays valid for as long as the exception can need it.
[[noreturn]] void refuse(const char* message) { throw NotSupportedException(message); }

// Formats into a 256-byte buffer; vsnprintf never writes past it and always
// terminates, so at most 255 characters are kept.
std::string formatBounded(const char* format, va_list args) {
    char buffer[256];
    // The return value of vsnprintf is ignored, so a longer report is cut without notice: a
    // 300-character message keeps only its first 255 characters. The va_list is consumed here, so
    // the caller must not read it again.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    // The string is built up to the terminator that vsnprintf wrote, so it is never longer than
    // 255 characters, even when the buffer was filled.
    return std::string(buffer);
}

}  // namespace

// Formats the printf-style arguments into bounded text and passes it on to reportError. The
// builder's own reportError then decides what happens to the text.
void AbstractBuilder::reportErrorFormatted(const char* format, ...) {
    va_list args;
    // The va_list is started here and handed to formatBounded, which consumes it.
    va_start(args, format);
    std::string text = formatBounded(format, args);
    // va_end closes the list before reportError runs, so if reportError throws, no open va_list is
    // left behind.
    va_end(args);
    reportError(text);
}

// Works the same way as reportErrorFormatted, except that the text goes to reportWarning; the same
// 255-character limit applies.
void AbstractBuilder::reportWarningFormatted(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatBounded(format, args);
    va_end(args);
    reportWarning(text);
}

// Each call replaces both bounds, so only the most recent range is kept; start and end are stored
// as given, with no check of their order.
void AbstractBuilder::markPosition(int32_t start, int32_t end) {
    rangeStart_ = start;
    rangeEnd_ = end;
}

// Answers false for every name and does not throw, so a builder that does not override it
// recognises no identifier as a type name.
bool AbstractBuilder::isTypeName(const char*) { return false; }

// An empty default: a builder that does not care about the end of a document need not override it.
// The methods above and this one are the only defaults here that do not refuse.
void AbstractBuilder::documentComplete() {}

// From here to the end, every default calls refuse and so throws. A builder must therefore
// override each callback that its input can trigger; any callback it leaves alone aborts the build
// with NotSupportedException.
void AbstractBuilder::typeDuplicate() { refuse("typeDuplicate is not supported"); }

void AbstractBuilder::typePop() { refuse("typePop is not supported"); }

void AbstractBuilder::typeBool(int32_t) { refuse("typeBool is not supported"); }

void AbstractBuilder::typeInt(int32_t) { refuse("typeInt is not supported"); }

void AbstractBuilder::typeDouble(int32_t) { refuse("typeDouble is not supported"); }

void AbstractBuilder::typeBoundedInt(int32_t) { refuse("typeBoundedInt is not supported"); }

void AbstractBuilder::typeChannel(int32_t) { refuse("typeChannel is not supported"); }

void AbstractBuilder::typeClock(int32_t) { refuse("typeClock is not supported"); }

void AbstractBuilder::typeVoid() { refuse("typeVoid is not supported"); }

// typeArrayOfSize and typeArrayOfType refuse independently, so a builder that accepts arrays has
// to override both.
void AbstractBuilder::typeArrayOfSize(uint32_t) { refuse("typeArrayOfSize is not supported"); }

void AbstractBuilder::typeArrayOfType(uint32_t) { refuse("typeArrayOfType is not supported"); }

void AbstractBuilder::typeScalar(int32_t) { refuse("typeScalar is not supported"); }

void AbstractBuilder::typeName(int32_t, const char*) { refuse("typeName is not supported"); }

void AbstractBuilder::typeStruct(int32_t, uint32_t) { refuse("typeStruct is not supported"); }

void AbstractBuilder::structField(const char*) { refuse("structField is not supported"); }

void AbstractBuilder::declTypeDef(const char*) { refuse("declTypeDef is not supported"); }

void AbstractBuilder::declVar(const char*, bool) { refuse("declVar is not supported"); }

void AbstractBuilder::declInitialieserList(uint32_t) { refuse("declInitialieserList is not supported"); }

void AbstractBuilder::declFieldInit(const char*) { refuse("declFieldInit is not supported"); }

void AbstractBuilder::declProgress(bool) { refuse("declProgress is not supported"); }

void AbstractBuilder::ganttDeclStart(const char*) { refuse("ganttDeclStart is not supported"); }

void AbstractBuilder::ganttDeclSelect(const char*) { refuse("ganttDeclSelect is not supported"); }

void AbstractBuilder::ganttDeclEnd() { refuse("ganttDeclEnd is not supported"); }

void AbstractBuilder::ganttStart() { refuse("ganttStart is not supported"); }

void AbstractBuilder::ganttEntrySelect(const char*) { refuse("ganttEntrySelect is not supported"); }

void AbstractBuilder::ganttEntryEnd() { refuse("ganttEntryEnd is not supported"); }

void AbstractBuilder::declParameter(const char*, bool) { refuse("declParameter is not supported"); }

void AbstractBuilder::declFuncBegin(const char*) { refuse("declFuncBegin is not supported"); }

void AbstractBuilder::declFuncEnd() { refuse("declFuncEnd is not supported"); }

// The two string arguments are taken by const reference and ignored; the default refuses before
// looking at any argument.
void AbstractBuilder::procBegin(const char*, bool, const std::string&, const std::string&) {
    refuse("procBegin is not supported");
}

void AbstractBuilder::procEnd() { refuse("procEnd is not supported"); }

void AbstractBuilder::procState(const char*, bool, bool) { refuse("procState is not supported"); }

void AbstractBuilder::procStateCommit(const char*) { refuse("procStateCommit is not supported"); }

void AbstractBuilder::procStateUrgent(const char*) { refuse("procStateUrgent is not supported"); }

void AbstractBuilder::procStateInit(const char*) { refuse("procStateInit is not supported"); }

void AbstractBuilder::procEdgeBegin(const char*, const char*, bool, const char*) {
    refuse("procEdgeBegin is not supported");
}

void AbstractBuilder::procEdgeEnd(const char*, const char*) { refuse("procEdgeEnd is not supported"); }

void AbstractBuilder::procSelect(const char*) { refuse("procSelect is not supported"); }

void AbstractBuilder::procGuard() { refuse("procGuard is not supported"); }

void AbstractBuilder::procSync(int32_t) { refuse("procSync is not supported"); }

void AbstractBuilder::procUpdate() { refuse("procUpdate is not supported"); }

void AbstractBuilder::procProb() { refuse("procProb is not supported"); }

void AbstractBuilder::procBranchpoint(const char*) { refuse("procBranchpoint is not supported"); }

void AbstractBuilder::procInstanceLine() { refuse("procInstanceLine is not supported"); }

void AbstractBuilder::instanceName(const char*, bool) { refuse("instanceName is not supported"); }

void AbstractBuilder::instanceNameBegin(const char*) { refuse("instanceNameBegin is not supported"); }

void AbstractBuilder::instancNameEnd(const char*, uint32_t) { refuse("instancNameEnd is not supported"); }

// This overload and the one below throw the same message, so the exception text does not show
// which procMessage was called.
void AbstractBuilder::procMessage(const char*, const char*, int32_t, bool) { refuse("procMessage is not supported"); }

void AbstractBuilder::procMessage(int32_t) { refuse("procMessage is not supported"); }

// The vector parameter is taken by value, so the caller's argument is copied or moved in before
// the refusal. The message is the same as that of the overload with no arguments below.
void AbstractBuilder::procCondition(std::vector<std::string>, int32_t, bool, bool) {
    refuse("procCondition is not supported");
}

void AbstractBuilder::procCondition() { refuse("procCondition is not supported"); }

// Both procLscUpdate overloads refuse with the same text, so the exception does not tell them
// apart.
void AbstractBuilder::procLscUpdate(const char*, int32_t, bool) { refuse("procLscUpdate is not supported"); }

void AbstractBuilder::procLscUpdate() { refuse("procLscUpdate is not supported"); }

void AbstractBuilder::hasPrechart(bool) { refuse("hasPrechart is not supported"); }

void AbstractBuilder::blockStatementBegin() { refuse("blockStatementBegin is not supported"); }

void AbstractBuilder::blockStatementEnd() { refuse("blockStatementEnd is not supported"); }

void AbstractBuilder::emptyStatement() { refuse("emptyStatement is not supported"); }

void AbstractBuilder::forBegin() { refuse("forBegin is not supported"); }

void AbstractBuilder::forEnd() { refuse("forEnd is not supported"); }

void AbstractBuilder::iterationBegin(const char*) { refuse("iterationBegin is not supported"); }

void AbstractBuilder::iterationEnd(const char*) { refuse("iterationEnd is not supported"); }

void AbstractBuilder::whileBegin() { refuse("whileBegin is not supported"); }

void AbstractBuilder::whileEnd() { refuse("whileEnd is not supported"); }

void AbstractBuilder::doWhileBegin() { refuse("doWhileBegin is not supported"); }

void AbstractBuilder::doWhileEnd() { refuse("doWhileEnd is not supported"); }

void AbstractBuilder::ifBegin() { refuse("ifBegin is not supported"); }

void AbstractBuilder::ifElse() { refuse("ifElse is not supported"); }

// The flag passed to ifEnd is ignored; the refusal is the same whether or not an else branch
// preceded it.
void AbstractBuilder::ifEnd(bool) { refuse("ifEnd is not supported"); }

void AbstractBuilder::breakStatement() { refuse("breakStatement is not supported"); }

void AbstractBuilder::continueStatement() { refuse("continueStatement is not supported"); }

void AbstractBuilder::switchStatement() { refuse("switchStatement is not supported"); }

void AbstractBuilder::switchEnd() { refuse("switchEnd is not supported"); }

void AbstractBuilder::caseBegin() { refuse("caseBegin is not supported"); }

void AbstractBuilder::caseEnd() { refuse("caseEnd is not supported"); }

void AbstractBuilder::defaultBegin() { refuse("defaultBegin is not supported"); }

void AbstractBuilder::defaultEnd() { refuse("defaultEnd is not supported"); }

void AbstractBuilder::exprStatement() { refuse("exprStatement is not supported"); }

void AbstractBuilder::returnStatement(bool) { refuse("returnStatement is not supported"); }

void AbstractBuilder::assertStatement() { refuse("assertStatement is not supported"); }

void AbstractBuilder::exprFalse() { refuse("exprFalse is not supported"); }

void AbstractBuilder::exprTrue() { refuse("exprTrue is not supported"); }

void AbstractBuilder::exprDouble(double) { refuse("exprDouble is not supported"); }

void AbstractBuilder::exprId(const char*) { refuse("exprId is not supported"); }

void AbstractBuilder::exprNar(int32_t) { refuse("exprNar is not supported"); }

void AbstractBuilder::exprCallBegin() { refuse("exprCallBegin is not supported"); }

void AbstractBuilder::exprCallEnd(uint32_t) { refuse("exprCallEnd is not supported"); }

void AbstractBuilder::exprArray() { refuse("exprArray is not supported"); }

void AbstractBuilder::exprPostIncrement() { refuse("exprPostIncrement is not supported"); }

void AbstractBuilder::exprPreIncrement() { refuse("exprPreIncrement is not supported"); }

void AbstractBuilder::exprPostDecrement() { refuse("exprPostDecrement is not supported"); }

void AbstractBuilder::exprPreDecrement() { refuse("exprPreDecrement is not supported"); }

// The nodekind_t-taking defaults (assignment, unary, binary, nary, ternary) refuse whatever kind
// they are given, so overriding one of them does not enable the others.
void AbstractBuilder::exprAssignment(nodekind_t) { refuse("exprAssignment is not supported"); }

void AbstractBuilder::exprUnary(nodekind_t) { refuse("exprUnary is not supported"); }

void AbstractBuilder::exprBinary(nodekind_t) { refuse("exprBinary is not supported"); }

void AbstractBuilder::exprNary(nodekind_t, uint32_t) { refuse("exprNary is not supported"); }

void AbstractBuilder::exprScenario(const char*) { refuse("exprScenario is not supported"); }

void AbstractBuilder::exprTernary(nodekind_t, bool) { refuse("exprTernary is not supported"); }

void AbstractBuilder::exprInlineIf() { refuse("exprInlineIf is not supported"); }

void AbstractBuilder::exprComma() { refuse("exprComma is not supported"); }

void AbstractBuilder::exprDot(const char*) { refuse("exprDot is not supported"); }

void AbstractBuilder::exprDeadlock() { refuse("exprDeadlock is not supported"); }

void AbstractBuilder::exprForAllBegin(const char*) { refuse("exprForAllBegin is not supported"); }

void AbstractBuilder::exprForAllEnd(const char*) { refuse("exprForAllEnd is not supported"); }

void AbstractBuilder::exprExistsBegin(const char*) { refuse("exprExistsBegin is not supported"); }

void AbstractBuilder::exprExistsEnd(const char*) { refuse("exprExistsEnd is not supported"); }

void AbstractBuilder::exprSumBegin(const char*) { refuse("exprSumBegin is not supported"); }

void AbstractBuilder::exprSumEnd(const char*) { refuse("exprSumEnd is not supported"); }

// The message here is only the method name, without the "is not supported" suffix. The same holds
// for declIO, property and every default from beforeUpdate to the end of the class, so code that
// reads the exception text sees both forms.
void AbstractBuilder::exprSync(int32_t) { refuse("exprSync"); }

void AbstractBuilder::declIO(const char*, uint32_t, uint32_t) { refuse("declIO"); }

void AbstractBuilder::exprSMCControl(int32_t) { refuse("exprSMCControl is not supported"); }

// The probability callbacks (qualitative, compare, expected) are refused one by one, so a builder
// that supports statistical queries must override each one it receives.
void AbstractBuilder::exprProbaQualitative(int32_t, int32_t, int32_t, double) {
    refuse("exprProbaQualitative is not supported");
}

void AbstractBuilder::exprProbaCompare(int32_t, int32_t, int32_t, int32_t) {
    refuse("exprProbaCompare is not supported");
}

void AbstractBuilder::exprProbaExpected(int32_t, const char*) { refuse("exprProbaExpected is not supported"); }

void AbstractBuilder::exprBuiltinFunction1(nodekind_t) { refuse("exprBuiltinFunction1 is not supported"); }

void AbstractBuilder::exprBuiltinFunction2(nodekind_t) { refuse("exprBuiltinFunction2 is not supported"); }

void AbstractBuilder::exprMitlProperty() { refuse("exprMitlProperty is not supported"); }

// exprMitlUntil and exprMitlRelease ignore both integer bounds and refuse regardless of their
// values.
void AbstractBuilder::exprMitlUntil(int32_t, int32_t) { refuse("exprMitlUntil is not supported"); }

void AbstractBuilder::exprMitlRelease(int32_t, int32_t) { refuse("exprMitlRelease is not supported"); }

void AbstractBuilder::exprMitlDisj() { refuse("exprMitlDisj is not supported"); }

void AbstractBuilder::exprMitlConj() { refuse("exprMitlConj is not supported"); }

void AbstractBuilder::exprMitlNext() { refuse("exprMitlNext is not supported"); }

void AbstractBuilder::exprMitlAtom() { refuse("exprMitlAtom is not supported"); }

// instantiationBegin and instantiationEnd refuse separately, so a builder that overrides only one
// of them still throws at the other.
void AbstractBuilder::instantiationBegin(const char*, uint32_t, const char*) {
    refuse("instantiationBegin is not supported");
}

void AbstractBuilder::instantiationEnd(const char*, uint32_t, const char*, uint32_t) {
    refuse("instantiationEnd is not supported");
}

void AbstractBuilder::process(const char*) { refuse("process is not supported"); }

void AbstractBuilder::property() { refuse("property"); }

void AbstractBuilder::scenario(const char*) { refuse("scenario is not supported"); }

void AbstractBuilder::parse(const char*) { refuse("parse is not supported"); }

// beforeUpdate and afterUpdate both refuse, so any input that produces update hooks needs both
// overridden.
void AbstractBuilder::beforeUpdate() { refuse("beforeUpdate"); }

void AbstractBuilder::afterUpdate() { refuse("afterUpdate"); }

// The channel-priority callbacks (begin, add, default) each refuse on their own, so a builder that
// accepts channel priorities must override all three.
void AbstractBuilder::beginChanPriority() { refuse("beginChanPriority"); }

// The char argument is ignored; every character is refused alike.
void AbstractBuilder::addChanPriority(char) { refuse("addChanPriority"); }

void AbstractBuilder::defaultChanPriority() { refuse("defaultChanPriority"); }

void AbstractBuilder::incProcPriority() { refuse("incProcPriority"); }

void AbstractBuilder::procPriority(const char*) { refuse("procPriority"); }

// The dynamic-template group starts here: the spawn, exit and number-of expressions and the
// dynamic quantifier, sum and foreach pairs all refuse with their bare names.
void AbstractBuilder::declDynamicTemplate(const char*) { refuse("declDynamicTemplate"); }

void AbstractBuilder::exprSpawn(uint32_t) { refuse("exprSpawn"); }

void AbstractBuilder::exprExit() { refuse("exprExit"); }

void AbstractBuilder::exprNumOf() { refuse("exprNumOf"); }

// Each Begin/End pair refuses separately, so overriding only Begin still leaves End throwing once
// the same construct closes.
void AbstractBuilder::exprForAllDynamicBegin(const char*, const char*) { refuse("exprForAllDynamicBegin"); }

void AbstractBuilder::exprForAllDynamicEnd(const char*) { refuse("exprForAllDynamicEnd"); }

void AbstractBuilder::exprExistsAllDynamicBegin(const char*, const char*) { refuse("exprExistsAllDynamicBegin"); }

void AbstractBuilder::exprExistsAllDynamicEnd(const char*) { refuse("exprExistsAllDynamicEnd"); }

void AbstractBuilder::exprSumDynamicBegin(const char*, const char*) { refuse("exprSumDynamicBegin"); }

void AbstractBuilder::exprSumDynamicEnd(const char*) { refuse("exprSumDynamicEnd"); }

void AbstractBuilder::exprForeachDynamicBegin(const char*, const char*) { refuse("exprForeachDynamicBegin"); }

void AbstractBuilder::exprForeachDynamicEnd(const char*) { refuse("exprForeachDynamicEnd"); }

void AbstractBuilder::exprMITLDynamicForAllBegin(const char*, const char*) { refuse("exprMITLDynamicForAllBegin"); }

void AbstractBuilder::exprMITLDynamicForAllEnd(const char*) { refuse("exprMITLDynamicForAllEnd"); }

void AbstractBuilder::exprMITLDynamicExistsBegin(const char*, const char*) { refuse("exprMITLDynamicExistsBegin"); }

void AbstractBuilder::exprMITLDynamicExistsEnd(const char*) { refuse("exprMITLDynamicExistsEnd"); }

// The last default refuses for every nodekind_t, like the other expression callbacks.
void AbstractBuilder::exprDynamicProcessExpr(nodekind_t) { refuse("exprDynamicProcessExpr"); }
}  // namespace VESK
