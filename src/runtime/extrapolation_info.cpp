/*
 * Collects the clock constants zone extrapolation needs: a location yields its invariant, an edge
 * its guard then its update, and the expression visits below only raise per-clock bounds, add
 * difference constraints or plant kNeverAbstract, so a collector only grows. mergeExcept and remap
 * then combine collectors of different scopes.
 */
#include "runtime/extrapolation_info.h"

#include "runtime/clock_bound_expr.h"
#include "runtime/clock_expr.h"
#include "runtime/edge.h"
#include "runtime/location.h"
#include "runtime/simple_constraint_expr.h"

#include "base/exceptions.h"

#include <algorithm>

namespace {

bool contains(const ClockSet& set, int32_t clock) { return set.count(clock) != 0; }

}  // namespace

ExtrapolationInfo::ExtrapolationInfo() {
    lowerBounds_[0] = 0;
    upperBounds_[0] = 0;
}

int32_t ExtrapolationInfo::boundIn(const BoundMap& bounds, int32_t clock) {
    auto it = bounds.find(clock);
    // An absent clock reads as kMinusInfinity, so any larger constant records it.
    return it == bounds.end() ? kMinusInfinity : it->second;
}

bool ExtrapolationInfo::raise(BoundMap& bounds, int32_t clock, int32_t c) {
    // Only a strictly larger constant is stored: with bound 5, raising to 5 answers false, to 7
    // true.
    if (c <= boundIn(bounds, clock)) return false;
    bounds[clock] = c;
    return true;
}

bool ExtrapolationInfo::raiseLowerBound(int32_t clock, int32_t c) { return raise(lowerBounds_, clock, c); }

bool ExtrapolationInfo::raiseUpperBound(int32_t clock, int32_t c) { return raise(upperBounds_, clock, c); }

void ExtrapolationInfo::setBounds(int32_t clock, int32_t c) {
    // Erasing first lets c lower the bounds; c = kMinusInfinity leaves the clock with no entry at
    // all.
    lowerBounds_.erase(clock);
    upperBounds_.erase(clock);
    raiseBoth(clock, c);
}

void ExtrapolationInfo::raiseBoth(int32_t clock, int32_t c) {
    raiseLowerBound(clock, c);
    raiseUpperBound(clock, c);
}

void ExtrapolationInfo::raiseBothOfAll(const ClockSet& clocks, int32_t c) {
    for (int32_t clock : clocks) raiseBoth(clock, c);
}

bool ExtrapolationInfo::mergeExcept(const ExtrapolationInfo& other, const ClockSet& excluded) {
    bool changed = false;
    for (const auto& [clock, c] : other.lowerBounds_) {
        // Excluded clocks are skipped for the per-clock bounds only; difference constraints are
        // taken whatever clocks they name.
        if (!contains(excluded, clock)) changed |= raiseLowerBound(clock, c);
    }
    for (const auto& [clock, c] : other.upperBounds_) {
        if (!contains(excluded, clock)) changed |= raiseUpperBound(clock, c);
    }
    // Both sets share DiffConstraintOrder, so std::includes tests the subset relation in one
    // ordered walk; constraints already held are dropped by the insert.
    const bool lacksOne = !std::includes(differenceConstraints_.begin(), differenceConstraints_.end(),
                                         other.differenceConstraints_.begin(), other.differenceConstraints_.end(),
                                         DiffConstraintOrder());
    if (lacksOne) {
        differenceConstraints_.insert(other.differenceConstraints_.begin(), other.differenceConstraints_.end());
        changed = true;
    }
    return changed;
}

ExtrapolationInfo ExtrapolationInfo::remap(const ExtrapolationInfo& source, const ClockSet& from, const ClockSet& to) {
    ExtrapolationInfo result;
    if (to.empty()) return result;
    for (const auto& [clock, c] : source.lowerBounds_) {
        // Each bound of a from clock is raised onto every to clock, so several from clocks landing
        // on one to clock leave the largest.
        if (contains(from, clock)) {
            for (int32_t t : to) result.raiseLowerBound(t, c);
        }
    }
    for (const auto& [clock, c] : source.upperBounds_) {
        if (contains(from, clock)) {
            for (int32_t t : to) result.raiseUpperBound(t, c);
        }
    }
    // A constraint naming no from clock is dropped; both ends in from yield every ordered pair of
    // distinct to clocks; one end in from is replaced by each to clock not equal to the other end.
    // Example: {1, 2, b}, from {2}, to {5, 6} gives {1, 5, b} and {1, 6, b}.
    for (const dbm::DiffConstraint& d : source.differenceConstraints_) {
        const bool iIn = contains(from, static_cast<int32_t>(d.i));
        const bool jIn = contains(from, static_cast<int32_t>(d.j));
        for (int32_t t : to) {
            const auto ut = static_cast<uint32_t>(t);
            if (iIn && jIn) {
                for (int32_t s : to) {
                    if (s != t) result.differenceConstraints_.insert({ut, static_cast<uint32_t>(s), d.bound});
                }
            } else if (jIn) {
                if (ut != d.i) result.differenceConstraints_.insert({d.i, ut, d.bound});
            } else if (iIn) {
                if (ut != d.j) result.differenceConstraints_.insert({ut, d.j, d.bound});
            }
        }
    }
    return result;
}

