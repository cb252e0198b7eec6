// Property predicates and bound expressions on a compiled model: which
// run-time node each formula kind becomes, the order in which conjunctions
// are compiled, the unfolding of quantifiers over bounded names, the deadlock
// atom, values and their read sets, progress measures, and the clocks of sup
// and inf queries; evaluated on concrete and symbolic states and compared
// with values worked out by hand.
#include "compiled_model.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "compiler/program_expression.h"
#include "runtime/clock_bound_expr.h"
#include "runtime/clock_expr.h"
#include "runtime/concrete_state.h"
#include "runtime/connectives.h"
#include "runtime/constant.h"
#include "runtime/double_clock_expr.h"
#include "runtime/dynamic_sum_expression.h"
#include "runtime/sum_expr.h"
#include "runtime/symbolic_state.h"

namespace bytecode_testing {
namespace {

using namespace VESK;

// Clock numbers: x 1, y 2, c[0..2] 3..5.
const char* const kGlobals =
    "clock x; clock y; clock c[3]; int[0,5] n = 1; int[0,5] m = 2; int[0,2] i; int[0,9] a[3] = {4, 5, 6};\n"
    "double d = 0.5;\n";

struct Predicates : ::testing::Test {
    CompiledModel model;
    std::unique_ptr<ConcreteState> concrete;
    void SetUp() override {
        model.globalsOnly(kGlobals);
        model.compile();
        concrete.reset(model.system->makeInitialConcreteState());
    }
    ~Predicates() override {
        for (SymbolicState* s : symbolic) s->release();
    }
    ExpressionRef predicate(const std::string& text, const ExpressionRef& deadlock = ExpressionRef()) {
        return model.compiler->compilePredicate(model.expression(text), deadlock);
    }
    ExpressionRef value(const std::string& text, bool isDouble = false) {
        return model.compiler->makeExpression(model.expression(text), isDouble);
    }
    int32_t id(const std::string& name) { return model.variable(name)->getId(); }
    // The initial symbolic state after letting time pass: every clock equal, any value >= 0.
    SymbolicState* delayed() {
        symbolic.push_back(model.system->makeInitialSymbolicState());
        symbolic.back()->delay();
        return symbolic.back();
    }
    std::vector<SymbolicState*> symbolic;
};

// Index of the first clock of each constraint of a ClockExpr, in list order.
std::vector<int32_t> firstClocks(Expression* e, PublicState& state) {
    std::vector<int32_t> clocks;
    auto* clock = dynamic_cast<ClockExpr*>(e);
    EXPECT_NE(clock, nullptr);
    if (clock == nullptr) return clocks;
    for (const Constraint& c : clock->getConstraints()) clocks.push_back(c.getI()->evaluate(state));
    return clocks;
}

TEST_F(Predicates, IntegerFormulasAreOneProgram) {
    ExpressionRef e = predicate("n > 0 && m < 3");
    EXPECT_NE(dynamic_cast<ProgramExpression*>(e.get()), nullptr);
    EXPECT_EQ(e->evaluate(*concrete), 1);
    ASSERT_TRUE(model.variable("m")->setValue(*concrete, 3));
    EXPECT_EQ(e->evaluate(*concrete), 0);
    EXPECT_EQ(e->reads, (VariableSet{id("n"), id("m")}));
}

// A conjunction compiles its right operand first, so the right operand's
// code lies before the left operand's.
TEST_F(Predicates, ConjunctionOfClockAndDataParts) {
    ExpressionRef e = predicate("x < n + 3 && m > 0");
    auto* conjunction = dynamic_cast<AndExpr*>(e.get());
    ASSERT_NE(conjunction, nullptr);
    auto* left = dynamic_cast<ClockExpr*>(conjunction->getLeft());
    auto* right = dynamic_cast<ProgramExpression*>(conjunction->getRight());
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    auto* bound = dynamic_cast<ProgramExpression*>(left->getConstraints().at(0).getBound());
    ASSERT_NE(bound, nullptr);
    EXPECT_LT(right->getStart(), bound->getStart());

    // n = 1, m = 2: the zone becomes x < 4 (so x = 3.9 fits, 4 does not).
    SymbolicState* s = delayed();
    EXPECT_EQ(e->evaluate(*s), 1);
    EXPECT_TRUE(s->satisfies(1, 0, dbm::boundLt(4)));
    EXPECT_FALSE(s->satisfies(0, 1, dbm::boundLe(-4)));
    SymbolicState* t = delayed();
    ASSERT_TRUE(model.variable("m")->setValue(*t, 0));
    EXPECT_EQ(e->evaluate(*t), 0);
}

TEST_F(Predicates, DisjunctionNegationAndEquality) {
    EXPECT_NE(dynamic_cast<OrExpr*>(predicate("x < 2 || y > 5").get()), nullptr);
    // !(x < 2) holds exactly where x >= 2.
    ExpressionRef notLess = predicate("!(x < 2)");
    SymbolicState* s = delayed();
    EXPECT_EQ(notLess->evaluate(*s), 1);
    EXPECT_FALSE(s->satisfies(1, 0, dbm::boundLt(2)));
    EXPECT_TRUE(s->satisfies(1, 0, dbm::boundLe(2)));
    // A disjunction of two clock parts leaves the union: x <= 1 or x >= 3.
    ExpressionRef either = predicate("x <= 1 || x >= 3");
    SymbolicState* u = delayed();
    EXPECT_EQ(either->evaluate(*u), 1);
    EXPECT_TRUE(u->satisfies(1, 0, dbm::boundLe(1)));
    EXPECT_TRUE(u->satisfies(0, 1, dbm::boundLe(-3)));
}

TEST_F(Predicates, QuantifiersOverBoundedNamesUnfold) {
    ExpressionRef all = predicate("forall (k : int[0,2]) c[k] < 3");
    EXPECT_EQ(firstClocks(all.get(), *concrete), (std::vector<int32_t>{3, 4, 5}));
    ExpressionRef none = predicate("forall (k : int[3,2]) c[k] < 3");
    EXPECT_TRUE(none->isConstant());
    EXPECT_EQ(none->evaluate(*concrete), 1);
    ExpressionRef noneExists = predicate("exists (k : int[3,2]) c[k] < 3");
    EXPECT_TRUE(noneExists->isConstant());
    EXPECT_EQ(noneExists->evaluate(*concrete), 0);

    // exists: an OrExpr chain, the lowest value innermost on the left.
    ExpressionRef some = predicate("exists (k : int[0,2]) c[k] > k");
    auto* outer = dynamic_cast<OrExpr*>(some.get());
    ASSERT_NE(outer, nullptr);
    auto* inner = dynamic_cast<OrExpr*>(outer->getLeft());
    ASSERT_NE(inner, nullptr);
    // c[k] > k is 0 - c[k] < -k: the clock stands second.
    EXPECT_EQ(dynamic_cast<ClockExpr*>(inner->getLeft())->getConstraints()[0].getJ()->evaluate(*concrete), 3);
    EXPECT_EQ(dynamic_cast<ClockExpr*>(inner->getRight())->getConstraints()[0].getJ()->evaluate(*concrete), 4);
    EXPECT_EQ(dynamic_cast<ClockExpr*>(outer->getRight())->getConstraints()[0].getJ()->evaluate(*concrete), 5);
    // Over integers a quantifier is bytecode, not an unfolded tree.
    ExpressionRef data = predicate("forall (k : int[0,2]) a[k] > 3");
    EXPECT_NE(dynamic_cast<ProgramExpression*>(data.get()), nullptr);
    EXPECT_EQ(data->evaluate(*concrete), 1);
}

// The expression reader knows no deadlock atom (only queries do), so the
// formulas with one are built here.
// A clock compared with a real number makes an integer-like formula; its
// comparisons become clock constraints all the same, with the connectives
// and negations over them, so that they can be solved for a delay. Data
// parts, and comparisons inside quantifiers, stay compiled code.
TEST_F(Predicates, ComparisonsWithRealNumbersBecomeConstraints) {
    const ExpressionRef both = predicate("x + 1 > 4.5 && n > 0");
    auto* conjunction = dynamic_cast<AndExpr*>(both.get());
    ASSERT_NE(conjunction, nullptr);
    EXPECT_NE(dynamic_cast<DoubleClockExpr*>(conjunction->getLeft()), nullptr);
    EXPECT_NE(dynamic_cast<ProgramExpression*>(conjunction->getRight()), nullptr);
    EXPECT_NE(dynamic_cast<OrExpr*>(predicate("!(x > d) || m < 3").get()), nullptr);
    EXPECT_NE(dynamic_cast<DoubleClockExpr*>(predicate("x - y >= d").get()), nullptr);
    EXPECT_NE(dynamic_cast<ProgramExpression*>(predicate("forall (k : int[0,2]) c[k] > 0.5").get()), nullptr);
    EXPECT_NE(dynamic_cast<ProgramExpression*>(predicate("x * 2.0 > 3 && n > 0").get()), nullptr);

    // n = 1, m = 2, d = 0.5; the truth on clock values as the comparison reads.
    const struct {
        const char* text;
        double x, y;
        bool holds;
    } cases[] = {
        {"x + 1 > 4.5 && n > 0", 3.5, 0, false},   {"x + 1 > 4.5 && n > 0", 3.75, 0, true},
        {"!(x > d) || m > 3", 0.5, 0, true},       {"!(x > d) || m > 3", 0.75, 0, false},
        {"4.5 < 1 + x - y", 5.0, 1.5, false},      {"4.5 < 1 + x - y", 5.0, 1.25, true},
        {"x - 0 >= 3.5 && y < 1.0", 3.5, 0, true}, {"x - 0 >= 3.5 && y < 1.0", 3.5, 1.0, false},
    };
    for (const auto& c : cases) {
        concrete->getClockValues().values[1] = c.x;
        concrete->getClockValues().values[2] = c.y;
        EXPECT_EQ(predicate(c.text)->evaluate(*concrete), c.holds ? 1 : 0) << c.text << " at " << c.x << ", " << c.y;
    }
}

TEST_F(Predicates, DeadlockAtomIsTheCallersExpression) {
    ExpressionRef marker(new Constant(7));
    const expression_t atom = expression_t::makeDeadlock({4, 12});
    EXPECT_EQ(model.compiler->compilePredicate(atom, marker).get(), marker.get());
    EXPECT_FALSE(model.compiler->compilePredicate(atom, ExpressionRef()));
    const expression_t mixed = expression_t::makeBinaryNode(NK_OR, atom, model.expression("x > 2"), {4, 30},
                                                            type_t::makePrimitive(NK_CONSTRAINT, NO_SPAN));
    ExpressionRef both = model.compiler->compilePredicate(mixed, marker);
    auto* disjunction = dynamic_cast<OrExpr*>(both.get());
    ASSERT_NE(disjunction, nullptr);
    EXPECT_EQ(disjunction->getLeft(), marker.get());
    // Without a deadlock expression the atom cannot be combined.
    try {
        model.compiler->compilePredicate(mixed, ExpressionRef());
        ADD_FAILURE() << "combined a missing deadlock expression";
    } catch (const CompileError& error) {
        EXPECT_EQ(error.getPosition(), std::make_pair(4, 30));
    }
}

// A formula kind without a run-time node (here a path formula nested in a
// state formula, as a query may hold) is a compile error at the formula, not
// an internal fault.
TEST_F(Predicates, UntranslatableFormulaIsACompileError) {
    const expression_t e = expression_t::makeUnaryNode(NK_EXISTS_EVENTUALLY, model.expression("x < 3"), {2, 9},
                                                       type_t::makePrimitive(NK_CONSTRAINT, NO_SPAN));
    try {
        model.compiler->compilePredicate(e, ExpressionRef());
        ADD_FAILURE() << "compiled a nested path formula";
    } catch (const CompileError& error) {
        EXPECT_STREQ(error.what(), "Operation 56 not supported.");
        EXPECT_EQ(error.getPosition(), std::make_pair(2, 9));
    }
}

TEST_F(Predicates, ValuesReduceToVariablesConstantsOrPrograms) {
    ExpressionRef single = value("n");
    EXPECT_EQ(single.get(), model.variable("n"));
    ExpressionRef seven = value("7");
    EXPECT_TRUE(seven->isConstant());
    EXPECT_EQ(seven->evaluate(*concrete), 7);
    EXPECT_EQ(value("7").get(), seven.get()) << "constants are shared";
    // An array access reads its index and every cell the index may reach.
    ExpressionRef element = value("a[i] + n");
    EXPECT_EQ(element->reads, (VariableSet{id("a[0]"), id("a[1]"), id("a[2]"), id("i"), id("n")}));
    EXPECT_EQ(element->evaluate(*concrete), 5);
    ASSERT_TRUE(model.variable("i")->setValue(*concrete, 2));
    EXPECT_EQ(element->evaluate(*concrete), 7);
    // A double value is left in doubleRet; integers are converted.
    ExpressionRef twice = value("d * 2 + n", true);
    concrete->doubleRet = 0.0;
    twice->evaluate(*concrete);
    EXPECT_DOUBLE_EQ(concrete->doubleRet, 2.0);
    ExpressionRef whole = value("n + 1", true);
    concrete->doubleRet = 0.0;
    whole->evaluate(*concrete);
    EXPECT_DOUBLE_EQ(concrete->doubleRet, 2.0);
}

TEST_F(Predicates, ClocksOfSupAndInfQueries) {
    ExpressionRef sup = model.compiler->compileClockSup(model.expression("x"));
    auto* one = dynamic_cast<ClockSupExpr*>(sup.get());
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->getClocks(), (ClockSet{1}));
    const char* text = "c[i]";
    ExpressionRef inf = model.compiler->compileClockInf(model.expression(text));
    auto* element = dynamic_cast<ClockInfExpr*>(inf.get());
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->getClocks(), (ClockSet{3, 4, 5}));
    // Symbolic: x <= 4 bounds the supremum of x by <= 4.
    SymbolicState* s = delayed();
    ASSERT_EQ(predicate("x <= 4")->evaluate(*s), 1);
    EXPECT_EQ(sup->evaluate(*s), dbm::boundLe(4));
}

}  // namespace

