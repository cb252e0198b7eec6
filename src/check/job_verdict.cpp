/*
 * Turns a finished check into its verdict, its job status and the reply's message text. resultCode
 * picks one of four verdicts and mirrors it for the types that search for a counter-example.
 * statusOfVerdict maps that verdict to a JobStatus. verdictMessage chooses a writer by property
 * type; the writers read the job's results, the confidence settings of the options and, for sup
 * and inf queries, the bound entries.
 */
#include "check/job_verdict.h"

#include "check/property_type.h"
#include "dbm/bound.h"
#include "runtime/runtime_errors.h"

#include <algorithm>
#include <sstream>

namespace {


// Interval ends computed as estimate plus or minus epsilon can fall outside [0, 1], so they are
// clamped before writing: 0.98 + 0.05 is written as 1.
double clampProbability(double p) { return std::clamp(p, 0.0, 1.0); }

const char* pathOf(int32_t type) {
    // Only the two box types read "[] ..."; every other type, the diamond ones included, reads "<>
    // ...".
    return type == PT_PROB_BOX_TEST || type == PT_PROB_BOX_ESTIMATE ? "[] ..." : "<> ...";
}

bool holdsAtLeastMaybe(CheckVerdict verdict) { return verdict == VERDICT_HOLDS || verdict == VERDICT_MAYBE_HOLDS; }

void writeTest(std::ostream& text, const AbstractJob& job, CheckVerdict verdict, const VerifierOptions& options) {
    const double theta = job.results.value;
    // Holds and maybe holds report H0 at theta + deltaPlus with confidence 1 - beta; the failing
    // verdicts report H1 at theta - deltaMinus with confidence 1 - alpha. For example, theta 0.5,
    // deltaPlus 0.01 and beta 0.05 write ">= 0.51 with confidence 0.95".
    if (holdsAtLeastMaybe(verdict)) {
        text << "H0: Pr(" << pathOf(job.getType()) << ") >= " << theta + options.deltaPlus << "\nwith confidence "
             << 1 - options.beta << ".\n";
    } else {
        text << "H1: Pr(" << pathOf(job.getType()) << ") <= " << theta - options.deltaMinus << "\nwith confidence "
             << 1 - options.alpha << ".\n";
    }
}

void writeEstimate(std::ostream& text, const AbstractJob& job, const VerifierOptions& options) {
    text << "Pr(" << pathOf(job.getType()) << ") in [" << clampProbability(job.results.lowerBound) << ','
         << clampProbability(job.results.upperBound) << "]\nwith confidence " << 1 - options.alpha << ".\n";
}

void writeComparison(std::ostream& text, CheckVerdict verdict, const VerifierOptions& options) {
    if (holdsAtLeastMaybe(verdict)) {
        text << "Pr(..)/Pr(..) >= " << options.u1;
    } else {
        text << "Pr(..)/Pr(..) <= " << options.u0;
    }
    text << " with confidence " << 1 - options.alpha << ".\n";
}

void writeMitl(std::ostream& text, const AbstractJob& job, const VerifierOptions& options) {
    const double p = job.results.value;
    text << "Pr(MITL ) in [" << clampProbability(p - options.epsilon) << ',' << clampProbability(p + options.epsilon)
         << "]\nwith confidence " << 1 - options.alpha << ".\n";
}

// An entry that no reached state touched has no bound to report, whatever
// the expression's type: its numbers are still the initial limits.
void writeBound(std::ostream& text, const VESK::expression_t& observed, const BoundEntry& entry, bool supremum) {
    text << observed.render(false);
    const int32_t bound = supremum ? entry.sup : entry.inf;
    if (!entry.seen) {
        text << " ???\n";
    } else if (!observed.typeOf().hasKind(VESK::NK_CLOCK)) {
        text << (supremum ? " <= " : " >= ") << bound << '\n';
    } else if (supremum && bound == dbm::kInfinity) {
        text << " < inf\n";
    } else {
        // The low bit is the strictness flag, and an even encoding is strict. A supremum of 11
        // writes " <= 5", while 10 writes " < 5".
        const bool strict = (bound & 1) == 0;
        text << (supremum ? (strict ? " < " : " <= ") : (strict ? " > " : " >= ")) << (bound >> 1) << '\n';
    }
}

void writeBounds(std::ostream& text, const AbstractJob& job, const std::vector<BoundEntry>& bounds) {
    const bool supremum = job.getType() == PT_SUPREMUM;
    // Expression 0 is the condition inside the braces, and expression i is matched to bounds[i -
    // 1]. So bounds needs at least count - 1 entries: with 3 expressions, 2 entries.
    if (job.getExpressionCount() == 0) throw Bug("A bound query without its condition");
    if (bounds.size() + 1 < job.getExpressionCount()) throw Bug("Fewer bound entries than observed expressions");
    text << (supremum ? "sup{" : "inf{") << job.getSourceExpression(0).render(false) << "}:\n";
    for (size_t i = 1; i < job.getExpressionCount(); ++i) {
        writeBound(text, job.getSourceExpression(i), bounds[i - 1], supremum);
    }
}

}  // namespace

