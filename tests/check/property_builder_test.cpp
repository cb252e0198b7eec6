// The property builder: classification of every accepted query form, the
// refusals for the query and for the model at hand, entry positions, and the
// builder operations that queries never use.
#include "check/property_builder.h"
#include "check/property_type.h"
#include "check_testing.h"
#include "model/model_exceptions.h"
#include "reader/not_supported_exception.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using check_testing::ModelText;
using check_testing::QueryModelTest;

// Parses queries through the fixture and checks what the builder keeps and what it reports.
// Accepted forms must give one entry with the expected type, index, line and a non-null
// expression. Refused forms must leave exactly the expected error text, and sometimes an entry
// that was classified before the refusal. Refusals depend on the loaded model: priorities,
// clock-guarded broadcast receivers, non-broadcast channels, dynamic templates and CSP
// synchronisation each narrow the accepted forms. Each test calls load() before parsing, and each
// parse starts from an empty list. Further tests check the kind-to-type table, the type-group
// predicates and containsDeadlock, none of which need a model.
struct QueryRow {
    const char* query;
    int32_t type;
};

class PropertyBuilderTest : public QueryModelTest {
protected:
    // One query that must give exactly one entry of the type, without errors.
    void expectAccepted(const QueryRow& row) {
        SCOPED_TRACE(row.query);
        // The reference is to the builder's list, which each parse empties first, so it holds only
        // this query's entries.
        const std::vector<PropertyEntry>& entries = parse(row.query);
        EXPECT_EQ(errors(), "");
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].type, row.type);
        // A lone query is the first entry, so its index is 0 whatever came before.
        EXPECT_EQ(entries[0].index, 0);
        EXPECT_FALSE(entries[0].expression.isNull());
    }

    // One query refused with exactly this message and with entryCount entries kept.
    void expectRefused(const std::string& query, const std::string& message, size_t entryCount = 0) {
        SCOPED_TRACE(query);
        const std::vector<PropertyEntry>& entries = parse(query);
        // The whole error text is compared, so a second message, even after the expected one,
        // fails the test.
        EXPECT_EQ(errors(), message);
        // A nonzero entryCount covers refusals that come after classification, where the entry
        // stays in the list; see the priority and broadcast-only cases.
        EXPECT_EQ(entries.size(), entryCount);
    }
};

// Every query form the checkers take, on a model without channels.
const QueryRow kAcceptedForms[] = {
    {"A[] p", PT_ALL_GLOBALLY},
    {"E<> p && x > 3", PT_EXISTS_EVENTUALLY},
    {"E[] p", PT_EXISTS_GLOBALLY},
    {"A<> q", PT_ALL_EVENTUALLY},
    {"p --> q", PT_LEADS_TO},
    {"A[]* p", PT_ALL_GLOBALLY_STAR},
    {"E<>* p", PT_EXISTS_EVENTUALLY_STAR},
    {"Pr[<=5]([] p) >= 0.5", PT_PROB_BOX_TEST},
    {"Pr[<=5](<> p) >= 0.5", PT_PROB_DIAMOND_TEST},
    {"Pr[<=5]([] p)", PT_PROB_BOX_ESTIMATE},
    {"Pr[#<=5](<> p)", PT_PROB_DIAMOND_ESTIMATE},
    {"Pr[<=5](<> p) >= Pr[<=6]([] q)", PT_PROB_COMPARE},
    {"E[<=10; 100](max: i)", PT_EXPECTATION},
    {"simulate 10 [<=100] {i, x}", PT_SIMULATE},
    {"simulate 10 [<=100] {i} : p", PT_SIMULATE_FILTERED},
    {"Pr (p U[1,2] q)", PT_MITL},
    {"sup: i, x", PT_SUPREMUM},
    {"inf{p}: x", PT_INFIMUM},
    {"E<> deadlock", PT_EXISTS_EVENTUALLY},
    {"A[] not deadlock", PT_ALL_GLOBALLY},
};

TEST_F(PropertyBuilderTest, ClassifiesEveryQueryForm) {
    // The default model declares no channels, so none of the channel or priority refusals apply to
    // these forms.
    load();
    for (const QueryRow& row : kAcceptedForms) expectAccepted(row);
}

