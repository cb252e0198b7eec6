// Clock constraints with real bounds in symbolic checks; see model_checker.h.
//
// A zone takes a real bound exactly only as the integer constraint of a whole
// number (runtime/real_clock_bounds.h), and extrapolation knows a bound only
// when it is a constant. So a symbolic check accepts a real bound only when
// the compiler gave it its integer form (a constant of whole value, which then
// counts for extrapolation like any integer constant) or when it stands for a
// test of clock values in compiled code (answered on values or refused while
// the search evaluates it, never by a zone). Any other real bound is refused
// before the search starts: in the model as
// "$Property_cannot_be_checked_on_this_system" (as guards over real numbers
// are), in the query as a CompileError at the query's part that holds it.
#include "base/exceptions.h"
#include "check/abstract_job.h"
#include "check/model_checker.h"
#include "explore/extrapolator.h"
#include "runtime/double_clock_expr.h"
#include "runtime/edge.h"
#include "runtime/expression_visitor.h"
#include "runtime/location.h"
#include "runtime/model_visitor.h"
#include "runtime/runtime_errors.h"

namespace {

constexpr const char* kInexactQueryBound = "$Clock_bound_must_be_a_whole_number_constant_in_symbolic_queries";

// Finds a real bound that zones cannot take: no integer form, no value test.
class InexactRealBoundFinder : public ModelVisitor, public ExpressionVisitor {
public:
    void visitLocation(Location* location) override { visit(location->getInvariant()); }
    void visitEdge(Edge* edge) override {
        visit(edge->getGuard());
        visit(edge->getUpdate());
    }
    void visitDoubleClockExpr(DoubleClockExpr* expression) override {
        found = found || (expression->getIntegerForm() == nullptr && !expression->testsValues());
    }
    void visit(Expression* expression) {
        if (expression != nullptr) expression->accept(*this);
    }

    bool found = false;
};

}  // namespace

bool ModelChecker::hasInexactRealBound(System& system) {
    InexactRealBoundFinder finder;
    extrapolation::visitEveryProcess(system, finder);
    return finder.found;
}

bool ModelChecker::hasInexactRealBound(Expression& expression) {
    InexactRealBoundFinder finder;
    finder.visit(&expression);
    return finder.found;
}

void ModelChecker::refuseInexactRealBounds(const AbstractJob& job) {
    if (job.isStatistical()) return;
    for (size_t i = 0; i < job.getExpressionCount(); ++i) {
        if (!hasInexactRealBound(*job.getExpression(i))) continue;
        const VESK::expression_t& source = job.getSourceExpression(i);
        throw CompileError(kInexactQueryBound, static_cast<int32_t>(source.span().start),
                           static_cast<int32_t>(source.span().end));
    }
}

void ModelChecker::addModelBounds(ExtrapolationInfo& info) const {
    const SystemFlags& flags = system_->flags;
    if (flags.nonSymbolic) return;
    const bool symbolic = job_ != nullptr && !job_->isStatistical();
    if (symbolic ? inexactRealBounds_ : flags.doubleConstraints) return;
    system_->accept(info);
}
