// The clock bounds that zone extrapolation needs, collected over one scope of
// the model (a location, the whole model with its query).
//
// Representation: ordered maps from clock index to the largest constant the
// clock is compared with from below (lowerBounds) and from above
// (upperBounds), and the ordered set of difference constraints {i, j, raw
// bound} that occur. Constants are plain integers, not encoded bounds. A clock
// absent from a map has the bound minus infinity (kMinusInfinity); such a
// bound is never recorded. kNeverAbstract marks a clock that extrapolation must
// leave alone (the clocks of sup and inf queries). A new collector holds bound
// 0 for clock 0 in both maps. Ordered containers let two collectors compare
// and merge in one parallel walk.
//
// The collector is a ModelVisitor (locations: their invariants; edges: their
// guards and updates) and an
// ExpressionVisitor (simple constraints, clock expressions, sup and inf).
#pragma once

#include "runtime/constraint.h"
#include "runtime/expression_visitor.h"
#include "runtime/model_visitor.h"

#include "dbm/bound.h"

#include <map>
#include <set>
#include <tuple>
#include <vector>

struct DiffConstraintOrder {
    bool operator()(const dbm::DiffConstraint& a, const dbm::DiffConstraint& b) const {
        return std::tie(a.i, a.j, a.bound) < std::tie(b.i, b.j, b.bound);
    }
};

using BoundMap = std::map<int32_t, int32_t>;
using DiffConstraintSet = std::set<dbm::DiffConstraint, DiffConstraintOrder>;

class ExtrapolationInfo : public ModelVisitor, public ExpressionVisitor {
public:
    static constexpr int32_t kMinusInfinity = -1073741823;
    static constexpr int32_t kNeverAbstract = 1073741823;
    // Most difference constraints one clock expression may contribute: a bound
    // that ranges over more values is refused rather than enumerated.
    static constexpr int64_t kMaxExpandedConstraints = 1 << 17;

    ExtrapolationInfo();

    // Raise the clock's bound to c when c is larger; true when it changed.
    bool raiseLowerBound(int32_t clock, int32_t c);
    bool raiseUpperBound(int32_t clock, int32_t c);
    // Replaces both bounds of the clock by c (kMinusInfinity: the clock has none).
    void setBounds(int32_t clock, int32_t c);
    int32_t getLowerBound(int32_t clock) const { return boundIn(lowerBounds_, clock); }
    int32_t getUpperBound(int32_t clock) const { return boundIn(upperBounds_, clock); }

    // Raises the bounds by every entry of other whose clock is not excluded and
    // takes other's difference constraints when it has one this lacks; true
    // when anything changed.
    bool mergeExcept(const ExtrapolationInfo& other, const ClockSet& excluded);
    bool propagate(const ExtrapolationInfo& other) { return mergeExcept(other, ClockSet()); }
    // A new collector in which the entries of source about the clocks of from
    // stand for every clock of to (empty when to is empty).
    static ExtrapolationInfo remap(const ExtrapolationInfo& source, const ClockSet& from, const ClockSet& to);
    bool equals(const ExtrapolationInfo& other) const;

    const BoundMap& getLowerBounds() const { return lowerBounds_; }
    const BoundMap& getUpperBounds() const { return upperBounds_; }
    const DiffConstraintSet& getDifferenceConstraints() const { return differenceConstraints_; }
    size_t getDifferenceConstraintCount() const { return differenceConstraints_.size(); }
    // The largest constant below kNeverAbstract of either map (0 at least).
    int32_t largestFiniteConstant() const;
    // The clocks other than the reference clock whose lower or upper bound
    // exceeds c, ascending (kNeverAbstract - 1: the clocks never abstracted).
    std::vector<int32_t> clocksAbove(int32_t c) const;
    // Some difference constraint compares the clock.
    bool comparesDifference(int32_t clock) const;

    // Collects an edge's labels: the guard, then the update (either may be null).
    void collectEdgeLabels(Expression* guard, Expression* update);

    void visitLocation(Location* location) override;
    // The edge's full guard, then its update.
    void visitEdge(Edge* edge) override;
    void visitClockExpr(ClockExpr* expression) override;
    void visitSimpleConstraintExpr(SimpleConstraintExpr* expression) override;
    void visitClockSupExpr(ClockSupExpr* expression) override;
    void visitClockInfExpr(ClockInfExpr* expression) override;

private:
    static int32_t boundIn(const BoundMap& bounds, int32_t clock);
    static bool raise(BoundMap& bounds, int32_t clock, int32_t c);
    void raiseBoth(int32_t clock, int32_t c);
    void raiseBothOfAll(const ClockSet& clocks, int32_t c);
    void markNeverAbstract(const ClockSet& clocks);
    void collectConstraint(const Constraint& constraint);
    void addDifferences(const Constraint& constraint, bool negated);

    BoundMap lowerBounds_;
    BoundMap upperBounds_;
    DiffConstraintSet differenceConstraints_;
};