// The reference table of top node kinds and their property types; every
// other kind is no property.
TEST(PropertyTypeTest, KindTableMatchesTheReference) {
    // Keys are node kinds and values are property types; for example kind 59 gives type 0, and
    // kinds 91 and 92 both give 46.
    const std::map<int32_t, int32_t> reference = {
        {59, 0},  {56, 1},  {57, 2},  {58, 3},  {60, 4},  {63, 5},   {64, 6},  {67, 7},  {68, 8},  {69, 9},
        {70, 10}, {71, 11}, {72, 12}, {73, 13}, {74, 14}, {146, 15}, {89, 43}, {90, 44}, {91, 46}, {92, 46},
    };
    // Every kind up to NK_LAST_KIND inclusive is tried, so any kind missing from the reference
    // must give -1.
    for (int32_t kind = 0; kind <= VESK::NK_LAST_KIND; ++kind) {
        SCOPED_TRACE(kind);
        auto it = reference.find(kind);
        EXPECT_EQ(propertyTypeOfKind(static_cast<VESK::nodekind_t>(kind)), it == reference.end() ? -1 : it->second);
    }
}

TEST(PropertyTypeTest, TypeGroups) {
    struct Row {
        int32_t type;
        bool reachability, statistical, control, counterExample;
    };
    // Columns follow the Row fields; for example type 0 is reachability and searches a
    // counterexample, while type 1 is reachability only.
    const Row rows[] = {
        {0, true, false, false, true},    {1, true, false, false, false},  {2, false, false, false, false},
        {3, false, false, false, true},   {4, false, false, false, true},  {5, true, false, false, true},
        {6, true, false, false, false},   {7, false, true, false, false},  {12, false, true, false, false},
        {15, false, true, false, false},  {16, false, false, true, false}, {40, false, false, true, false},
        {41, false, true, false, false},  {42, false, true, false, false}, {43, false, false, false, false},
        {44, false, false, false, false}, {46, false, false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(isReachabilityType(row.type), row.reachability);
        EXPECT_EQ(isStatisticalType(row.type), row.statistical);
        EXPECT_EQ(isControlType(row.type), row.control);
        EXPECT_EQ(searchesCounterExample(row.type), row.counterExample);
    }
}

// Kinds the grammar builds but no checker takes are recorded as errors; the
// entry stays in the list with type 0.
TEST_F(PropertyBuilderTest, UncheckableFormsAreInvalidPropertyTypes) {
    load();
    // Both forms parse but no checker takes them, so one error and one kept entry are expected for
    // each.
    for (const char* query : {"A[p U q]", "A[p W q]"}) {
        expectRefused(query, "$Invalid_property_type", 1);
        EXPECT_EQ(builder->getProperties()[0].type, 0);
    }
}

TEST_F(PropertyBuilderTest, DeadlockOnlyInReachabilityAndSafety) {
    load();
    // The same predicate is accepted in "E<> deadlock" and "A[] not deadlock", so the refusal
    // depends on the form around the atom.
    for (const char* query : {"E[] deadlock", "A<> not deadlock", "deadlock --> p", "p --> deadlock",
                              "A[]* not deadlock", "E<>* deadlock", "inf{deadlock}: x"}) {
        expectRefused(query, "$Cannot_handle_this_deadlock_predicate");
    }
}

TEST_F(PropertyBuilderTest, PrioritiesRefuseRobustFormsAndDeadlock) {
    // The assertion makes sure the priority declaration was registered, so the refusals below come
    // from the priorities and not from a failed load.
    load(check_testing::withGlobals("chan a, b; chan priority a < b;"));
    ASSERT_TRUE(system.declaresChanPriorities());
    expectRefused("A[]* p", "$Cannot_handle_this_formula_for_models_with_priorities_or_guarded_broadcast_receivers");
    expectRefused("E<>* p", "$Cannot_handle_this_formula_for_models_with_priorities_or_guarded_broadcast_receivers");
    expectRefused("E<> deadlock",
                  "$Cannot_handle_deadlock_predicate_for_models_with_priorities_or_guarded_broadcast_receivers");
    expectRefused("A[] not deadlock",
                  "$Cannot_handle_deadlock_predicate_for_models_with_priorities_or_guarded_broadcast_receivers");
    expectAccepted({"E<> p", PT_EXISTS_EVENTUALLY});
    expectAccepted({"p --> q", PT_LEADS_TO});
    expectAccepted({"Pr (p U[1,2] q)", PT_MITL});
    // Probability forms are classified first, then refused: the entry stays.
    expectRefused("Pr[<=5](<> p)", "Priorities are not supported", 1);
    EXPECT_EQ(builder->getProperties()[0].type, PT_PROB_DIAMOND_ESTIMATE);
}

TEST_F(PropertyBuilderTest, GuardedBroadcastReceiverRefusesLikePriorities) {
    // The assertions confirm a clock-guarded broadcast receiver and no priorities, so every
    // refusal here comes from the receiver alone.
    load({"broadcast chan bc;", "x > 1", "bc?", ""}, {{"bc", true}});
    ASSERT_TRUE(system.sawBroadcastClockGuard());
    ASSERT_FALSE(system.declaresChanPriorities());
    expectRefused("A[]* p", "$Cannot_handle_this_formula_for_models_with_priorities_or_guarded_broadcast_receivers");
    expectRefused("E<> deadlock",
                  "$Cannot_handle_deadlock_predicate_for_models_with_priorities_or_guarded_broadcast_receivers");
    expectAccepted({"E<> p", PT_EXISTS_EVENTUALLY});
    // Without priorities, a model of broadcast channels only takes probability queries.
    expectAccepted({"Pr[<=5](<> p)", PT_PROB_DIAMOND_ESTIMATE});
}

TEST_F(PropertyBuilderTest, StatisticalFormsNeedBroadcastChannelsOnly) {
    // The channel map marks bc as broadcast and c as not, so the one plain channel refuses each
    // sampled form.
    load(check_testing::withGlobals("broadcast chan bc; chan c;"), {{"bc", true}, {"c", false}});
    const char* sampled[] = {"Pr[<=5]([] p) >= 0.5", "Pr[<=5](<> p)",           "Pr[<=5](<> p) >= Pr[<=6]([] q)",
                             "E[<=10; 100](max: i)", "simulate 10 [<=100] {i}", "simulate 10 [<=100] {i} : p"};
    // Each refusal keeps its classified entry, hence the count of 1.
    for (const char* query : sampled) expectRefused(query, "All channels must be broadcast", 1);
    // Formulas of the timed logic and symbolic queries are not concerned.
    expectAccepted({"Pr (p U[1,2] q)", PT_MITL});
    expectAccepted({"E<> p", PT_EXISTS_EVENTUALLY});
}

TEST_F(PropertyBuilderTest, StatisticalFormsOnAModelWithoutChannels) {
    load();
    expectAccepted({"Pr[<=5](<> p)", PT_PROB_DIAMOND_ESTIMATE});
    expectAccepted({"simulate 10 [<=100] {i}", PT_SIMULATE});
}

TEST_F(PropertyBuilderTest, DynamicTemplatesTakeOnlyStatisticalQueries) {
    load(check_testing::withGlobals("dynamic D(int a);"));
    // The assertion confirms that the dynamic template was registered before the symbolic queries
    // are tried.
    ASSERT_FALSE(system.dynamicTemplates().empty());
    for (const char* query : {"E<> p", "A[] p", "p --> q", "sup: i"}) {
        // Symbolic forms, the supremum included, are refused with the same message.
        expectRefused(query, "Dynamic templates are only supported for SMC queries");
    }
    expectAccepted({"Pr[<=5](<> p)", PT_PROB_DIAMOND_ESTIMATE});
    expectAccepted({"Pr (p U[1,2] q)", PT_MITL});
}

TEST_F(PropertyBuilderTest, CspSynchronisationWithPriorities) {
    load(check_testing::withGlobals("chan a, b; chan priority a < b;"));
    // The synchronisation style is changed on the loaded system between parses, without loading
    // again.
    system.setSyncStyle(VESK::SyncStyle::Csp);
    expectRefused("E<> p", "CSP synchronization is not implemented with priorities.", 1);
    // Unlike the priority-only case, the timed-logic formula is refused here too, and its entry
    // stays.
    expectRefused("Pr (p U[1,2] q)", "CSP synchronization is not implemented with priorities.", 1);
    system.setSyncStyle(VESK::SyncStyle::InputOutput);
    // Back to input/output synchronisation, the same query is accepted under the same priorities.
    expectAccepted({"E<> p", PT_EXISTS_EVENTUALLY});
}

TEST_F(PropertyBuilderTest, SeveralPropertiesGetIndicesAndLines) {
    load();
    // Three queries on four lines: the empty third line gives no entry, so indices run 0, 1, 2
    // while lines read 1, 2, 4.
    const std::vector<PropertyEntry>& entries = parse("E<> p\nA[] q\n\nE[] p");
    EXPECT_EQ(errors(), "");
    ASSERT_EQ(entries.size(), 3u);
    const int32_t types[] = {PT_EXISTS_EVENTUALLY, PT_ALL_GLOBALLY, PT_EXISTS_GLOBALLY};
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(entries[k].index, k);
        EXPECT_EQ(entries[k].type, types[k]);
    }
    // Lines of the query text, the empty line counted.
    EXPECT_EQ(entries[0].line, 1);
    EXPECT_EQ(entries[1].line, 2);
    EXPECT_EQ(entries[2].line, 4);
}

