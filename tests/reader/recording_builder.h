// A builder that records every operation the readers call, as text.
//
// Each call becomes one line "name(arg,arg) @start..end": the arguments as
// written by show() and the builder's current range relative to the start of
// the fragment (the position of its first line mark), or "@none" for the
// position-less range. markPosition and recordPosition update the range and
// the line marks instead of being recorded; errors and warnings are recorded
// as "error(message)" and "warning(message)" and also kept apart.
// failOn names an operation that throws when called (after recording it).
#pragma once

#include "model/model_exceptions.h"
#include "reader/parser_builder.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace test_reader {

// LineMark keeps the arguments of one recordPosition call exactly as given, and lineMarks holds
// them in call order.
struct LineMark {
    uint32_t position;
    int32_t offset;
    int32_t line;
    std::string path;
};

// The type, declaration, process, statement, expression and query overrides each route through
// record. Each such call therefore appends one line carrying the current range and may then throw
// through failOn.
class RecordingBuilder : public VESK::ParserBuilder {
public:
    // Error and warning lines are interleaved with the other operations here, so the order of
    // reports relative to builder calls is visible.
    std::vector<std::string> calls;
    // Entries are the bare message plus the range suffix, without the "error(...)" wrapper. Tests
    // strip the suffix by cutting at the last " @".
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::vector<LineMark> lineMarks;
    // Only isTypeName consults this set. A name must be added before parsing for the grammar to
    // treat it as a type.
    std::set<std::string> typeNames;                      // names isTypeName answers true for
    // Keys are the operation names as passed to record or fail, such as "exprProbaExpected". The
    // function runs after the line is stored, so an exception leaves the call recorded.
    std::map<std::string, std::function<void()>> failOn;  // operation -> thrower
    // start 0 together with end INT32_MAX is the position-less pair; only that exact pair prints
    // as "@none".
    int32_t start = 0;
    int32_t end = INT32_MAX;
    uint32_t base = 0;  // position of the fragment's first line mark

    // Calls without their ranges.
    std::vector<std::string> names() const {
        // Cutting at the last " @" keeps any " @" inside the arguments: "error(a @b) @3..4"
        // becomes "error(a @b)".
        std::vector<std::string> result;
        for (const std::string& call : calls) result.push_back(call.substr(0, call.rfind(" @")));
        return result;
    }

    void recordPosition(uint32_t position, int32_t offset, int32_t line, const std::string& path) override {
        if (offset == 0 && line == 1) base = position;
        lineMarks.push_back({position, offset, line, path});
        // The mark is stored before the failOn check, so a thrower for "recordPosition" still
        // leaves it in lineMarks.
        fail("recordPosition");
    }
    // This only sets the range used by later lines. It is neither recorded nor subject to failOn.
    void markPosition(int32_t s, int32_t e) override {
        start = s;
        end = e;
    }
    // Reports never call fail, so failOn cannot make error or warning reporting throw. Both
    // vectors get the same range suffix.
    void reportError(const std::string& message) override {
        errors.push_back(message + range());
        calls.push_back("error(" + message + ")" + range());
    }
    void reportWarning(const std::string& message) override {
        warnings.push_back(message + range());
        calls.push_back("warning(" + message + ")" + range());
    }
    // fail runs before the lookup, so a thrower here stops the parser from asking and adds no line
    // to calls.
    bool isTypeName(const char* name) override {
        fail("isTypeName");
        return typeNames.count(name) != 0;
    }