// Progress measures are compiled with the model, guards optional, and each
// expression is one line of the compile-only dump.
TEST(ProgressMeasures, PairsInDeclarationOrder) {
    CompiledModel m;
    model_testing::loadModel(m.parsed, "int[0,5] n = 2; int[0,5] k = 1;", {{"Main", "", ""}},
                             "system Main; progress { n > 0 : n + k; k; }");
    m.parsed.withdrawProcess(model_testing::bindingOf(m.parsed, "Main"));
    m.switches.compileOnly = true;
    System& system = m.compile();
    ASSERT_EQ(system.progressMeasures.size(), 2u);
    ASSERT_TRUE(system.progressMeasures[0].guard);
    EXPECT_FALSE(system.progressMeasures[1].guard);
    std::unique_ptr<ConcreteState> state(system.makeInitialConcreteState());
    EXPECT_EQ(system.progressMeasures[0].guard->evaluate(*state), 1);
    EXPECT_EQ(system.progressMeasures[0].measure->evaluate(*state), 3);
    EXPECT_EQ(system.progressMeasures[1].measure.get(), m.variable("k"));
    const std::string dump = m.dump.str();
    const std::string n = std::to_string(m.variable("n")->getId());
    const std::string k = std::to_string(m.variable("k")->getId());
    EXPECT_NE(dump.find(":" + n + "::n > 0\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find(":" + n + "," + k + "::n + k\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find(":" + k + "::k\n"), std::string::npos) << dump;
}

}  // namespace bytecode_testing