CheckVerdict resultCode(bool found, bool approximate, bool underApproximation, int32_t type) {
    // approximate only weakens a found answer, and underApproximation only weakens a not-found
    // one; the other flag is ignored in each case.
    int32_t r = found ? (approximate ? VERDICT_MAYBE_HOLDS : VERDICT_HOLDS)
                      : (underApproximation ? VERDICT_MAYBE_FAILS : VERDICT_FAILS);
    // The verdicts run 0 to 3 in order, so 3 - r mirrors them. A found counter-example (holds, 0)
    // becomes fails (3), and maybe holds (1) becomes maybe fails (2).
    if (searchesCounterExample(type)) r = VERDICT_FAILS - r;
    return static_cast<CheckVerdict>(r);
}

JobStatus statusOfVerdict(CheckVerdict verdict) {
    switch (verdict) {
    case VERDICT_HOLDS: return JOB_SATISFIED;
    case VERDICT_MAYBE_HOLDS: return JOB_MAYBE_SATISFIED;
    case VERDICT_MAYBE_FAILS: return JOB_MAYBE_NOT_SATISFIED;
    case VERDICT_FAILS: return JOB_NOT_SATISFIED;
    }
    // Reached only for a value outside the four enumerators, because each named one returns inside
    // the switch.
    throw Bug("Unknown verdict");
}

std::string verdictMessage(const AbstractJob& job, CheckVerdict verdict, const VerifierOptions& options,
                           const std::vector<BoundEntry>& bounds) {
    std::ostringstream text;
    // Tests, comparisons and bound queries write text for every verdict. Estimates, expectation
    // and MITL write only when the verdict at least maybe holds, and the other types leave the
    // message empty.
    switch (job.getType()) {
    case PT_PROB_BOX_TEST:
    case PT_PROB_DIAMOND_TEST: writeTest(text, job, verdict, options); break;
    case PT_PROB_BOX_ESTIMATE:
    case PT_PROB_DIAMOND_ESTIMATE:
        if (holdsAtLeastMaybe(verdict)) writeEstimate(text, job, options);
        break;
    case PT_PROB_COMPARE: writeComparison(text, verdict, options); break;
    case PT_EXPECTATION:
        if (holdsAtLeastMaybe(verdict)) {
            text << (job.parameters.maximise ? "E(max) = " : "E(min) = ") << job.results.value << '\n';
        }
        break;
    case PT_MITL:
        if (holdsAtLeastMaybe(verdict)) writeMitl(text, job, options);
        break;
    case PT_SUPREMUM:
    case PT_INFIMUM: writeBounds(text, job, bounds); break;
    default: break;
    }
    return text.str();
}