    void typeDuplicate() override { record("typeDuplicate", args()); }
    void typePop() override { record("typePop", args()); }
    void typeBool(int32_t prefix) override { record("typeBool", args() << show(prefix)); }
    void typeInt(int32_t prefix) override { record("typeInt", args() << show(prefix)); }
    void typeDouble(int32_t prefix) override { record("typeDouble", args() << show(prefix)); }
    void typeBoundedInt(int32_t prefix) override { record("typeBoundedInt", args() << show(prefix)); }
    void typeChannel(int32_t prefix) override { record("typeChannel", args() << show(prefix)); }
    void typeClock(int32_t prefix) override { record("typeClock", args() << show(prefix)); }
    void typeVoid() override { record("typeVoid", args()); }
    // depth is printed as an unsigned number; typeArrayOfType uses the same form.
    void typeArrayOfSize(uint32_t depth) override { record("typeArrayOfSize", args() << show(depth)); }
    void typeArrayOfType(uint32_t depth) override { record("typeArrayOfType", args() << show(depth)); }
    void typeScalar(int32_t prefix) override { record("typeScalar", args() << show(prefix)); }
    // prefix comes first, then the name. A null name is printed as "<null>".
    void typeName(int32_t prefix, const char* name) override {
        record("typeName", args() << show(prefix) << "," << show(name));
    }
    void typeStruct(int32_t prefix, uint32_t fields) override {
        record("typeStruct", args() << show(prefix) << "," << show(fields));
    }
    void structField(const char* name) override { record("structField", args() << show(name)); }
    void declTypeDef(const char* name) override { record("declTypeDef", args() << show(name)); }
    void declVar(const char* name, bool hasInitialiser) override {
        record("declVar", args() << show(name) << "," << show(hasInitialiser));
    }
    // The operation name is recorded exactly as the override is spelled, and failOn keys must
    // match that spelling.
    void declInitialieserList(uint32_t count) override { record("declInitialieserList", args() << show(count)); }
    void declFieldInit(const char* name) override { record("declFieldInit", args() << show(name)); }
    void declProgress(bool hasGuard) override { record("declProgress", args() << show(hasGuard)); }
    void ganttDeclStart(const char* name) override { record("ganttDeclStart", args() << show(name)); }
    void ganttDeclSelect(const char* name) override { record("ganttDeclSelect", args() << show(name)); }
    void ganttDeclEnd() override { record("ganttDeclEnd", args()); }
    void ganttStart() override { record("ganttStart", args()); }
    void ganttEntrySelect(const char* name) override { record("ganttEntrySelect", args() << show(name)); }
    void ganttEntryEnd() override { record("ganttEntryEnd", args()); }
    void declParameter(const char* name, bool isReference) override {
        record("declParameter", args() << show(name) << "," << show(isReference));
    }
    void declFuncBegin(const char* name) override { record("declFuncBegin", args() << show(name)); }
    void declFuncEnd() override { record("declFuncEnd", args()); }
    // type and mode are std::string values and go through the string overload unchanged.
    void procBegin(const char* name, bool isTimedAutomaton, const std::string& type, const std::string& mode) override {
        record("procBegin",
               args() << show(name) << "," << show(isTimedAutomaton) << "," << show(type) << "," << show(mode));
    }
    void procEnd() override { record("procEnd", args()); }
    void procState(const char* name, bool hasInvariant, bool hasRate) override {
        record("procState", args() << show(name) << "," << show(hasInvariant) << "," << show(hasRate));
    }
    void procStateCommit(const char* name) override { record("procStateCommit", args() << show(name)); }
    void procStateUrgent(const char* name) override { record("procStateUrgent", args() << show(name)); }
    void procStateInit(const char* name) override { record("procStateInit", args() << show(name)); }
    void procEdgeBegin(const char* source, const char* target, bool controllable, const char* actionName) override {
        record("procEdgeBegin",
               args() << show(source) << "," << show(target) << "," << show(controllable) << "," << show(actionName));
    }
    void procEdgeEnd(const char* source, const char* target) override {
        record("procEdgeEnd", args() << show(source) << "," << show(target));
    }
    void procSelect(const char* name) override { record("procSelect", args() << show(name)); }
    void procGuard() override { record("procGuard", args()); }
    void procSync(int32_t direction) override { record("procSync", args() << show(direction)); }
    void procUpdate() override { record("procUpdate", args()); }
    void procProb() override { record("procProb", args()); }
    void procBranchpoint(const char* name) override { record("procBranchpoint", args() << show(name)); }
    void procInstanceLine() override { record("procInstanceLine", args()); }
    void instanceName(const char* name, bool hasArguments) override {
        record("instanceName", args() << show(name) << "," << show(hasArguments));
    }
    void instanceNameBegin(const char* name) override { record("instanceNameBegin", args() << show(name)); }
    // The name is recorded as spelled here, so a failOn key or an expected line must use
    // "instancNameEnd".
    void instancNameEnd(const char* name, uint32_t arguments) override {
        record("instancNameEnd", args() << show(name) << "," << show(arguments));
    }
    void procMessage(const char* source, const char* target, int32_t location, bool inPrechart) override {
        record("procMessage",
               args() << show(source) << "," << show(target) << "," << show(location) << "," << show(inPrechart));
    }
    void procMessage(int32_t direction) override { record("procMessage", args() << show(direction)); }
    // The anchors are printed joined, for example {"a","b"} as "[a|b]", followed by the location
    // and the two flags.
    void procCondition(std::vector<std::string> anchors, int32_t location, bool inPrechart, bool hot) override {
        record("procCondition",
               args() << show(anchors) << "," << show(location) << "," << show(inPrechart) << "," << show(hot));
    }
    void procCondition() override { record("procCondition", args()); }
    void procLscUpdate(const char* anchor, int32_t location, bool inPrechart) override {
        record("procLscUpdate", args() << show(anchor) << "," << show(location) << "," << show(inPrechart));
    }
    void procLscUpdate() override { record("procLscUpdate", args()); }
    void hasPrechart(bool present) override { record("hasPrechart", args() << show(present)); }
    void blockStatementBegin() override { record("blockStatementBegin", args()); }
    void blockStatementEnd() override { record("blockStatementEnd", args()); }
    void emptyStatement() override { record("emptyStatement", args()); }
    void forBegin() override { record("forBegin", args()); }
    void forEnd() override { record("forEnd", args()); }
    void iterationBegin(const char* name) override { record("iterationBegin", args() << show(name)); }
    void iterationEnd(const char* name) override { record("iterationEnd", args() << show(name)); }
    void whileBegin() override { record("whileBegin", args()); }
    void whileEnd() override { record("whileEnd", args()); }
    void doWhileBegin() override { record("doWhileBegin", args()); }
    void doWhileEnd() override { record("doWhileEnd", args()); }
    void ifBegin() override { record("ifBegin", args()); }
    void ifElse() override { record("ifElse", args()); }
    void ifEnd(bool hasElse) override { record("ifEnd", args() << show(hasElse)); }
    void breakStatement() override { record("breakStatement", args()); }
    void continueStatement() override { record("continueStatement", args()); }
    void switchStatement() override { record("switchStatement", args()); }
    void switchEnd() override { record("switchEnd", args()); }
    void caseBegin() override { record("caseBegin", args()); }
    void caseEnd() override { record("caseEnd", args()); }
    void defaultBegin() override { record("defaultBegin", args()); }
    void defaultEnd() override { record("defaultEnd", args()); }
    void exprStatement() override { record("exprStatement", args()); }
    void returnStatement(bool hasValue) override { record("returnStatement", args() << show(hasValue)); }
    void assertStatement() override { record("assertStatement", args()); }
    void exprFalse() override { record("exprFalse", args()); }
    void exprTrue() override { record("exprTrue", args()); }
    // The value is printed through the double overload, with the stream's default formatting.
    void exprDouble(double value) override { record("exprDouble", args() << show(value)); }
    void exprId(const char* name) override { record("exprId", args() << show(name)); }
    void exprNar(int32_t value) override { record("exprNar", args() << show(value)); }
    void exprCallBegin() override { record("exprCallBegin", args()); }
    void exprCallEnd(uint32_t arguments) override { record("exprCallEnd", args() << show(arguments)); }
    void exprArray() override { record("exprArray", args()); }
    void exprPostIncrement() override { record("exprPostIncrement", args()); }
    void exprPreIncrement() override { record("exprPreIncrement", args()); }
    void exprPostDecrement() override { record("exprPostDecrement", args()); }
    void exprPreDecrement() override { record("exprPreDecrement", args()); }
    // Each node kind is printed as its integer value, which is why the tests compare numbers such
    // as exprBinary(22).
    void exprAssignment(VESK::nodekind_t kind) override { record("exprAssignment", args() << show(kind)); }
    void exprUnary(VESK::nodekind_t kind) override { record("exprUnary", args() << show(kind)); }
    void exprBinary(VESK::nodekind_t kind) override { record("exprBinary", args() << show(kind)); }
    // The count follows the kind: "sup: x, y" records exprNary(101,2).
    void exprNary(VESK::nodekind_t kind, uint32_t count) override {
        record("exprNary", args() << show(kind) << "," << show(count));
    }
    void exprScenario(const char* name) override { record("exprScenario", args() << show(name)); }
    void exprTernary(VESK::nodekind_t kind, bool firstIsOne) override {
        record("exprTernary", args() << show(kind) << "," << show(firstIsOne));
    }
    void exprInlineIf() override { record("exprInlineIf", args()); }
    void exprComma() override { record("exprComma", args()); }
    void exprDot(const char* name) override { record("exprDot", args() << show(name)); }
    void exprDeadlock() override { record("exprDeadlock", args()); }
    void exprForAllBegin(const char* name) override { record("exprForAllBegin", args() << show(name)); }
    void exprForAllEnd(const char* name) override { record("exprForAllEnd", args() << show(name)); }
    void exprExistsBegin(const char* name) override { record("exprExistsBegin", args() << show(name)); }
    void exprExistsEnd(const char* name) override { record("exprExistsEnd", args() << show(name)); }
    void exprSumBegin(const char* name) override { record("exprSumBegin", args() << show(name)); }
    void exprSumEnd(const char* name) override { record("exprSumEnd", args() << show(name)); }
    void exprSync(int32_t kind) override { record("exprSync", args() << show(kind)); }
    void declIO(const char* name, uint32_t parameters, uint32_t syncs) override {
        record("declIO", args() << show(name) << "," << show(parameters) << "," << show(syncs));
    }
    void exprSMCControl(int32_t boundKind) override { record("exprSMCControl", args() << show(boundKind)); }
    // The probability uses the double format, so 0.25 prints as "0.25" in
    // exprProbaQualitative(1,75,18,0.25).
    void exprProbaQualitative(int32_t boundKind, int32_t pathKind, int32_t comparison, double probability) override {
        record("exprProbaQualitative", args() << show(boundKind) << "," << show(pathKind) << "," << show(comparison)
                                              << "," << show(probability));
    }
    void exprProbaQuantitative(int32_t boundKind, int32_t pathKind, bool until) override {
        record("exprProbaQuantitative", args() << show(boundKind) << "," << show(pathKind) << "," << show(until));
    }
    void exprProbaCompare(int32_t boundKind1, int32_t pathKind1, int32_t boundKind2, int32_t pathKind2) override {
        record("exprProbaCompare", args() << show(boundKind1) << "," << show(pathKind1) << "," << show(boundKind2)
                                          << "," << show(pathKind2));
    }
    // The aggregate word is printed as given, for example "max", or "<null>" if none.
    void exprProbaExpected(int32_t boundKind, const char* aggregate) override {
        record("exprProbaExpected", args() << show(boundKind) << "," << show(aggregate));
    }
    void exprBuiltinFunction1(VESK::nodekind_t kind) override { record("exprBuiltinFunction1", args() << show(kind)); }
    void exprBuiltinFunction2(VESK::nodekind_t kind) override { record("exprBuiltinFunction2", args() << show(kind)); }
    void exprMitlProperty() override { record("exprMitlProperty", args()); }
    void exprMitlUntil(int32_t lower, int32_t upper) override {
        record("exprMitlUntil", args() << show(lower) << "," << show(upper));
    }
    void exprMitlRelease(int32_t lower, int32_t upper) override {
        record("exprMitlRelease", args() << show(lower) << "," << show(upper));
    }
    void exprMitlDisj() override { record("exprMitlDisj", args()); }
    void exprMitlConj() override { record("exprMitlConj", args()); }
    void exprMitlNext() override { record("exprMitlNext", args()); }
    void exprMitlAtom() override { record("exprMitlAtom", args()); }
    void exprMitlEventually(int32_t lower, int32_t upper) override {
        record("exprMitlEventually", args() << show(lower) << "," << show(upper));
    }
    void exprMitlAlways(int32_t lower, int32_t upper) override {
        record("exprMitlAlways", args() << show(lower) << "," << show(upper));
    }
    // The arguments are in parameter order: "simulate 10 [<=100] {x} : 3 : p" records
    // exprSimulate(10,1,1,true,3).
    void exprSimulate(int32_t runs, int32_t boundKind, uint32_t count, bool hasPredicate, int32_t k) override {
        record("exprSimulate", args() << show(runs) << "," << show(boundKind) << "," << show(count) << ","
                                      << show(hasPredicate) << "," << show(k));
    }
    void instantiationBegin(const char* name, uint32_t parameters, const char* templateName) override {
        record("instantiationBegin", args() << show(name) << "," << show(parameters) << "," << show(templateName));
    }
    void instantiationEnd(const char* name, uint32_t parameters, const char* templateName,
                          uint32_t arguments) override {
        record("instantiationEnd",
               args() << show(name) << "," << show(parameters) << "," << show(templateName) << "," << show(arguments));
    }
    void process(const char* name) override { record("process", args() << show(name)); }
    void documentComplete() override { record("documentComplete", args()); }
    void property() override { record("property", args()); }
    void scenario(const char* name) override { record("scenario", args() << show(name)); }
    void parse(const char* text) override { record("parse", args() << show(text)); }
    void beforeUpdate() override { record("beforeUpdate", args()); }
    void afterUpdate() override { record("afterUpdate", args()); }
    void beginChanPriority() override { record("beginChanPriority", args()); }
    // The separator is printed as a single character, not as its numeric code.
    void addChanPriority(char separator) override { record("addChanPriority", args() << show(separator)); }
    void defaultChanPriority() override { record("defaultChanPriority", args()); }
    void incProcPriority() override { record("incProcPriority", args()); }
    void procPriority(const char* name) override { record("procPriority", args() << show(name)); }
    void declDynamicTemplate(const char* name) override { record("declDynamicTemplate", args() << show(name)); }
    void exprSpawn(uint32_t arguments) override { record("exprSpawn", args() << show(arguments)); }
    void exprExit() override { record("exprExit", args()); }
    void exprNumOf() override { record("exprNumOf", args()); }
    void exprForAllDynamicBegin(const char* name, const char* templateName) override {
        record("exprForAllDynamicBegin", args() << show(name) << "," << show(templateName));
    }
    void exprForAllDynamicEnd(const char* name) override { record("exprForAllDynamicEnd", args() << show(name)); }
    void exprExistsAllDynamicBegin(const char* name, const char* templateName) override {
        record("exprExistsAllDynamicBegin", args() << show(name) << "," << show(templateName));
    }
    void exprExistsAllDynamicEnd(const char* name) override { record("exprExistsAllDynamicEnd", args() << show(name)); }
    void exprSumDynamicBegin(const char* name, const char* templateName) override {
        record("exprSumDynamicBegin", args() << show(name) << "," << show(templateName));
    }
    void exprSumDynamicEnd(const char* name) override { record("exprSumDynamicEnd", args() << show(name)); }
    void exprForeachDynamicBegin(const char* name, const char* templateName) override {
        record("exprForeachDynamicBegin", args() << show(name) << "," << show(templateName));
    }
    void exprForeachDynamicEnd(const char* name) override { record("exprForeachDynamicEnd", args() << show(name)); }
    void exprMITLDynamicForAllBegin(const char* name, const char* templateName) override {
        record("exprMITLDynamicForAllBegin", args() << show(name) << "," << show(templateName));
    }
    void exprMITLDynamicForAllEnd(const char* name) override {
        record("exprMITLDynamicForAllEnd", args() << show(name));
    }
    void exprMITLDynamicExistsBegin(const char* name, const char* templateName) override {
        record("exprMITLDynamicExistsBegin", args() << show(name) << "," << show(templateName));
    }
    void exprMITLDynamicExistsEnd(const char* name) override {
        record("exprMITLDynamicExistsEnd", args() << show(name));
    }
    void exprDynamicProcessExpr(VESK::nodekind_t kind) override {
        record("exprDynamicProcessExpr", args() << show(kind));
    }

private:
    using Args = std::ostringstream;
    // This returns a fresh stream. Each override appends to it with << and hands the resulting
    // ostream reference to record while the temporary is still alive.
    static Args args() { return Args(); }

