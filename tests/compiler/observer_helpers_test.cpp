// The expression helpers of the observer translation: conjunction and
// sequence building, negation of conditions into alternatives, parameter
// substitution, observed channels and message guards.
#include <gtest/gtest.h>

#include "observer_testing.h"

using namespace observer_testing;
using Strings = std::vector<std::string>;

namespace {

// Fixture over aThenB with extra channels, a chart parameter id, the chart instance S = C(3), a
// message on the array channel c[id], one on d, and a line Ghost that no automaton declares;
// Ghost's message e is chart.messages[4], the fifth pushed.
class ObserverHelpersTest : public testing::Test {
protected:
    ObserverHelpersTest() {
        model_ = aThenB();
        model_.globals = "chan a, b, d, e; chan c[4]; int x, y, z, k, id, src, dst;";
        model_.chart.parameters = "const int id";
        model_.chart.messages.push_back({"L1", "L3", 3, "c[id]"});
        model_.chart.messages.push_back({"L1", "L3", 4, "d"});
        model_.chart.lines.push_back("Ghost");
        model_.chart.messages.push_back({"Ghost", "L3", 5, "e"});
        model_.instantiation = "S = C(3);";
        model_.load(system_);
        services_ = TableServices::of(system_);
        // probe_ is held by pointer because it can only be built once system_ is loaded and
        // services_ read from it in this body.
        probe_ = std::make_unique<Probe>(system_, instanceNamed(system_, "S"), services_);
    }
    VESK::expression_t parse(const std::string& text) {
        // Empty text yields a null expression, so a case can feed an absent operand to the
        // helpers.
        return text.empty() ? VESK::expression_t() : VESK::loadExpression(text.c_str(), system_, true);
    }
    // A null expression prints as "<empty>", so a null result stays distinct from one that renders
    // as empty text.
    static std::string render(const VESK::expression_t& e) { return e.isNull() ? "<empty>" : e.render(); }

    ObserverModel model_;
    VESK::TimedAutomataSystem system_;
    TableServices services_;
    std::unique_ptr<Probe> probe_;
};

// Conjunction drops a first operand that is absent or the constant 1 but keeps 0 and 5; a sequence
// keeps only an assignment in front, so the first four cases all give "y = 2".
TEST_F(ObserverHelpersTest, ConjoinAndSequence) {
    const struct {
        std::string first;
        std::string expectedConjunction;
        std::string expectedSequence;
    } cases[] = {
        {"", "y == 2", "y = 2"},
        {"1", "y == 2", "y = 2"},
        {"0", "0 && y == 2", "y = 2"},
        {"5", "5 && y == 2", "y = 2"},
        {"x = 1", "(x = 1) && y == 2", "x = 1, y = 2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(render(observer::Translator::conjoin(parse(c.first), parse("y == 2"))), c.expectedConjunction);
        EXPECT_EQ(render(observer::Translator::sequence(parse(c.first), parse("y = 2"))), c.expectedSequence);
    }
}

// Each comparison flips to its opposite; a top-level conjunction gives one alternative per
// conjunct, and a disjunction inside one becomes a conjunction of flipped parts; a top-level
// disjunction, a negation or a bare variable gives none.
TEST_F(ObserverHelpersTest, NegatedConditionsGiveAlternatives) {
    const struct {
        std::string condition;
        Strings alternatives;
    } cases[] = {
        {"x < 3", {"x >= 3"}},
        {"x <= 3", {"x > 3"}},
        {"x == 3", {"x != 3"}},
        {"x != 3", {"x == 3"}},
        {"x >= 3", {"x < 3"}},
        {"x > 3", {"x <= 3"}},
        {"x < 3 && y > 1", {"x >= 3", "y <= 1"}},
        {"x < 3 && (y == 1 || z > 2)", {"x >= 3", "y != 1 && z <= 2"}},
        {"x < 3 || k", {}},
        {"!(x < 3)", {}},
        {"k", {}},
    };
    for (const auto& c : cases) {
        // alternatives_ keeps what earlier calls added, so it is emptied before each case.
        probe_->alternatives_.clear();
        probe_->negateCondition(parse(c.condition), true);
        Strings texts;
        for (const VESK::expression_t& a : probe_->alternatives_) texts.push_back(render(a));
        EXPECT_EQ(texts, c.alternatives) << c.condition;
    }
}

// Parameters are replaced by name, whatever the identifier is bound to.
TEST_F(ObserverHelpersTest, SubstituteParameters) {
    const VESK::instancedef_t& chartInstance = instanceNamed(system_, "S");
    const VESK::expression_t original = parse("id + k");
    // id takes 3 from S = C(3); k is not a chart parameter and stays, and the original expression
    // is left unchanged.
    EXPECT_EQ(render(probe_->substitutedCopy(original, chartInstance)), "3 + k");
    EXPECT_EQ(render(original), "id + k");
    VESK::expression_t empty;
    // Substituting into a null expression leaves it null.
    probe_->substituteParameters(empty, chartInstance);
    EXPECT_TRUE(empty.isNull());
}

// An array channel matches a message on the same array whatever the index;
// other channels only by their text.
TEST_F(ObserverHelpersTest, ObservedChannels) {
    const struct {
        std::string channel;
        bool observed;
    } cases[] = {{"c[2]", true}, {"c[0]", true}, {"d", true}, {"a", true}, {"e", true}, {"x", false}};
    // Every channel of the chart's messages is observed, c[2] and c[0] through the message on
    // c[id]; x is not a channel.
    for (const auto& c : cases) EXPECT_EQ(probe_->isObservedChannel(parse(c.channel)), c.observed) << c.channel;
    // A second system where f is declared but no chart message uses it, so f is not observed
    // there.
    ObserverModel other = aThenB();
    other.globals += "chan f;";
    VESK::TimedAutomataSystem system;
    other.load(system);
    TableServices services = TableServices::of(system);
    Probe probe(system, instanceNamed(system, "C"), services);
    EXPECT_FALSE(probe.isObservedChannel(VESK::loadExpression("f", system, true)));
}

// Lines without a process number compare with 0; the translation refuses a
// line that names no compiled process.
TEST_F(ObserverHelpersTest, MessageGuards) {
    const VESK::templatedef_t& chart = templateNamed(system_, "C");
    // Both ends compare with 0, L3 included, because the guard is taken here before prepare()
    // runs.
    EXPECT_EQ(render(probe_->messageGuard(chart.messages[4])), "src == 0 && dst == 0");
    try {
        // prepare() must throw for Ghost; reaching the next line fails the test.
        probe_->prepare();
        ADD_FAILURE() << "Ghost names no process";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "$No_such_TA_process: Ghost");
    }
}

}  // namespace
