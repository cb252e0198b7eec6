// The type checker over a parsed system.
//
// The checker is a system visitor (first base) and a statement visitor
// (second base) over one TimedAutomataSystem, which it reports into and
// never throws for: every fault of the model becomes an error or warning
// diagnostic at the source range of the offending expression or type.
//
// State: the system (not owned); the compile-time computable symbols,
// collected over the whole system at construction so that they are complete
// before any check runs; the function whose body is being checked; the
// refinement flag; the synchronisation style met so far (0 none, 1
// input/output, 2 CSP, -1 mixed; it only moves away from 0 and towards -1);
// and the template whose parts are being visited (null at system level).
//
// The checks of declarations, functions, locations, edges, instances and
// system-wide declarations, and the expression typing rules, are entry
// points of this class; each is implemented in the file of its rules
// (declaration_checks.cpp, statement_checks.cpp, location_checks.cpp,
// edge_checks.cpp, system_checks.cpp, property_checks.cpp and
// expression_typing*.cpp).
#pragma once

#include <cstdint>
#include <string>

#include "model/statement_visitor.h"
#include "model/system.h"
#include "model/system_visitor.h"
#include "typecheck/compile_time_values.h"

namespace VESK {

class TypeChecker : public SystemVisitor, public AbstractStatementVisitor {
public:
    // Collects the compile-time set over the whole system, then annotates
    // the system's before-update and after-update expressions.
    TypeChecker(TimedAutomataSystem& system, bool refinement);
    ~TypeChecker() override;
    TypeChecker(const TypeChecker&) = delete;
    TypeChecker& operator=(const TypeChecker&) = delete;

    // System visits, in the order the system calls them.
    void onSystemEnd(TimedAutomataSystem& system) override;
    void onVariable(variabledef_t& variable) override;
    bool onTemplateStart(templatedef_t& templ) override;
    void onTemplateEnd(templatedef_t& templ) override;
    void onLocation(locationdef_t& location) override;
    void onEdge(edgedef_t& edge) override;
    void onInstance(instancedef_t& instance) override;
    void onProcess(instancedef_t& process) override;
    void onFunction(functiondef_t& function) override;
    void onIoDeclaration(iodecldef_t& declaration) override;
    void onProgressMeasure(progressdef_t& measure) override;
    void onGanttChart(ganttdef_t& chart) override;
    void onInstanceLine(instancelinedef_t& line) override;
    void onMessage(messagedef_t& message) override;
    void onCondition(conditiondef_t& condition) override;
    void onLscUpdate(lscupdatedef_t& update) override;

    // Types an expression tree and reports its type errors; true when it is
    // well typed.
    virtual bool annotateExpression(expression_t expr);
    // Checks one query expression.
    virtual void verifyProperty(expression_t expr);
    // Annotates expr and, when well typed, requires a side-effect free clock.
    virtual void verifyHybridClock(expression_t expr);

    // Statement visits of function bodies (statement_checks.cpp). Switch,
    // case and default statements are checked as the blocks they are.
    int32_t onEmptyStatement(EmptyStatement* s) override;
    int32_t onExprStatement(ExprStatement* s) override;
    int32_t onAssertStatement(AssertStatement* s) override;
    int32_t onForStatement(ForStatement* s) override;
    int32_t onIterationStatement(IterationStatement* s) override;
    int32_t onWhileStatement(WhileStatement* s) override;
    int32_t onDoWhileStatement(DoWhileStatement* s) override;
    int32_t onBlockStatement(BlockStatement* s) override;
    int32_t onIfStatement(IfStatement* s) override;
    int32_t onReturnStatement(ReturnStatement* s) override;

    // Declared types and initialisers (declaration_checks.cpp).
    void verifyType(const type_t& type, bool underConst = false, bool inRecord = false);
    // Pre: initialiser is annotated. Returns the normalised initialiser.
    expression_t verifyInitialiser(const type_t& type, const expression_t& initialiser);
    // Argument passing (type_equivalence.h); reports "$Incompatible_argument".
    bool verifyArgument(const type_t& parameter, const expression_t& argument);
    // expr denotes one storage place known when the model is compiled.
    bool isFixedLocation(const expression_t& expr) const;
    // Expression checks shared by statements, edges and chart updates.
    bool verifyCondition(const expression_t& expr);
    bool verifyUpdateExpression(const expression_t& expr);
    void warnIfNoEffect(const expression_t& expr);
    // Reports every statement expression of body that uses a dynamic
    // construct; true when there is none.
    bool rejectDynamicConstructs(Statement* body);
    // Clock bound strictness of control properties (property_checks.cpp).
    void verifyPropertyClockBounds(const expression_t& expr);

    // Whether the value of expr can be computed when the model is compiled:
    // it calls no random function and reads only compile-time symbols and
    // function names.
    bool knownAtCompileTime(const expression_t& expr) const;

    void errorAtExpression(const expression_t& expr, const std::string& message);
    void errorAtType(const type_t& type, const std::string& message);
    void warnAt(const expression_t& expr, const std::string& message);

    TimedAutomataSystem& parsedSystem() { return system_; }
    SyncStyle syncStyle() const { return syncStyle_; }
    const templatedef_t* currentTemplate() const { return currentTemplate_; }
    bool refinement() const { return refinement_; }

protected:
    // Urgency, broadcast and style rules of a well-typed synchronisation.
    void verifySynchronisation(edgedef_t& edge, bool strictGuard);

    TimedAutomataSystem& system_;
    CompileTimeComputableValues computable_;
    functiondef_t* currentFunction_ = nullptr;
    bool refinement_ = false;
    SyncStyle syncStyle_ = SyncStyle::None;
    templatedef_t* currentTemplate_ = nullptr;
};

}  // namespace VESK
