// Locations (invariants split into clock part and cost rate, exponential
// rates), edges (select, guard, synchronisation with its flags, warnings and
// style, update, probability) and chart elements.
#include "checker_fixture.h"

namespace test_typecheck {
namespace {

// These are the direction codes passed to makeSync. Diagnostics render kSend as "c!", kReceive as
// "c?" and kCsp as the bare channel "e".
constexpr int32_t kReceive = 0;
constexpr int32_t kSend = 1;
constexpr int32_t kCsp = 2;

class EdgeCheckTest : public CheckerTest {
protected:
    // cost has no keyword, so it is declared by hand. w writes i, so any call of w has a side
    // effect. Template P is opened and closed once, and later locations and edges are added to it
    // directly.
    void SetUp() override {
        declareHand("cost", type_t::makePrimitive(NK_COST));
        declare(
            "clock x; int i; bool b; double d; chan c; chan e; chan ca[2]; urgent chan u; broadcast chan bc;"
            "int w() { i = 1; return i; }");
        templ = &beginTemplate("P");
        endTemplate();
    }

    expression_t label(const std::string& text) {
        // Empty text gives a null expression, which stands for an absent invariant or rate.
        // Non-empty text is parsed in P's scope, so labels can use both globals and P's locals.
        return text.empty() ? expression_t() : parse(text, templ->declarations.scope);
    }

    // A synchronisation over a parsed channel; its range lies in no parsed
    // text, so diagnostics at it show its rendering ("c!").
    expression_t sync(const std::string& channel, int32_t direction) {
        expression_t parsed = label(channel);
        // The range ends far past the channel's text, so textAt finds no source text for it and
        // falls back to the registered rendering.
        return made(expression_t::makeSync(parsed, direction, {parsed.span().start, parsed.span().end + 1000000}));
    }

    locationdef_t& location(const std::string& name, const std::string& invariant = "", const std::string& rate = "") {
        return templ->declareLocation(name, label(invariant), label(rate));
    }

    // An edge between two fresh locations, with the constant 1 for missing
    // guard, update and probability as the reader gives them.
    edgedef_t& edge(const std::string& guard, const expression_t& synchronisation = expression_t(),
                    const std::string& update = "", bool controllable = true) {
        // Every edge adds two locations, so the count before the edge makes fresh names: s0/t0,
        // then s2/t2, and so on.
        std::string n = std::to_string(templ->locations.size());
        binding_t from = location("s" + n).binding;
        binding_t to = location("t" + n).binding;
        edgedef_t& result = templ->declareEdge(from, to, controllable, "");
        // An empty guard or update becomes the constant 1, and the probability is always set to 1;
        // tests that need another probability set it afterwards.
        result.guard = guard.empty() ? expression_t::makeInt(1) : label(guard);
        result.sync = synchronisation;
        result.assign = update.empty() ? expression_t::makeInt(1) : label(update);
        result.prob = expression_t::makeInt(1);
        return result;
    }

    std::string walk() {
        // walk does not clear diagnostics, so a second walk in the same test can add to what the
        // first walk reported.
        system.traverse(checker());
        return diagnosticsAt();
    }

