// Typing rules of the node kinds that occur in queries: path formulas and
// control forms, probability, expectation and simulation queries, bounded
// control, supremum and infimum, compositions of processes, and the
// formulas of metric interval temporal logic.
//
// Several rules check every operand before they decide: a check that "goes
// on" reports and lets the next check run, a check that "stops" reports and
// refuses at once; after the last check a rule refuses when anything was
// reported. The check helpers below report and answer whether they passed.
#include "typecheck/expression_typing.h"
#include "typecheck/type_checker.h"
#include "typecheck/type_classes.h"

namespace VESK {

namespace {

bool isTIgraph(const expression_t& e) { return ExpressionTyping::typeOf(e).hasKind(NK_TIGRAPH); }

// Kinds 25 to 28 and 88 take any identifier as a process expression.
bool anyProcessExpression(const expression_t& e) {
    return isTIgraph(e) || (!e.isNull() && e.nodeKind() == NK_IDENTIFIER);
}

// Kinds 29, 84, 86 and 87 take only identifiers of process type.
bool processExpression(const expression_t& e) { return isTIgraph(e) || isProcessIdentifier(e); }

bool allOperandsAreFormulas(const expression_t& e) {
    for (uint32_t i = 0; i < e.operandCount(); ++i) {
        if (!hasFormulaType(e.operandAt(i))) return false;
    }
    return true;
}

bool isChannelList(const expression_t& e) {
    if (e.isNull() || e.nodeKind() != NK_LIST) return false;
    for (uint32_t i = 0; i < e.operandCount(); ++i) {
        if (!ExpressionTyping::typeOf(e.operandAt(i)).hasKind(NK_CHANNEL)) return false;
    }
    return true;
}

}  // namespace

// Accepts an integer constant or a clock as the subject of a time or step bound. Otherwise it
// reports at e and answers false without refusing, so the caller can run its remaining checks
// before deciding.
bool ExpressionTyping::checkBoundSubject(const expression_t& e) {
    if (isIntConstant(e) || hasClockType(e)) return true;
    checker_.errorAtExpression(e, "$Clock_expected");
    return false;
}

// Delegates to the checker's compile-time test. The bounds of probability, expectation, simulation
// and bounded-control queries must pass it.
bool ExpressionTyping::checkComputable(const expression_t& e) {
    if (checker_.knownAtCompileTime(e)) return true;
    checker_.errorAtExpression(e, "$Must_be_computable_at_compile_time");
    return false;
}

// Accepts integral or constraint types, so both a plain integer test and a constraint can serve as
// the state condition of a query.
bool ExpressionTyping::checkStateCondition(const expression_t& e) {
    if (hasIntegralType(e) || hasConstraintType(e)) return true;
    checker_.errorAtExpression(e, "$Boolean_expected");
    return false;
}

// Never reports by itself. A failure comes back untyped, and annotateExpression then reports
// "$Type_error".
ExpressionTyping::Outcome ExpressionTyping::pathFormula(const expression_t& e) {
    nodekind_t kind = e.nodeKind();
    // Scenarios and every kind from NK_MITL_PROPERTY to NK_MITL_ATOM are formulas without any look
    // at their operands. This range test depends on the order of those kinds in nodekind_t.
    if (kind == NK_SCENARIO || (kind >= NK_MITL_PROPERTY && kind <= NK_MITL_ATOM)) return typedAs(NK_FORMULA);
    bool formula;
    switch (kind) {
    case NK_LEADS_TO:
    case NK_ALL_UNTIL:
    case NK_ALL_WEAK_UNTIL:
    case NK_ALL_GLOBALLY_AND_EVENTUALLY:
    // These binary path forms need both sides to be formulas.
    case NK_LMIN_LMAX: formula = hasFormulaType(e.operandAt(0)) && hasFormulaType(e.operandAt(1)); break;
    // The braced control form groups several formulas in operand 0, and each of them must be a
    // formula. Operand 1 is the goal.
    case NK_CONTROL_BRACED: formula = allOperandsAreFormulas(e.operandAt(0)) && hasFormulaType(e.operandAt(1)); break;
    // Every other path kind is unary, so only operand 0 is checked.
    default: formula = hasFormulaType(e.operandAt(0)); break;
    }
    return formula ? typedAs(NK_FORMULA) : untyped();
}

ExpressionTyping::Outcome ExpressionTyping::probabilityTest(const expression_t& e) {
    // The check order is bound subject (0), bound (1), then state condition (2); operand 3 is not
    // examined. Each check sits left of "&& passed", so it runs even after an earlier failure and
    // all faults are reported together.
    if (e.operandCount() != 4) return untyped();
    bool passed = checkBoundSubject(e.operandAt(0));
    passed = checkComputable(e.operandAt(1)) && passed;
    if (!checkStateCondition(e.operandAt(2)) || !passed) return refused();
    return typedAs(NK_FORMULA);
}

ExpressionTyping::Outcome ExpressionTyping::probabilityEstimate(const expression_t& e) {
    if (e.operandCount() != 4) return untyped();
    bool passed = checkBoundSubject(e.operandAt(0));
    // Only the diamond estimate requires operand 1 to be a state condition. The other estimate
    // form leaves operand 1 unchecked.
    if (e.nodeKind() == NK_PROB_DIAMOND_ESTIMATE) passed = checkStateCondition(e.operandAt(1)) && passed;
    passed = checkComputable(e.operandAt(2)) && passed;
    if (!checkStateCondition(e.operandAt(3)) || !passed) return refused();
    return typedAs(NK_FORMULA);
}

ExpressionTyping::Outcome ExpressionTyping::probabilityComparison(const expression_t& e) {
    // Two estimates sit side by side: subjects at 0 and 4, bounds at 1 and 5, state conditions at
    // 3 and 7. Operands 2 and 6 are not examined here.
    if (e.operandCount() != 8) return untyped();
    bool passed = checkBoundSubject(e.operandAt(0));
    passed = checkBoundSubject(e.operandAt(4)) && passed;
    passed = checkComputable(e.operandAt(1)) && passed;
    passed = checkStateCondition(e.operandAt(3)) && passed;
    passed = checkComputable(e.operandAt(5)) && passed;
    if (!checkStateCondition(e.operandAt(7)) || !passed) return refused();
    return typedAs(NK_FORMULA);
}

ExpressionTyping::Outcome ExpressionTyping::expectation(const expression_t& e) {
    if (e.operandCount() != 5) return untyped();
    bool passed = checkBoundSubject(e.operandAt(0));
    passed = checkComputable(e.operandAt(1)) && passed;
    passed = checkComputable(e.operandAt(2)) && passed;
    // A non-number at operand 3 refuses at once, whatever the earlier checks found. Operand 4 is
    // not examined.
    if (!hasNumberType(e.operandAt(3))) {
        checker_.errorAtExpression(e.operandAt(3), "$Number_expected");
        return refused();
    }
    return passed ? typedAs(NK_FORMULA) : refused();
}

// An observed expression of a simulation: a value or a clock constraint,
// without side effect.
bool ExpressionTyping::checkObserved(const expression_t& e) {
    // The type test comes first. The side-effect test runs only for an operand of an accepted
    // type, so one operand never gets both reports.
    if (!hasIntegralType(e) && !hasClockType(e) && !hasRealValuedType(e) && !typeOf(e).hasKind(NK_UNNAMED_164) &&
        !hasConstraintType(e)) {
        checker_.errorAtExpression(e, "$Integer_or_clock_expected");
        return false;
    }
    if (e.writesAnything()) {
        checker_.errorAtExpression(e, "$Property_must_be_side-effect_free");
        return false;
    }
    return true;
}

// Operands: runs, bound subject, bound, observed expressions, and for the
// filtered form the filter predicate and the filter's number last.
ExpressionTyping::Outcome ExpressionTyping::simulation(const expression_t& e) {
    // For example, a filtered node with n = 7 has observed expressions at 3 and 4, the predicate
    // at 5 and the filter's number at 6. The unfiltered minimum of 3 means no observed expressions
    // at all.
    bool filtered = e.nodeKind() == NK_SIMULATE_FILTERED;
    uint32_t n = e.operandCount();
    if (n < (filtered ? 5u : 3u)) return untyped();
    if (!isIntConstant(e.operandAt(0))) {
        checker_.errorAtExpression(e.operandAt(0), "$Integer_expected");
        return refused();
    }
    // Short-circuit: a bad bound subject refuses before the bound itself is examined, unlike the
    // probability rules.
    if (!checkBoundSubject(e.operandAt(1)) || !checkComputable(e.operandAt(2))) return refused();
    if (!hasIntegralType(e.operandAt(2))) {
        checker_.errorAtExpression(e.operandAt(2), "$Integer_expected");
        return refused();
    }
    uint32_t observedEnd = n;
    if (filtered) {
        const expression_t& number = e.operandAt(n - 1);
        const expression_t& predicate = e.operandAt(n - 2);
        if (!isIntConstant(number)) {
            checker_.errorAtExpression(number, "$Integer_expected");
            return refused();
        }
        // The condition result is held while the side-effect test runs, so a predicate that is
        // neither boolean nor side-effect free gets both reports.
        bool condition = checkStateCondition(predicate);
        if (predicate.writesAnything()) {
            checker_.errorAtExpression(predicate, "$Property_must_be_side-effect_free");
            return refused();
        }
        if (!condition) return refused();
        observedEnd = n - 2;
    }
    // The loop stops at the first failing observed expression. When no observed expressions exist
    // the loop is empty and the query is typed.
    for (uint32_t i = 3; i < observedEnd; ++i) {
        if (!checkObserved(e.operandAt(i))) return refused();
    }
    return typedAs(NK_FORMULA);
}

ExpressionTyping::Outcome ExpressionTyping::boundedControl(const expression_t& e) {
    // The subject check runs first and is kept, so a bad subject and a non-computable bound are
    // both reported. A non-formula in operand 2 stays untyped and gets the generic error.
    bool subject = checkBoundSubject(e.operandAt(0));
    if (!checkComputable(e.operandAt(1)) || !subject) return refused();
    return hasFormulaType(e.operandAt(2)) ? typedAs(NK_FORMULA) : untyped();
}

ExpressionTyping::Outcome ExpressionTyping::supremum(const expression_t& e) {
    // Operand 1 must be a list node, or the rule is untyped. Each element must be a side-effect
    // free integral expression or a clock, and the first offending element refuses.
    if (!checkStateCondition(e.operandAt(0))) return refused();
    const expression_t& list = e.operandAt(1);
    if (list.isNull() || list.nodeKind() != NK_LIST) return untyped();
    for (uint32_t i = 0; i < list.operandCount(); ++i) {
        const expression_t& element = list.operandAt(i);
        if (hasIntegralType(element)) {
            if (element.writesAnything()) {
                checker_.errorAtExpression(element, "$Expression_must_be_side-effect_free");
                return refused();
            }
        } else if (!hasClockType(element)) {
            checker_.errorAtExpression(element, "$Type_error");
            return refused();
        }
    }
    return typedAs(NK_FORMULA);
}

ExpressionTyping::Outcome ExpressionTyping::composition(const expression_t& e) {
    const char* processExpected = "$Process_expression_expected";
    const char* compositionExpected = "$Composition_of_processes_expected";
    bool passed = true;
    // goOn reports and clears passed but lets the next check run. Every case checks all its
    // operands and refuses afterwards if any failed.
    auto goOn = [&](bool ok, const expression_t& at, const char* message) {
        if (!ok) {
            checker_.errorAtExpression(at, message);
            passed = false;
        }
    };
    const expression_t& op0 = e.operandAt(0);
    nodekind_t kind = e.nodeKind();
    switch (kind) {
    case NK_SIMULATION_LE:
    case NK_SIMULATION_GE: {
        // In the LE form the restriction comes first and the process list second; the GE form
        // swaps them.
        const expression_t& braced = kind == NK_SIMULATION_LE ? op0 : e.operandAt(1);
        const expression_t& processes = kind == NK_SIMULATION_LE ? e.operandAt(1) : op0;
        goOn(!braced.isNull() && braced.nodeKind() == NK_RESTRICTION, braced, compositionExpected);
        goOn(isProcessList(processes), processes, compositionExpected);
        return passed ? typedAs(NK_FORMULA) : refused();
    }
    case NK_REFINEMENT_LE:
    case NK_REFINEMENT_GE:
        goOn(anyProcessExpression(op0), op0, processExpected);
        goOn(anyProcessExpression(e.operandAt(1)), e.operandAt(1), processExpected);
        return passed ? typedAs(NK_FORMULA) : refused();
    // The composition, conjunction and structural composition nodes take graph type. Through
    // isTIgraph they then count as process expressions inside further compositions.
    case NK_COMPOSITION:
    case NK_CONJUNCTION:
    case NK_STRUCT_COMPOSITION:
        for (uint32_t i = 0; i < e.operandCount(); ++i) {
            goOn(anyProcessExpression(e.operandAt(i)), e.operandAt(i), processExpected);
        }
        return passed ? typedAs(NK_TIGRAPH) : refused();
    case NK_QUOTIENT:
        goOn(processExpression(op0), op0, processExpected);
        goOn(processExpression(e.operandAt(1)), e.operandAt(1), processExpected);
        return passed ? typedAs(NK_TIGRAPH) : refused();
    // Consistency yields graph type even though its second operand is a formula. verifyProperty
    // accepts a consistency node of this type in place of a formula.
    case NK_CONSISTENCY:
        goOn(processExpression(op0), op0, processExpected);
        goOn(hasFormulaType(e.operandAt(1)), e.operandAt(1), "$Property_must_be_a_valid_formula");
        return passed ? typedAs(NK_TIGRAPH) : refused();
    case NK_RESTRICTION:
        goOn(isProcessList(op0), op0, compositionExpected);
        goOn(isChannelList(e.operandAt(1)), e.operandAt(1), "$List_of_channels_expected");
        return passed ? typedAs(NK_FORMULA) : refused();
    default:  // implementation, specification
        goOn(processExpression(op0), op0, processExpected);
        return passed ? typedAs(NK_FORMULA) : refused();
    }
}

}  // namespace VESK