namespace bytecode_testing {
namespace {

// foreach and sum over the live instances of a dynamic template at the top of
// a value: their own run-time nodes over a body compiled on its own, with a
// fresh iterator variable each.
TEST(DynamicIterations, ForeachAndSumOverInstances) {
    CompiledModel m;
    model_testing::loadModel(m.parsed, "dynamic D(int k);", {{"D", "int k", "int v;"}, {"Main", "", ""}},
                             "system Main;");
    m.parsed.withdrawProcess(model_testing::bindingOf(m.parsed, "Main"));
    System& s = m.compile();
    ExpressionRef sum = m.compiler->makeExpression(m.expression("sum (p : D) (p.v > 0)"), false);
    auto* dynamicSum = dynamic_cast<DynamicSumExpression*>(sum.get());
    ASSERT_NE(dynamicSum, nullptr);
    EXPECT_TRUE(sum->dynamic);
    EXPECT_EQ(dynamicSum->getDynamicTemplate(), 0);
    ASSERT_NE(s.findVariable("SUM"), nullptr);
    std::unique_ptr<ConcreteState> state(s.makeInitialConcreteState());
    EXPECT_EQ(sum->evaluate(*state), 0) << "no live instance";

    // Only the query grammar reads foreach: the node is made from a dynamic sum's operands.
    const expression_t over = m.expression("sum (p : D) (p.v)");
    const expression_t text = expression_t::makeWithOperands(
        NK_FOREACH, {over.operandAt(0), over.operandAt(1), over.operandAt(2)}, over.span(), over.typeOf());
    ExpressionRef first = m.compiler->makeExpression(text, false);
    ExpressionRef second = m.compiler->makeExpression(text, false);
    ASSERT_TRUE(first->isForeach());
    EXPECT_EQ(first->getName(), "p.v");
    EXPECT_EQ(first->getRange(), 0);
    EXPECT_NE(first->getVariable(), second->getVariable()) << "each foreach has its own iterator";
    EXPECT_EQ(first->getVariable()->getName(), "FOREACH");
    state.reset(s.makeInitialConcreteState());
    EXPECT_EQ(first->getVariable()->getValue(*state), -1);
    EXPECT_THROW(first->evaluate(*state), Bug);

    // A deadlock atom in the body has no expression to stand for.
    const expression_t deadlocked = expression_t::makeWithOperands(
        NK_DYNAMIC_SUM, {over.operandAt(0), over.operandAt(1), expression_t::makeDeadlock({3, 11})}, over.span(),
        over.typeOf());
    try {
        m.compiler->makeExpression(deadlocked, false);
        ADD_FAILURE() << "summed a deadlock atom";
    } catch (const CompileError& error) {
        EXPECT_EQ(error.getPosition(), std::make_pair(3, 11));
    }
}

}  // namespace
}  // namespace bytecode_testing