    // This points at P's definition; LocalFunctionWritesAreKnownToGuards redirects it to Q.
    templatedef_t* templ = nullptr;
};

TEST_F(EdgeCheckTest, InvariantIsSplitIntoClockPartAndCostRate) {
    // The cost rate is removed from the invariant and stored in costRate. The clock part is kept
    // behind a leading constant 1 with no range, and the result is typed NK_INVARIANT.
    locationdef_t& l = location("l", "x <= 5 && cost' == 2");
    EXPECT_EQ(walk(), "");
    EXPECT_EQ(l.invariant.render(), "1 && x <= 5");
    EXPECT_EQ(l.invariant.typeOf().kindCode(), NK_INVARIANT);
    EXPECT_EQ(l.invariant.operandAt(0).span(), NO_SPAN);
    ASSERT_FALSE(l.costRate.isNull());
    EXPECT_EQ(l.costRate.render(), "2");
    // Neither flag is set, since x <= 5 is not strict and cost' is not a clock rate.
    EXPECT_FALSE(system.sawStrictInvariant());
    EXPECT_FALSE(system.sawClockRate());
}

// Only a less-than met by the split counts: a conjunction of clock
// constraints is one invariant conjunct and is not looked into.
TEST_F(EdgeCheckTest, StrictInvariantFlag) {
    location("l", "x <= 5");
    location("m", "i < 3 && x < 5");
    walk();
    EXPECT_FALSE(system.sawStrictInvariant());
    location("n", "x < 5");
    walk();
    EXPECT_TRUE(system.sawStrictInvariant());
}

TEST_F(EdgeCheckTest, StrictConjunctBesideACostRate) {
    // The strict i < 3 stays in the invariant next to the removed cost rate, and the split still
    // raises the flag.
    locationdef_t& l = location("l", "i < 3 && cost' == 1");
    walk();
    EXPECT_TRUE(system.sawStrictInvariant());
    EXPECT_EQ(l.invariant.render(), "1 && i < 3");
}

TEST_F(EdgeCheckTest, OnlyOneCostRate) {
    locationdef_t& l = location("l", "cost' == 1 && cost' == 2");
    // The error has the whole-text range "*". The last rate is kept, and the invariant is reduced
    // to the constant 1.
    EXPECT_EQ(walk(), "$Only_one_cost_rate_is_allowed @ *");
    EXPECT_EQ(l.costRate.render(), "2");
    EXPECT_EQ(l.invariant.nodeKind(), NK_CONSTANT);
    EXPECT_EQ(l.invariant.intValue(), 1);
}

TEST_F(EdgeCheckTest, ClockRatesStayInTheInvariant) {
    locationdef_t& l = location("l", "x' == 0");
    EXPECT_EQ(walk(), "");
    EXPECT_TRUE(system.sawClockRate());
    EXPECT_EQ(l.invariant.render(), "1 && x' == 0");
    // A clock rate stays in the invariant, which is then typed NK_UNNAMED_119 instead of
    // NK_INVARIANT.
    EXPECT_EQ(l.invariant.typeOf().kindCode(), NK_UNNAMED_119);
    EXPECT_TRUE(l.costRate.isNull());
}

TEST_F(EdgeCheckTest, QuantifiedRateInvariantIsKeptWhole) {
    locationdef_t& l = location("l", "forall (k : int[0,2]) x' == k");
    EXPECT_EQ(walk(), "");
    EXPECT_TRUE(system.sawClockRate());
    // Operand 0 is the leading constant 1, and the quantifier sits unchanged as operand 1.
    EXPECT_EQ(l.invariant.operandAt(1).nodeKind(), NK_FORALL);
    EXPECT_EQ(l.invariant.typeOf().kindCode(), NK_UNNAMED_119);
}

TEST_F(EdgeCheckTest, InvariantFaults) {
    location("l", "i++ > 0");
    location("m", "d");
    location("n", "x == 2");
    // The side effect, the double and the clock equality are each reported at the whole invariant
    // text.
    EXPECT_EQ(walk(),
              "$Invariant_must_be_side-effect_free @ i++ > 0; "
              "$Expression_of_type (double) $cannot_be_used_as_an_invariant @ d; "
              "$Expression_of_type (guard) $cannot_be_used_as_an_invariant @ x == 2");
}

TEST_F(EdgeCheckTest, ExponentialRates) {
    location("l", "", "3");
    location("m", "", "1.5");
    // The fraction 3/2 is hand-built because no parsed text gives it. It is accepted like the
    // literals 3 and 1.5, and only the clock x is refused.
    templ->declareLocation("n", expression_t(), node(NK_FRACTION, {"3", "2"}));
    location("o", "", "x");
    EXPECT_EQ(walk(), "$Number_expected @ x");
}

TEST_F(EdgeCheckTest, GuardFaults) {
    edge("i = 1");
    edge("d");
    edge("w() == 1");
    // Both an assignment and a call of w, which writes i, count as side effects in a guard.
    EXPECT_EQ(walk(),
              "$Guard_must_be_side-effect_free @ i = 1; "
              "$Expression_of_type (double) $cannot_be_used_as_a_guard @ d; "
              "$Guard_must_be_side-effect_free @ w() == 1");
}

// Template declarations are visited before the template's edges, so a
// local function has its write set when a guard calls it.
TEST_F(EdgeCheckTest, LocalFunctionWritesAreKnownToGuards) {
    templ = &beginTemplate("Q");
    // h writes q, which is local to Q. The guard on Q's edge is reported, so the write set of h is
    // already filled in when the edge is checked.
    declare("int q; int h() { q = 2; return 1; }");
    endTemplate();
    edge("h() == 1");
    EXPECT_EQ(walk(), "$Guard_must_be_side-effect_free @ h() == 1");
}

TEST_F(EdgeCheckTest, StrictLowerBoundOnControllableEdge) {
    // An uncontrollable edge with a strict lower bound leaves the flag unset; the same guard on a
    // controllable edge sets it.
    edge("x > 3", expression_t(), "", false);
    walk();
    EXPECT_FALSE(system.sawStrictLowerBoundControllable());
    edge("x > 3");
    walk();
    EXPECT_TRUE(system.sawStrictLowerBoundControllable());
}

TEST_F(EdgeCheckTest, ClockGuardOnUrgentEdge) {
    expression_t s = sync("u", kSend);
    edge("x > 3", s);
    // Both findings are only warnings: the clock guard is placed at the synchronisation "u!", and
    // the strict bound is placed at the guard text.
    EXPECT_EQ(walk(),
              "warning $Clock_guards_are_not_allowed_on_urgent_edges @ u!; "
              "warning $Strict_bounds_on_urgent_edges_may_not_make_sense @ x > 3");
    EXPECT_TRUE(system.sawUrgentClockGuard());
    EXPECT_FALSE(system.anyErrors());
}

TEST_F(EdgeCheckTest, BroadcastReceivers) {
    templ->declareLocation("target", label("x <= 4"), expression_t());
    edgedef_t& unguarded = edge("", sync("bc", kReceive));
    // Both receivers are redirected to "target", which is locations[0] and carries the invariant x
    // <= 4. Only the unguarded receiver is warned about.
    unguarded.dst = &templ->locations[0];
    edgedef_t& guarded = edge("x >= 1", sync("bc", kReceive));
    guarded.dst = &templ->locations[0];
    EXPECT_EQ(walk(), "warning $It_may_be_needed_to_add_a_guard_involving_the_target_invariant @ bc?");
    EXPECT_TRUE(system.sawBroadcastClockGuard());
}

TEST_F(EdgeCheckTest, BroadcastReceiverToABranchpointIsNotWarned) {
    edgedef_t& toBranch = edge("", sync("bc", kReceive));
    // With no target location and a branchpoint instead, the target-invariant warning is not
    // given.
    toBranch.dst = nullptr;
    toBranch.dstb = &templ->declareBranchpoint("bp");
    EXPECT_EQ(walk(), "");
}

TEST_F(EdgeCheckTest, SynchronisationFaults) {
    edge("", sync("i", kSend));
    edge("", sync("ca[i++]", kSend));
    // A non-channel is reported at its own text, while a side effect inside the channel index is
    // reported at the whole synchronisation "ca[i++]!".
    EXPECT_EQ(walk(), "$Channel_expected @ i; $Synchronisation_must_be_side-effect_free @ ca[i++]!");
}

TEST_F(EdgeCheckTest, MixingSynchronisationStyles) {
    edge("", sync("c", kSend));
    edge("", sync("e", kCsp));
    edge("", sync("e", kReceive));
    EXPECT_EQ(walk(),
              "$CSP_and_IO_synchronisations_cannot_be_mixed @ e; "
              "$CSP_and_IO_synchronisations_cannot_be_mixed @ e?");
    // The first send fixes the input/output style, so both later edges on e are reported. The
    // checker ends in Mixed, while the system's own style stays None.
    EXPECT_EQ(checker().syncStyle(), SyncStyle::Mixed);
    EXPECT_EQ(system.syncStyle(), SyncStyle::None);  // published by I/O declarations only
}

TEST_F(EdgeCheckTest, StyleAdvancesAlsoAfterChannelErrors) {
    // The CSP edge on i still sets the style despite the channel error, so the later send c! is
    // reported as mixing styles.
    edge("", sync("i", kCsp));
    edge("", sync("c", kSend));
    EXPECT_EQ(walk(), "$Channel_expected @ i; $CSP_and_IO_synchronisations_cannot_be_mixed @ c!");
}

TEST_F(EdgeCheckTest, UpdatesAndProbabilities) {
    edge("", expression_t(), "i = 2");
    edge("", expression_t(), "i");
    edge("");  // the constant 1 of an edge without update
    edgedef_t& weighted = edge("");
    weighted.prob = label("d");
    edgedef_t& boolean = edge("");
    boolean.prob = label("b");
    edgedef_t& writing = edge("");
    writing.prob = label("i++");
    // A double weight is accepted while bool and side-effecting probabilities are refused. The
    // bare update i draws a no-effect warning, but the constant 1 of an edge without update does
    // not.
    EXPECT_EQ(walk(),
              "$Expression_of_type (double) $cannot_be_used_as_a_probability @ d; "
              "$Expression_of_type (bool) $cannot_be_used_as_a_probability @ b; "
              "$Probability_must_be_side-effect_free @ i++; "
              "warning $Expression_does_not_have_any_effect @ i");
}

TEST_F(EdgeCheckTest, SelectTypesAreChecked) {
    edgedef_t& selecting = edge("");
    selecting.select = scope_t::makeNested(templ->declarations.scope);
    // The select variable is declared with a hand-made urgent int that has no range, so its error
    // is placed at "*".
    selecting.select.declare("s", type_t::makePrefixed(type_t::makePrimitive(NK_INT), NK_URGENT), nullptr);
    EXPECT_EQ(walk(), "$Prefix_urgent_only_allowed_for_locations_and_channels @ *");
}

TEST_F(EdgeCheckTest, RefinementWarnings) {
    edge("", sync("c", kSend), "", true);
    edge("", sync("c", kReceive), "", false);
    edge("", sync("c", kReceive), "", true);
    edge("", sync("c", kSend), "", false);
    // The refinement checker warns about a controllable output and an uncontrollable input; the
    // other two edges are not reported.
    TypeChecker refining(system, true);
    system.traverse(refining);
    EXPECT_EQ(diagnosticsAt(),
              "warning $Outputs_should_be_uncontrollable_for_refinement_checking @ c!; "
              "warning $Inputs_should_be_controllable_for_refinement_checking @ c?");
    edge("", sync("e", kCsp));
    clearDiagnostics();
    // A new refining checker is built after the CSP edge is added, and the CSP warning is expected
    // to be the last warning it reports.
    TypeChecker again(system, true);
    system.traverse(again);
    EXPECT_EQ(warningMessages().back(), "$CSP_synchronisations_are_incompatible_with_refinement_checking");
}

TEST_F(EdgeCheckTest, ChartMessagesConditionsAndUpdates) {
    messagedef_t message, notChannel, writing;
    message.label = sync("c", kCsp);
    notChannel.label = sync("i", kCsp);
    writing.label = sync("ca[i++]", kCsp);
    conditiondef_t constraint, real, sideEffect;
    constraint.label = label("x < 5");
    real.label = label("d");
    sideEffect.label = label("i++ > 1");
    lscupdatedef_t update;
    update.label = label("i");
    // Messages, conditions and the chart update are passed straight to the checker's handlers
    // instead of through a traversal.
    for (messagedef_t* m : {&message, &notChannel, &writing}) checker().onMessage(*m);
    for (conditiondef_t* c : {&constraint, &real, &sideEffect}) checker().onCondition(*c);
    checker().onLscUpdate(update);
    EXPECT_EQ(diagnosticsAt(),
              "$Channel_expected @ i; $Message_must_be_side-effect_free @ ca[i++]; "
              "$Expression_of_type (double) $cannot_be_used_as_a_condition @ d; "
              "$Condition_must_be_side-effect_free @ i++ > 1; "
              "warning $Expression_does_not_have_any_effect @ i");
}

}  // namespace
}  // namespace test_typecheck