bool ExtrapolationInfo::equals(const ExtrapolationInfo& other) const {
    auto sameConstraint = [](const dbm::DiffConstraint& a, const dbm::DiffConstraint& b) {
        return a.i == b.i && a.j == b.j && a.bound == b.bound;
    };
    // Both difference sets share one order, so a positional comparison over equal lengths is set
    // equality.
    return lowerBounds_ == other.lowerBounds_ && upperBounds_ == other.upperBounds_ &&
           std::equal(differenceConstraints_.begin(), differenceConstraints_.end(),
                      other.differenceConstraints_.begin(), other.differenceConstraints_.end(), sameConstraint);
}

int32_t ExtrapolationInfo::largestFiniteConstant() const {
    int32_t largest = 0;
    for (const BoundMap* bounds : {&lowerBounds_, &upperBounds_}) {
        for (const auto& [clock, c] : *bounds) {
            // kNeverAbstract entries are skipped and the start value 0 hides negatives: lower {1:
            // 5}, upper {1: kNeverAbstract, 2: 3} give 5.
            if (c < kNeverAbstract) largest = std::max(largest, c);
        }
    }
    return largest;
}

std::vector<int32_t> ExtrapolationInfo::clocksAbove(int32_t c) const {
    std::set<int32_t> clocks;
    for (const BoundMap* bounds : {&lowerBounds_, &upperBounds_}) {
        for (const auto& [clock, bound] : *bounds) {
            if (clock != 0 && bound > c) clocks.insert(clock);
        }
    }
    return std::vector<int32_t>(clocks.begin(), clocks.end());
}

bool ExtrapolationInfo::comparesDifference(int32_t clock) const {
    const auto k = static_cast<uint32_t>(clock);
    return std::any_of(differenceConstraints_.begin(), differenceConstraints_.end(),
                       [k](const dbm::DiffConstraint& d) { return d.i == k || d.j == k; });
}

void ExtrapolationInfo::collectEdgeLabels(Expression* guard, Expression* update) {
    if (guard != nullptr) guard->accept(*this);
    if (update != nullptr) update->accept(*this);
}

void ExtrapolationInfo::visitEdge(Edge* edge) { collectEdgeLabels(edge->getGuard(), edge->getUpdate()); }

void ExtrapolationInfo::visitLocation(Location* location) {
    if (Expression* invariant = location->getInvariant()) invariant->accept(*this);
}

// {i, j, b}, c = b >> 1: a lower bound on x_j (i = 0), an upper bound on x_i
// (j = 0), or a true difference, which bounds both clocks and is recorded.
void ExtrapolationInfo::visitSimpleConstraintExpr(SimpleConstraintExpr* expression) {
    const dbm::DiffConstraint& d = expression->getConstraint();
    const auto i = static_cast<int32_t>(d.i);
    const auto j = static_cast<int32_t>(d.j);
    const int32_t c = dbm::constantOf(d.bound);
    if (i == 0) {
        // x_0 - x_j against c bounds x_j from below by -c: c = -3 raises the lower bound of clock
        // j to 3, and only when the raw bound is at most 0.
        if (d.bound <= 0) raiseLowerBound(j, -c);
    } else if (j == 0) {
        if (c >= 0) raiseUpperBound(i, c);
    } else if (i != j) {
        // A negative c bounds clock j by -c (i = 2, j = 1, c = -4 raises both bounds of clock 1 to
        // 4), otherwise clock i by c and, when c is 0, clock j by 0; i equal to j records nothing.
        if (c < 0) {
            raiseBoth(j, -c);
        } else {
            raiseBoth(i, c);
            if (c == 0) raiseBoth(j, 0);
        }
        differenceConstraints_.insert(d);
    }
}