    // A null name prints as "<null>", so calls without a name are still recorded without
    // dereferencing null.
    static std::string show(const char* s) { return s == nullptr ? "<null>" : s; }
    static std::string show(const std::string& s) { return s; }
    static std::string show(bool b) { return b ? "true" : "false"; }
    static std::string show(char c) { return std::string(1, c); }
    // int32_t and uint32_t have separate overloads, so unsigned counts print with their own type.
    static std::string show(int32_t v) { return std::to_string(v); }
    static std::string show(uint32_t v) { return std::to_string(v); }
    // The kind is cast to int so the enum prints as a number; a value of kind 60 gives "60".
    static std::string show(VESK::nodekind_t k) { return std::to_string(static_cast<int>(k)); }
    // Default stream formatting gives six significant digits: 0.5 prints as "0.5" and 100.0 as
    // "100".
    static std::string show(double v) {
        std::ostringstream s;
        s << v;
        return s.str();
    }
    // Elements are joined with "|" and wrapped in brackets. An empty vector gives "[]".
    static std::string show(const std::vector<std::string>& v) {
        std::string joined;
        for (const std::string& s : v) joined += (joined.empty() ? "" : "|") + s;
        return "[" + joined + "]";
    }

    // The position-less pair is checked before base is applied, so it prints "@none" whatever base
    // is.
    std::string range() const {
        if (start == 0 && end == INT32_MAX) return " @none";
        // The subtraction is done in int64_t so a start before base prints as negative. For
        // example, base 100, start 104 and end 105 give " @4..5".
        return " @" + std::to_string(int64_t(start) - int64_t(base)) + ".." +
               std::to_string(int64_t(end) - int64_t(base));
    }

    // The stream is always one made by args(), so the cast back to ostringstream can read its
    // text. The line is stored before fail runs.
    void record(const char* name, const std::ostream& args) {
        calls.push_back(std::string(name) + "(" + static_cast<const Args&>(args).str() + ")" + range());
        fail(name);
    }

    // A name with no entry does nothing. A thrower's exception leaves the builder call and
    // propagates into the reader.
    void fail(const char* name) {
        auto it = failOn.find(name);
        if (it != failOn.end()) it->second();
    }
};

}  // namespace test_reader
