// Expression builder: query forms (statistical queries, metric interval
// temporal logic, scenarios and the observer condition).
//
// The operand order of every node built here is read by the statistical
// checkers. Every statistical form starts with its bound operand: the
// integer constant 0 (steps) or 1 (time), or the clock expression that the
// readers pushed under the bound value (bound kind 2 or more). Integer
// operands made from arguments carry the default span.
#include "reader/expression_builder.h"


namespace VESK {

namespace {

// Path kind that selects the box node kinds in the probability forms; any other path kind selects
// the diamond kinds.
constexpr int32_t kPathAlways = 75;

// Bound kinds 0 and 1 become integer constants; kind 2 and above means a clock expression lies on
// the fragment stack under the form's other fragments.
bool clockBound(uint32_t boundKind) { return boundKind > 1; }

}  // namespace

// Relies on the MITL node kinds forming one contiguous range from NK_MITL_PROPERTY to
// NK_MITL_DYNAMIC_FORALL; a null expression counts as not MITL.
bool ExpressionBuilder::hasMitlKind(const expression_t& expr) {
    if (expr.isNull()) return false;
    const nodekind_t kind = expr.nodeKind();
    return kind >= NK_MITL_PROPERTY && kind <= NK_MITL_DYNAMIC_FORALL;
}

expression_t ExpressionBuilder::wrapMitlAtom(const expression_t& expr) {
    return expression_t::makeUnaryNode(NK_MITL_ATOM, expr, defaultSpan(), type_t());
}

// The bound operand of a statistical form whose other fragments are the top
// `depth` ones; a clock lies directly under them and is left for the caller
// to pop with them.
expression_t ExpressionBuilder::boundOperand(uint32_t boundKind, std::size_t depth) {
    // For a clock bound the fragment is read without being popped; fragmentAt(0) is the top, so
    // with depth 2 and a stack of clock, value, formula (bottom to top), fragmentAt(2) is the
    // clock.
    if (!clockBound(boundKind)) return expression_t::makeInt(static_cast<int32_t>(boundKind), defaultSpan());
    return fragmentAt(depth);
}

// ---------------------------------------------------------------------------
// Statistical forms

void ExpressionBuilder::exprSMCControl(int32_t boundKind) {
    const uint32_t bk = static_cast<uint32_t>(boundKind);
    // The bound is read before any pop because the clock sits under value and formula; after
    // popping, it would no longer be at depth 2. The node's operands are bound, value, formula.
    const expression_t bound = boundOperand(bk, 2);
    const expression_t formula = popFragment();
    const expression_t value = popFragment();
    // Drops the clock already copied into bound, so the stack loses exactly this form's fragments.
    if (clockBound(bk)) popFragment();
    pushFragment(expression_t::makeTernaryNode(NK_CONTROL_BOUNDED, bound, value, formula, currentSpan(), type_t()));
}

void ExpressionBuilder::exprProbaQualitative(int32_t boundKind, int32_t pathKind, int32_t comparison,
                                             double probability) {
    const uint32_t bk = static_cast<uint32_t>(boundKind);
    const expression_t bound = boundOperand(bk, 2);
    expression_t formula = popFragment();
    const expression_t value = popFragment();
    if (clockBound(bk)) popFragment();

    bool always = pathKind == kPathAlways;
    // Example: a diamond path over f compared with <= 0.1 becomes a box test of not f with
    // probability 0.9; any other comparison keeps path, formula and probability as given.
    if (comparison == NK_LESS_EQUAL) {
        // P(path f) <= q is turned into P(dual path !f) >= 1 - q.
        formula = expression_t::makeUnaryNode(NK_NOT, formula, currentSpan(), type_t());
        probability = 1 - probability;
        always = !always;
    }
    const nodekind_t kind = always ? NK_PROB_BOX_TEST : NK_PROB_DIAMOND_TEST;
    pushFragment(expression_t::makeWithOperands(
        kind, {bound, value, formula, expression_t::makeDouble(probability, currentSpan())}, currentSpan(), type_t()));
}

void ExpressionBuilder::exprProbaQuantitative(int32_t boundKind, int32_t pathKind, bool until) {
    const uint32_t bk = static_cast<uint32_t>(boundKind);
    // With until, the fragments above the clock are value, left and goal; without it, only value
    // and goal. The clock therefore sits at depth 3 or 2.
    const std::size_t others = until ? 3 : 2;
    const expression_t bound = boundOperand(bk, others);
    const expression_t goal = popFragment();
    expression_t left;
    if (until) {
        left = popFragment();
    } else {
        // Without until, the left side is the constant 1 typed as bool, so every estimate node has
        // the same four operands in the same order.
        left = expression_t::makeInt(1, currentSpan());
        left.assignType(type_t::makePrimitive(NK_BOOL, defaultSpan()));
    }
    const expression_t value = popFragment();
    if (clockBound(bk)) popFragment();
    const nodekind_t kind = pathKind == kPathAlways ? NK_PROB_BOX_ESTIMATE : NK_PROB_DIAMOND_ESTIMATE;
    pushFragment(expression_t::makeWithOperands(kind, {bound, left, value, goal}, currentSpan(), type_t()));
}

void ExpressionBuilder::exprProbaCompare(int32_t boundKind1, int32_t pathKind1, int32_t boundKind2, int32_t pathKind2) {
    // The fragments of the first probability lie under those of the second.
    const std::size_t first = boundKind1 == 2 ? 3 : 2;
    const std::size_t second = boundKind2 == 2 ? 3 : 2;
    const std::vector<expression_t> taken = popFragments(first + second);
    const auto* one = taken.data();
    const auto* two = taken.data() + first;
    const textspan_t none = defaultSpan();
    // For bound kind 2 the group's first fragment is the bound; any other kind becomes an integer
    // constant of that kind.
    auto boundOf = [&](int32_t kind, const expression_t* group) {
        return kind == 2 ? group[0] : expression_t::makeInt(kind, none);
    };
    // Offsets past the clock, if any, to the group's two remaining fragments; the path kind is
    // placed between them in the operands.
    const std::size_t o1 = first - 2;
    const std::size_t o2 = second - 2;
    pushFragment(expression_t::makeWithOperands(
        NK_PROB_COMPARE,
        {boundOf(boundKind1, one), one[o1], expression_t::makeInt(pathKind1, none), one[o1 + 1],
         boundOf(boundKind2, two), two[o2], expression_t::makeInt(pathKind2, none), two[o2 + 1]},
        currentSpan(), type_t()));
}

void ExpressionBuilder::exprProbaExpected(int32_t boundKind, const char* aggregate) {
    const std::string name = aggregate;
    // Checked before any pop, so an aggregate such as "avg" throws while the form's fragments are
    // still on the stack.
    if (name != "min" && name != "max") throw TypeException("min or max expected");
    const uint32_t bk = static_cast<uint32_t>(boundKind);
    const expression_t bound = boundOperand(bk, 3);
    const expression_t expr = popFragment();
    const expression_t runs = popFragment();
    const expression_t value = popFragment();
    if (clockBound(bk)) popFragment();
    pushFragment(expression_t::makeWithOperands(
        NK_EXPECTATION, {bound, value, runs, expr, expression_t::makeInt(name == "max" ? 1 : 0, defaultSpan())},
        currentSpan(), type_t()));
}

void ExpressionBuilder::exprSimulate(int32_t runs, int32_t boundKind, uint32_t count, bool hasPredicate, int32_t k) {
    const uint32_t bk = static_cast<uint32_t>(boundKind);
    // Fragments above the clock: count expressions plus one more, plus the predicate when given;
    // e.g. count 2 with a predicate gives 4.
    const std::size_t others = std::size_t{count} + 1 + (hasPredicate ? 1 : 0);
    // The bound is taken before popFragments, while a clock still lies at depth others.
    std::vector<expression_t> operands{expression_t::makeInt(runs, defaultSpan()), boundOperand(bk, others)};
    const std::vector<expression_t> taken = popFragments(others);
    if (clockBound(bk)) popFragment();
    operands.insert(operands.end(), taken.begin(), taken.end());
    // Operands are runs, bound, the taken fragments in stack order, and then k, only for the
    // filtered form.
    if (hasPredicate) operands.push_back(expression_t::makeInt(k, defaultSpan()));
    pushFragment(expression_t::makeWithOperands(hasPredicate ? NK_SIMULATE_FILTERED : NK_SIMULATE, operands,
                                                currentSpan(), type_t()));
}

// ---------------------------------------------------------------------------
// Metric interval temporal logic

void ExpressionBuilder::exprMitlAtom() {
    // An expression that is already of an MITL kind is left as it is, so it is never wrapped
    // twice.
    if (!hasMitlKind(fragmentAt(0))) replaceTop(NK_MITL_ATOM, type_t());
}

void ExpressionBuilder::mitlWrap(nodekind_t kind) {
    expression_t& top = fragmentAt(0);
    // top refers into the stack, so the atom replaces the fragment in place before replaceTop is
    // applied.
    if (!hasMitlKind(top)) top = wrapMitlAtom(top);
    replaceTop(kind, type_t());
}

void ExpressionBuilder::exprMitlProperty() { mitlWrap(NK_MITL_PROPERTY); }

void ExpressionBuilder::exprMitlNext() { mitlWrap(NK_MITL_NEXT); }

void ExpressionBuilder::mitlInterval(nodekind_t kind, int32_t lower, int32_t upper) {
    expression_t right = popFragment();
    expression_t left = popFragment();
    // Both sides become MITL kinds. The integer bounds go in the middle with the default span,
    // giving left, lower, upper, right.
    if (!hasMitlKind(left)) left = wrapMitlAtom(left);
    if (!hasMitlKind(right)) right = wrapMitlAtom(right);
    pushFragment(expression_t::makeWithOperands(
        kind, {left, expression_t::makeInt(lower, defaultSpan()), expression_t::makeInt(upper, defaultSpan()), right},
        currentSpan(), type_t()));
}

void ExpressionBuilder::exprMitlUntil(int32_t lower, int32_t upper) { mitlInterval(NK_MITL_UNTIL, lower, upper); }

void ExpressionBuilder::exprMitlRelease(int32_t lower, int32_t upper) { mitlInterval(NK_MITL_RELEASE, lower, upper); }

void ExpressionBuilder::exprMitlEventually(int32_t lower, int32_t upper) {
    // Eventually is until with a true left side.
    const expression_t formula = popFragment();
    // The constant goes under the formula so that mitlInterval pops it as the left side and wraps
    // it in an atom.
    pushFragment(expression_t::makeInt(1, defaultSpan()));
    pushFragment(formula);
    mitlInterval(NK_MITL_UNTIL, lower, upper);
}

void ExpressionBuilder::exprMitlAlways(int32_t lower, int32_t upper) {
    // Always is release with a false left side.
    const expression_t formula = popFragment();
    // The constant 0 is the false left side; e.g. always[2,5] f becomes release over atom 0 and f
    // with bounds 2 and 5.
    pushFragment(expression_t::makeInt(0, defaultSpan()));
    pushFragment(formula);
    mitlInterval(NK_MITL_RELEASE, lower, upper);
}

void ExpressionBuilder::exprMitlConj() {
    // Unlike the interval forms, neither side is wrapped in an atom here.
    const expression_t right = popFragment();
    const expression_t left = popFragment();
    pushFragment(expression_t::makeBinaryNode(NK_MITL_AND, left, right, currentSpan(), type_t()));
}

void ExpressionBuilder::exprMitlDisj() {
    const expression_t right = popFragment();
    const expression_t left = popFragment();
    pushFragment(expression_t::makeBinaryNode(NK_MITL_OR, left, right, currentSpan(), type_t()));
}

// ---------------------------------------------------------------------------
// Scenarios and the observer condition

void ExpressionBuilder::exprScenario(const char* name) {
    binding_t binding;
    findSymbol(name, binding);
    pushFragment(expression_t::makeUnaryNode(NK_SCENARIO, expression_t::makeIdentifier(binding, defaultSpan()),
                                             currentSpan(), type_t()));
}

expression_t ExpressionBuilder::lminLmaxCondition() {
    binding_t observer;
    // The observer is looked up by the name the system reports; its lmin and lmax members become
    // the node's two operands.
    findSymbol(system.observerName(), observer);
    auto member = [&](const char* name) {
        const expression_t id = expression_t::makeIdentifier(observer, defaultSpan());
        const type_t type = id.typeOf();
        // An unresolved observer has the null type: no member to find.
        const int32_t index = type.isUnknown() ? -1 : type.fieldIndexOf(name);
        return expression_t::makeMember(id, index, currentSpan(), type_t::makePrimitive(NK_BOOL, defaultSpan()));
    };
    const expression_t lmin = member("lmin");
    const expression_t lmax = member("lmax");
    return expression_t::makeBinaryNode(NK_LMIN_LMAX, lmin, lmax, currentSpan(), type_t());
}

}  // namespace VESK