TEST_F(PropertyBuilderTest, EachParseStartsFromAnEmptyList) {
    load();
    parse("E<> p\nA[] q");
    // The second parse must not append to the two entries of the first.
    const std::vector<PropertyEntry>& entries = parse("A<> q");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].index, 0);
    EXPECT_EQ(entries[0].type, PT_ALL_EVENTUALLY);
}

TEST_F(PropertyBuilderTest, NothingIsAppendedAfterAnError) {
    load();
    // The assignment inside the first query is a side effect; that error leaves the list empty,
    // even though the second query is valid.
    parse("E<> (i = 1)\nE<> p");
    EXPECT_EQ(errors(), "$Property_must_be_side-effect_free");
    EXPECT_TRUE(builder->getProperties().empty());
    // An error of the model's text that is left in the system stops the query too.
    system.reportError(0, 1, "earlier");
    builder->parse("E<> p");
    EXPECT_TRUE(builder->getProperties().empty());
}

TEST_F(PropertyBuilderTest, SyntaxErrorsLeaveNoProperty) {
    load();
    // A dangling operator, an unknown operator suffix and an undeclared name each record an error
    // and leave no entry.
    for (const char* query : {"E<> p +", "A[]+ p", "E<> unknownName"}) {
        SCOPED_TRACE(query);
        EXPECT_TRUE(parse(query).empty());
        EXPECT_NE(errors(), "");
    }
}

