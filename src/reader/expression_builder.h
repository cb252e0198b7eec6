// The expression builder: turns the post-order callbacks of the readers into
// expression trees and types of a parsed system.
//
// Representation: two fragment stacks (`fragments` for expressions,
// `typeFragments` for types; the back element is the top), a stack of scope
// frames whose bottom is the global scope of the system and whose top is the
// scope names are declared in and looked up from, the template being read
// (null at the global level), a counter that numbers scalar-set types, and
// the scopes of the dynamic templates that quantified process variables
// range over (`dynamicFrames`, one stack of scopes per variable name, the
// innermost quantifier's scope last).
//
// Every node a builder operation makes passes the depth check of
// pushFragment or replaceTopFragment. An operation that reports an error
// about its operands leaves a fragment carrying the error mark; operations
// over a marked fragment report nothing more, so one fault in a long chain
// (a.b.c.c...) gives one record.
//
// Every quantifier begin records the frame it pushed in `quantifierFrames`;
// the matching end pops a frame only when its own begin ran, so a begin that
// the reader skipped (because the template identifier before it failed) can
// never make an end pop an enclosing frame.
#pragma once

#include "model/expression.h"
#include "model/model_exceptions.h"
#include "model/system.h"
#include "model/type.h"
#include "reader/abstract_builder.h"

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace VESK {

class ExpressionBuilder : public AbstractBuilder {
public:
    explicit ExpressionBuilder(TimedAutomataSystem& system);
    ~ExpressionBuilder() override;

    ExpressionBuilder(const ExpressionBuilder&) = delete;
    ExpressionBuilder& operator=(const ExpressionBuilder&) = delete;

    // Stacks, frames and helpers shared with the subclasses and the loaders.
    std::vector<expression_t>& fragmentStack() { return fragments; }
    std::vector<type_t>& typeFragmentStack() { return typeFragments; }
    std::size_t frameCount() const { return frames.size(); }
    const scope_t& topFrame() const { return frames.back(); }
    bool findSymbol(const std::string& name, binding_t& out) const;
    void enterScope(const scope_t& scope);
    void leaveScope();
    void dropFragments(uint32_t count);
    expression_t integerConstant(int32_t value) const;
    type_t prefixedType(int32_t prefix, const type_t& type) const;

    // Temporal-logic helpers of the query forms.
    static bool hasMitlKind(const expression_t& expr);
    static expression_t wrapMitlAtom(const expression_t& expr);

    // Positions and diagnostics.
    void recordPosition(uint32_t position, int32_t offset, int32_t line, const std::string& path) override;
    void reportError(const std::string& message) override;
    void reportWarning(const std::string& message) override;
    bool isTypeName(const char* name) override;

    // Types.
    void typeDuplicate() override;
    void typePop() override;
    void typeBool(int32_t prefix) override;
    void typeInt(int32_t prefix) override;
    void typeDouble(int32_t prefix) override;
    void typeBoundedInt(int32_t prefix) override;
    void typeChannel(int32_t prefix) override;
    void typeClock(int32_t prefix) override;
    void typeVoid() override;
    void typeScalar(int32_t prefix) override;
    void typeName(int32_t prefix, const char* name) override;

    // Constants, identifiers and operators.
    void exprFalse() override;
    void exprTrue() override;
    void exprDouble(double value) override;
    void exprId(const char* name) override;
    void exprNar(int32_t value) override;
    void exprCallBegin() override;
    void exprCallEnd(uint32_t count) override;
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

    // Query forms.
    void exprSMCControl(int32_t boundKind) override;
    void exprProbaQualitative(int32_t boundKind, int32_t pathKind, int32_t comparison, double probability) override;
    void exprProbaQuantitative(int32_t boundKind, int32_t pathKind, bool until) override;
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
    void exprMitlEventually(int32_t lower, int32_t upper) override;
    void exprMitlAlways(int32_t lower, int32_t upper) override;
    void exprSimulate(int32_t runs, int32_t boundKind, uint32_t count, bool hasPredicate, int32_t k) override;

    // Dynamic templates.
    void exprSpawn(uint32_t count) override;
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

    // Operations this builder adds to the callback interface.
    virtual bool isPropertyBuilder();
    virtual expression_t lminLmaxCondition();
    virtual void dynamicQuantifierFrame(templatedef_t* templ, const std::string& name);
    virtual void releaseDynamicQuantifierFrame(const std::string& name);

protected:
    // The span of the construct being built, and the span of no position.
    textspan_t currentSpan() const;
    static textspan_t defaultSpan();

    // Fragment stack access; depth 0 is the top. Pre: the readers pushed the
    // fragments an operation takes; otherwise std::logic_error is thrown and
    // nothing is read past the stack.
    expression_t& fragmentAt(std::size_t depth);
    expression_t popFragment();
    std::vector<expression_t> popFragments(std::size_t count);
    // Pushes expr, or, when it is deeper than kMaxExpressionDepth, a leaf
    // in its place that carries the error mark; the first such refusal in a
    // tree is reported at the current range.
    void pushFragment(const expression_t& expr) { fragments.push_back(admitted(expr)); }
    // Replaces the top fragment, with the same depth check. Pre: a fragment.
    void replaceTopFragment(const expression_t& expr) { fragmentAt(0) = admitted(expr); }
    type_t popType();
    void pushType(const type_t& type) { typeFragments.push_back(type); }

    // Adds to `target` every binding `expr` reads and, for each binding new
    // to `target` that names a variable, the bindings its initialiser reads,
    // transitively.
    static void collectDependencies(std::set<binding_t>& target, const expression_t& expr);

    // The variable record of a binding that declares a variable, else null.
    static variabledef_t* variableRecordOf(const binding_t& binding);

    std::vector<expression_t> fragments;
    std::vector<type_t> typeFragments;
    std::deque<scope_t> frames;
    TimedAutomataSystem& system;
    templatedef_t* currentTemplate = nullptr;
    int32_t scalarSetCount = 0;
    std::map<std::string, std::vector<scope_t>> dynamicFrames;

private:
    struct QuantifierFrame {
        std::string name;
        scope_t frame;
        bool dynamicEntry = false;  // a dynamicFrames entry was made for it
    };

    void quantifierBegin(const char* name);
    void quantifierEnd(const char* name, nodekind_t kind);
    void dynamicBegin(const char* name, const char* templateName, const char* suffix);
    void dynamicEnd(const char* name, nodekind_t kind, nodekind_t mitlKind);
    expression_t admitted(const expression_t& expr);
    // Replaces the top fragment by a copy that carries the error mark.
    void markTopErrorReported();
    void replaceTop(nodekind_t kind, const type_t& type);
    void mitlWrap(nodekind_t kind);
    void mitlInterval(nodekind_t kind, int32_t lower, int32_t upper);
    void callProcessSet(const expression_t& callee, const std::vector<expression_t>& args);
    void memberOfRecord(const expression_t& obj, const type_t& type, const char* name);
    void memberOfProcess(const expression_t& obj, const type_t& type, const char* name);
    void memberOfProcessVariable(const expression_t& obj, const char* name);
    void reportNoMember(const expression_t& obj, const char* name);
    expression_t boundOperand(uint32_t boundKind, std::size_t depth);
    bool popQuantifierFrame(const char* name, bool& dynamicEntry);

    std::vector<QuantifierFrame> quantifierFrames;
};

}  // namespace VESK
