// Refusals of chart and model shapes the observer cannot follow
// (chart_shape.h).
#include "compiler/observer/chart_shape.h"

namespace observer {

using namespace VESK;

namespace {

// True when an AND lies anywhere beneath an OR. ANDs above an OR are searched through, and any
// other node kind ends the search with false: a || (b && c) is true, (a || b) && c is false.
bool hasConjunctionInDisjunction(const expression_t& e, bool insideDisjunction) {
    if (e.isNull()) return false;
    if (e.nodeKind() == NK_AND) {
        if (insideDisjunction) return true;
        return hasConjunctionInDisjunction(e.operandAt(0), false) || hasConjunctionInDisjunction(e.operandAt(1), false);
    }
    if (e.nodeKind() == NK_OR) {
        return hasConjunctionInDisjunction(e.operandAt(0), true) || hasConjunctionInDisjunction(e.operandAt(1), true);
    }
    return false;
}

std::string in(const templatedef_t& t) { return " (template " + t.binding.name() + ")"; }

}  // namespace

// Builds the regions once and refuses, in this order, a chart with no regions, one whose regions
// all lie in the prechart, a declared prechart that holds none of them, and then the first
// condition with a conjunction under a disjunction.
void checkChartShape(const templatedef_t& chart) {
    const std::vector<simregiondef_t> regions = chart.buildSimregions();
    if (regions.empty()) throw UnsupportedChart("the chart has no message, condition or update");
    bool anyPrechart = false;
    bool allPrechart = true;
    for (const simregiondef_t& r : regions) {
        anyPrechart = anyPrechart || r.prechartFlag();
        allPrechart = allPrechart && r.prechartFlag();
    }
    if (allPrechart) throw UnsupportedChart("every element of the chart lies in the prechart");
    if (chart.hasPrechart && !anyPrechart) throw UnsupportedChart("the prechart holds no element");
    for (const conditiondef_t& c : chart.conditions) {
        if (hasConjunctionInDisjunction(c.label, false)) {
            throw UnsupportedChart("the condition " + c.label.render() + " has a conjunction inside a disjunction");
        }
    }
}

// Refuses any branchpoint and any edge with two or more select variables; a single select variable
// passes.
void checkCopyable(const templatedef_t& t) {
    if (!t.branchpoints.empty()) throw UnsupportedChart("a template with branchpoints is shared" + in(t));
    for (const edgedef_t& e : t.edges) {
        if (!e.select.isNull() && e.select.count() > 1) {
            throw UnsupportedChart("an edge with several select variables is shared" + in(t));
        }
    }
}

// Both ends must be locations, since a missing src or dst is refused as a branchpoint. Unlike
// checkCopyable, even one select variable is refused.
void checkSplittable(const templatedef_t& t, const edgedef_t& edge) {
    if (!edge.src || !edge.dst) throw UnsupportedChart("an observed send leaves or enters a branchpoint" + in(t));
    if (!edge.select.isNull() && edge.select.count() > 0) {
        throw UnsupportedChart("an observed send has select variables" + in(t));
    }
}

}  // namespace observer
