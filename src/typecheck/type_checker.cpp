// The type checker frame: construction, the compile-time rule, diagnostics
// and the place of every check in the walk (see type_checker.h).
#include "typecheck/type_checker.h"

#include <set>

namespace VESK {

TypeChecker::TypeChecker(TimedAutomataSystem& system, bool refinement) : system_(system) {
    system_.traverse(computable_);
    if (!system_.beforeUpdateExpr().isNull()) annotateExpression(system_.beforeUpdateExpr());
    if (!system_.afterUpdateExpr().isNull()) annotateExpression(system_.afterUpdateExpr());
    refinement_ = refinement;
}

TypeChecker::~TypeChecker() = default;

bool TypeChecker::onTemplateStart(templatedef_t& templ) {
    currentTemplate_ = &templ;
    return true;
}

void TypeChecker::onTemplateEnd(templatedef_t&) { currentTemplate_ = nullptr; }

// The checks themselves live with their rules: declaration_checks.cpp,
// statement_checks.cpp, location_checks.cpp, edge_checks.cpp,
// system_checks.cpp, property_checks.cpp and expression_typing*.cpp.
// Chart instance lines are not checked.
void TypeChecker::onInstanceLine(instancelinedef_t&) {}

bool TypeChecker::knownAtCompileTime(const expression_t& expr) const {
    if (expr.isNull()) return true;
    std::set<binding_t> reads;
    expr.gatherReads(reads, true);
    for (const binding_t& binding : reads) {
        if (binding.isNull()) return false;  // a call of the random function
        if (binding.declaredType().kindCode() == NK_FUNCTION) continue;
        if (!computable_.contains(binding)) return false;
    }
    return true;
}

// An expression without a node is reported over the whole text.
void TypeChecker::errorAtExpression(const expression_t& expr, const std::string& message) {
    const textspan_t span = expr.isNull() ? NO_SPAN : expr.span();
    system_.reportError(span.start, span.end, message, "");
}

void TypeChecker::errorAtType(const type_t& type, const std::string& message) {
    const textspan_t& span = type.span();
    system_.reportError(span.start, span.end, message, "");
}

void TypeChecker::warnAt(const expression_t& expr, const std::string& message) {
    const textspan_t span = expr.isNull() ? NO_SPAN : expr.span();
    system_.reportWarning(span.start, span.end, message);
}

}  // namespace VESK
