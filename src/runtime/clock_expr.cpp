/*
 * Evaluates a conjunction of clock constraints by encoding them as difference constraints and
 * passing them to the state's constrain. The first evaluation picks the strategy. With only plain
 * constants the encoding is made once and reused; otherwise encodeInto runs on every call, into
 * the same buffer. Combining and negating build new ClockExpr or OrExpr nodes.
 */
#include "runtime/clock_expr.h"

#include "runtime/connectives.h"
#include "runtime/constant.h"
#include "runtime/expression_visitor.h"
#include "runtime/public_state.h"
#include "runtime/runtime_errors.h"

#include <typeinfo>

namespace {

// Compares exact dynamic types, so an object of a class derived from Constant does not count as a
// plain constant.
bool isPlainConstant(const Expression* e) { return typeid(*e) == typeid(Constant); }

// The bound "<= c" or "< c"; a constant outside the range of clock constants
// is a fault of the model that slipped past the compiler.
int32_t encode(int32_t c, bool strict) {
    if (c < dbm::kMinConstant || c > dbm::kMaxConstant) {
        throw CannotEvaluateExpression("Clock constraint bound out of range", 0, kWholeText);
    }
    return strict ? dbm::boundLt(c) : dbm::boundLe(c);
}

}  // namespace

ClockExpr::ClockExpr(const Constraint& constraint) : constraints_{constraint} {
    convex = true;
    reads = constraint.getReads();
}

ClockExpr::ClockExpr(const ClockExpr& a, const ClockExpr& b) : constraints_(a.constraints_) {
    trivial = a.trivial;
    convex = a.convex;
    involvesClocks = a.involvesClocks;
    doubleResult = a.doubleResult;
    reads = a.reads;
    writes = a.writes;
    constraints_.insert(constraints_.end(), b.constraints_.begin(), b.constraints_.end());
    reads.insert(b.reads.begin(), b.reads.end());
}

void ClockExpr::accept(ExpressionVisitor& visitor) { visitor.visitClockExpr(this); }

ExpressionRef ClockExpr::negate() {
    // Relies on the list never being empty. For constraints c1, c2, c3 the result is (!c1 || !c2)
    // || !c3.
    ExpressionRef result(new ClockExpr(constraints_[0].negate()));
    for (size_t k = 1; k < constraints_.size(); ++k) {
        result = ExpressionRef(new OrExpr(result, ExpressionRef(new ClockExpr(constraints_[k].negate()))));
    }
    return result;
}

bool ClockExpr::allConstant() const {
    for (const Constraint& c : constraints_) {
        if (!isPlainConstant(c.getI()) || !isPlainConstant(c.getJ()) || !isPlainConstant(c.getBound())) {
            return false;
        }
    }
    return true;
}

void ClockExpr::encodeInto(PublicState& state, dbm::DiffConstraint* out) {
    for (const Constraint& c : constraints_) {
        const int32_t i = c.getI()->evaluate(state);
        const int32_t j = c.getJ()->evaluate(state);
        const int32_t bound = c.getBound()->evaluate(state);
        *out++ = dbm::DiffConstraint{static_cast<uint32_t>(i), static_cast<uint32_t>(j), encode(bound, c.isStrict())};
    }
}

int32_t ClockExpr::evaluate(PublicState& state) {
    const auto count = static_cast<uint32_t>(constraints_.size());
    if (strategy_ == Strategy::First) {
        // The buffer is sized once, here. Both strategies write into it, so later evaluations need
        // no allocation.
        encoded_.resize(count);
        if (allConstant()) {
            // With only constant operands the encoding does not depend on the state, so encoding
            // against this first state holds for every later one.
            encodeInto(state, encoded_.data());
            strategy_ = Strategy::Cached;
        } else {
            strategy_ = Strategy::Dynamic;
        }
    }
    if (strategy_ == Strategy::Dynamic) encodeInto(state, encoded_.data());
    return state.constrain(encoded_.data(), count) ? 1 : 0;
}