// A scenario name that names no chart is a fault of the query: it is recorded
// like any other, so the query command answers with an error and the engine
// goes on.
TEST_F(PropertyBuilderTest, ScenarioNamesAreRefusedAsQueryErrors) {
    load();
    // No exception escapes; the first recorded error names the missing scenario.
    EXPECT_NO_THROW(parse("sat: nowhere"));
    EXPECT_EQ(system.errorList().at(0).message, "$No_such_scenario: nowhere");
    EXPECT_TRUE(builder->getProperties().empty());
    EXPECT_NO_THROW(parse("sat: i"));
    // A name that exists but is no chart gets its own message, again recorded and not thrown.
    EXPECT_EQ(system.errorList().at(0).message, "$Not_a_LSC_template: i");
    EXPECT_TRUE(builder->getProperties().empty());
}

TEST_F(PropertyBuilderTest, QueriesDeclareNothing) {
    load();
    EXPECT_TRUE(builder->isPropertyBuilder());
    // Each declaring call must throw NotSupportedException naming the call; ADD_FAILURE marks the
    // case where nothing is thrown.
    try {
        builder->addVariable(VESK::type_t(), "v", VESK::expression_t());
        ADD_FAILURE() << "addVariable accepted";
    } catch (const VESK::NotSupportedException& e) {
        EXPECT_STREQ(e.what(), "addVariable is not supported");
    }
    try {
        builder->addFunction(VESK::type_t(), "f");
        ADD_FAILURE() << "addFunction accepted";
    } catch (const VESK::NotSupportedException& e) {
        EXPECT_STREQ(e.what(), "addFunction is not supported");
    }
}