void ExtrapolationInfo::visitClockExpr(ClockExpr* expression) {
    const std::vector<Constraint> constraints = expression->getConstraints();
    for (const Constraint& constraint : constraints) collectConstraint(constraint);
}

void ExtrapolationInfo::collectConstraint(const Constraint& r) {
    // The ends are ordered whichever way round the constraint holds them; either one outside the
    // DBM constant range throws a RuntimeException.
    const int32_t min = std::min(r.getBoundMin(), r.getBoundMax());
    const int32_t max = std::max(r.getBoundMin(), r.getBoundMax());
    if (min < dbm::kMinConstant || max > dbm::kMaxConstant) {
        throw RuntimeException("Clock constraint with bounds from %d to %d is out of range", r.getBoundMin(),
                               r.getBoundMax());
    }
    const ClockSet& clocksI = r.getClocksI();
    const ClockSet& clocksJ = r.getClocksJ();
    if (clocksI.empty()) {
        // A lower bound of -min for each j clock, only when min is negative or the constraint is
        // strict.
        if (min < 0 || r.isStrict()) {
            for (int32_t clock : clocksJ) raiseLowerBound(clock, -min);
        }
    } else if (clocksJ.empty()) {
        for (int32_t clock : clocksI) raiseUpperBound(clock, max);
    } else {
        // The upper end bounds the i clocks and gives the plain differences, the lower end the j
        // clocks and the negated ones: i {1}, j {2}, range -2 to 3, non-strict raises clock 1 to 3
        // and clock 2 to 2.
        if (max >= 0) {
            raiseBothOfAll(clocksI, max);
            addDifferences(r, false);
        }
        if (min <= 0) {
            if (min < 0 || r.isStrict()) raiseBothOfAll(clocksJ, -min);
            addDifferences(r, true);
        }
    }
}

// Records x_p - x_n against every bound k of the range (negated: x_n - x_p
// against the complement of k) for every pair of distinct clocks. A range so
// wide that the set would exhaust memory is refused.
void ExtrapolationInfo::addDifferences(const Constraint& r, bool negated) {
    const int64_t low = r.getBoundMin();
    const int64_t high = r.getBoundMax();
    // Uses the raw ends: when the minimum exceeds the maximum, collectConstraint has still raised
    // bounds but no difference is recorded here.
    if (high < low) return;
    const int64_t pairs = static_cast<int64_t>(r.getClocksI().size()) * r.getClocksJ().size();
    // Counted in 64 bits; half the limit per call keeps both calls of one constraint within
    // kMaxExpandedConstraints. Bounds 0 to 9 over 2 by 3 clocks count 60.
    if ((high - low + 1) * pairs > kMaxExpandedConstraints / 2) {
        throw RuntimeException(
            "Clock difference constraint with bounds from %d to %d has too many bounds for "
            "extrapolation",
            r.getBoundMin(), r.getBoundMax());
    }
    const bool strict = r.isStrict();
    for (int32_t p : r.getClocksI()) {
        for (int32_t n : r.getClocksJ()) {
            if (p == n) continue;
            for (int64_t k = low; k <= high; ++k) {
                const auto c = static_cast<int32_t>(k);
                // Negation flips sign and strictness: for k = 3 non-strict, the plain form records
                // x_p - x_n <= 3, the negated form x_n - x_p < -3.
                if (negated) {
                    const int32_t bound = strict ? dbm::boundLe(-c) : dbm::boundLt(-c);
                    differenceConstraints_.insert({static_cast<uint32_t>(n), static_cast<uint32_t>(p), bound});
                } else {
                    const int32_t bound = strict ? dbm::boundLt(c) : dbm::boundLe(c);
                    differenceConstraints_.insert({static_cast<uint32_t>(p), static_cast<uint32_t>(n), bound});
                }
            }
        }
    }
}

void ExtrapolationInfo::markNeverAbstract(const ClockSet& clocks) {
    for (int32_t clock : clocks) {
        // try_emplace keeps an existing entry, so only a clock without a bound in that map is
        // marked.
        lowerBounds_.try_emplace(clock, kNeverAbstract);
        upperBounds_.try_emplace(clock, kNeverAbstract);
    }
}

void ExtrapolationInfo::visitClockSupExpr(ClockSupExpr* expression) { markNeverAbstract(expression->getClocks()); }

void ExtrapolationInfo::visitClockInfExpr(ClockInfExpr* expression) { markNeverAbstract(expression->getClocks()); }