TEST(ContainsDeadlockTest, FindsTheAtomAtAnyDepth) {
    using VESK::expression_t;
    const expression_t atom = expression_t::makeDeadlock();
    const expression_t one = expression_t::makeInt(1);
    // The atom is nested under NOT and then under AND, first as the left operand and then as the
    // right, so the search must reach both sides.
    const expression_t notAtom = expression_t::makeUnaryNode(VESK::NK_NOT, atom, VESK::NO_SPAN, VESK::type_t());
    const expression_t andFirst = expression_t::makeBinaryNode(VESK::NK_AND, notAtom, one, VESK::NO_SPAN,
                                                               VESK::type_t());
    const expression_t andLast = expression_t::makeBinaryNode(VESK::NK_AND, one, notAtom, VESK::NO_SPAN,
                                                              VESK::type_t());
    const expression_t plain = expression_t::makeBinaryNode(VESK::NK_AND, one, one, VESK::NO_SPAN, VESK::type_t());
    EXPECT_TRUE(containsDeadlock(atom));
    EXPECT_TRUE(containsDeadlock(andFirst));
    EXPECT_TRUE(containsDeadlock(andLast));
    EXPECT_FALSE(containsDeadlock(plain));
    EXPECT_FALSE(containsDeadlock(one));
    // A null expression reports no deadlock.
    EXPECT_FALSE(containsDeadlock(expression_t()));
}

}  // namespace

namespace {

// Whatever a client sends as a query ends in entries or recorded errors; no
// exception leaves the parse.
TEST_F(PropertyBuilderTest, OddQueriesNeverThrow) {
    load();
    // 3000 nested parentheses test that deep nesting ends in an entry or an error rather than an
    // exception.
    const std::string deep = std::string(3000, '(') + "p" + std::string(3000, ')');
    const std::string queries[] = {
        "",
        "\n\n",
        "Pmax p",
        "E<> E<> p",
        "A[] (p --> q)",
        "sup{deadlock}: i",
        "sup: deadlock",
        "E<> x",
        "simulate 0 [<=0] {p}",
        "Pr[<=5](<> p) >= 1.5",
        "E[<=10; 100](max: x)",
        "Pr (X p)",
        "Pr[x<=5](<> p)",
        "1 + 2",
        "p",
        "deadlock",
        "control: A[] p",
        "A<> Pr[<=1](<> p)",
        "E<> " + deep,
        "sat: P",
        "sat: T",
        "E<> p\n\n\nA[] q +",
        "inf: i = 2",
        "E<> (i++ > 0)",
        "E[<=10; 0](min: i)",
        "simulate 1 [<=1] {} : p",
        "E<> \"text\"",
        "E<> p ? q : i",
        "sup{p}: T",
        "A[]* x > 1",
        "p --> E<> q",
    };
    for (const std::string& query : queries) {
        SCOPED_TRACE(query.substr(0, 40));
        EXPECT_NO_THROW(parse(query));
        // Whatever a query leaves in the list must carry an expression, even after odd input.
        for (const PropertyEntry& entry : builder->getProperties()) {
            EXPECT_FALSE(entry.expression.isNull());
        }
    }
}

}  // namespace

namespace {

// A minimal chart named C with one instance P, enough for a scenario query to name it.
constexpr const char* kChart =
    "<lsc><name>C</name><type>existential</type><mode>invariant</mode>"
    "<instance id=\"i1\"><name>P</name></instance></lsc>";

// A scenario query names a chart: it is checked as leads-to through an observer.
TEST_F(PropertyBuilderTest, ScenarioOfAChart) {
    // The chart text goes in the fourth part of the model text, and the other parts stay empty.
    load({"", "", "", kChart});
    expectAccepted({"sat: C", PT_LEADS_TO_OBSERVER});
}

TEST_F(PropertyBuilderTest, ScenarioOfAChartUnderPriorities) {
    // The priority declaration alone refuses the observer form with the same message as the robust
    // forms.
    load({"chan a, b; chan priority a < b;", "", "", kChart});
    expectRefused("sat: C", "$Cannot_handle_this_formula_for_models_with_priorities_or_guarded_broadcast_receivers");
}

}  // namespace
