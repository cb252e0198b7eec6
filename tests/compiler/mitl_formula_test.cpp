// Formulas of metric interval temporal logic read from queries and compiled
// through a factory that records what the compiler asked it to build.
#include <gtest/gtest.h>

#include "compiled_model.h"
#include "compiler/mitl_factory.h"
#include "compiler/program_expression.h"
#include "runtime/clock_expr.h"
#include "runtime/concrete_state.h"
#include "runtime/runtime_errors.h"

#include <memory>
#include <sstream>
#include <string>

namespace bytecode_testing {
namespace {

using namespace VESK;

// One node as the factory was asked for it.
class RecordedNode : public TrivialExpression {
public:
    // Both overrides are inert because the tests only read a recorded node's fields and never
    // visit or evaluate the node itself.
    void accept(::ExpressionVisitor&) override {}
    int32_t evaluate(PublicState&) override { return 0; }

    // The operator the factory was asked for: "U", "R", "and", "or", "X", "atom", "exists" or
    // "forall"; shape prints it first.
    std::string kind;
    ExpressionRef left;
    ExpressionRef right;
    // The bounds and the marker stay at -1 unless timed sets them, so only until and release nodes
    // carry real values.
    double lower = -1;
    double upper = -1;
    int32_t marker = -1;
    // Only makeAtom sets these two: the compiled predicate, and the expression it was compiled
    // from.
    ExpressionRef predicate;
    expression_t source;
    // Only quantifier sets these; shape reads the iterator's name only for exists and forall
    // nodes, which always have one.
    Variable* iterator = nullptr;
    int32_t templateIndex = -1;
};

// Throws for an expression built outside RecordingFactory, and for an empty reference, since
// dynamic_cast of a null pointer yields null.
const RecordedNode& node(const ExpressionRef& e) {
    const auto* n = dynamic_cast<const RecordedNode*>(e.get());
    if (n == nullptr) throw std::logic_error("not a recorded node");
    return *n;
}

// The shape of a recorded formula: "U[2,10](atom,atom)", "and(X(atom),atom)".
std::string shape(const ExpressionRef& e) {
    const RecordedNode& n = node(e);
    std::ostringstream out;
    out << n.kind;
    // The default stream formatting prints a double such as 2.0 as "2", which is why a shape reads
    // "U[2,10]".
    if (n.kind == "U" || n.kind == "R") out << '[' << n.lower << ',' << n.upper << ']';
    if (n.kind == "exists" || n.kind == "forall") out << '[' << n.iterator->getName() << ',' << n.templateIndex << ']';
    // An atom has no left operand and prints its kind alone; X and the quantifiers have only a
    // left operand and print one child.
    if (n.left) {
        out << '(' << shape(n.left);
        if (n.right) out << ',' << shape(n.right);
        out << ')';
    }
    return out.str();
}

// Each make method builds a fresh RecordedNode from its arguments, so the tree compileMitl returns
// mirrors the calls the compiler made, in their nesting.
class RecordingFactory : public MitlFactory {
public:
    ExpressionRef makeUntil(const ExpressionRef& l, const ExpressionRef& r, double lo, double up, int32_t m) override {
        return timed("U", l, r, lo, up, m);
    }
    ExpressionRef makeRelease(const ExpressionRef& l, const ExpressionRef& r, double lo, double up,
                              int32_t m) override {
        return timed("R", l, r, lo, up, m);
    }
    ExpressionRef makeConjunction(const ExpressionRef& l, const ExpressionRef& r) override {
        return binary("and", l, r);
    }
    ExpressionRef makeDisjunction(const ExpressionRef& l, const ExpressionRef& r) override {
        return binary("or", l, r);
    }
    // Next is recorded as a binary node with an empty right side, so it prints as "X(sub)".
    ExpressionRef makeNext(const ExpressionRef& sub) override { return binary("X", sub, ExpressionRef()); }
    ExpressionRef makeAtom(const ExpressionRef& predicate, const expression_t& source) override {
        auto* n = new RecordedNode();
        n->kind = "atom";
        n->predicate = predicate;
        n->source = source;
        return ExpressionRef(n);
    }
    ExpressionRef makeExists(Variable* iterator, const ExpressionRef& body, int32_t t) override {
        return quantifier("exists", iterator, body, t);
    }
    ExpressionRef makeForall(Variable* iterator, const ExpressionRef& body, int32_t t) override {
        return quantifier("forall", iterator, body, t);
    }

private:
    static ExpressionRef binary(const char* kind, const ExpressionRef& l, const ExpressionRef& r) {
        auto* n = new RecordedNode();
        n->kind = kind;
        n->left = l;
        n->right = r;
        return ExpressionRef(n);
    }
    static ExpressionRef timed(const char* kind, const ExpressionRef& l, const ExpressionRef& r, double lo, double up,
                               int32_t m) {
        // The node comes back through node() as const, but the object was just created here and is
        // not const, so writing through const_cast is valid.
        ExpressionRef e = binary(kind, l, r);
        auto& n = const_cast<RecordedNode&>(node(e));
        n.lower = lo;
        n.upper = up;
        n.marker = m;
        return e;
    }
    static ExpressionRef quantifier(const char* kind, Variable* iterator, const ExpressionRef& body, int32_t t) {
        // The body is stored as the left child, which gives the shape "exists[name,t](body)".
        ExpressionRef e = binary(kind, body, ExpressionRef());
        auto& n = const_cast<RecordedNode&>(node(e));
        n.iterator = iterator;
        n.templateIndex = t;
        return e;
    }
};

// The first declaration gives a and b as atoms; n starts at 4 for the predicate test; the clock c
// is for the clock atom; H = 10 lets bounds evaluate to H - 7 = 3 and 2 * H = 20.
const std::string kGlobals = "bool a, b; int[0,9] n = 4; clock c; const int H = 10;";

class MitlFormulas : public ::testing::Test {
protected:
    void SetUp() override {
        model.globalsOnly(kGlobals);
        model.compile();
    }
    // The formula of an MITL query (the operand of its property node).
    ExpressionRef compile(const std::string& query) {
        // EXPECT_EQ does not stop the test, so compileMitl still runs on operand 0 even when the
        // node kind is wrong.
        const expression_t property = model.query(query);
        EXPECT_EQ(property.nodeKind(), NK_MITL_PROPERTY) << query;
        return model.compiler->compileMitl(property.operandAt(0), factory);
    }

    CompiledModel model;
    RecordingFactory factory;
};

TEST_F(MitlFormulas, ShapesOfTheOperators) {
    const struct {
        const char* query;
        const char* shape;
    } cases[] = {
        {"Pr (a U[2,10] b)", "U[2,10](atom,atom)"},
        {"Pr (a R[0,3] b)", "R[0,3](atom,atom)"},
        {"Pr (<>[1,5] a)", "U[1,5](atom,atom)"},
        {"Pr ([][2,4] a)", "R[2,4](atom,atom)"},
        {"Pr (X a)", "X(atom)"},
        {"Pr ((X a) && b)", "and(X(atom),atom)"},
        {"Pr ((X a) || (a U[0,1] b))", "or(X(atom),U[0,1](atom,atom))"},
        {"Pr (<>[0,7] (X (a U[1,2] b)))", "U[0,7](atom,X(U[1,2](atom,atom)))"},
    };
    // Eventually is expected as an until and always as a release, with the same bounds; each
    // mismatch reports its query.
    for (const auto& c : cases) EXPECT_EQ(shape(compile(c.query)), c.shape) << c.query;
}

TEST_F(MitlFormulas, UntilCarriesItsBoundsAsDoublesAndMarkerZero) {
    const ExpressionRef formula = compile("Pr (a U[2,10] b)");
    const RecordedNode& until = node(formula);
    EXPECT_EQ(until.lower, 2.0);
    EXPECT_EQ(until.upper, 10.0);
    // A plain until written in a query is expected with marker 0.
    EXPECT_EQ(until.marker, 0);
    EXPECT_EQ(node(until.left).source.render(false), "a");
    EXPECT_EQ(node(until.right).source.render(false), "b");
}

// Eventually and always have the constants true and false as left formulas.
TEST_F(MitlFormulas, EventuallyAndAlwaysHaveConstantLeftAtoms) {
    std::unique_ptr<ConcreteState> state(model.system->makeInitialConcreteState());
    const ExpressionRef eventually = compile("Pr (<>[1,5] a)");
    // The left atom of eventually is true in the initial state, and the left atom of always is
    // false there.
    EXPECT_NE(node(node(eventually).left).predicate->evaluate(*state), 0);
    const ExpressionRef always = compile("Pr ([][2,4] a)");
    EXPECT_EQ(node(node(always).left).predicate->evaluate(*state), 0);
}

TEST_F(MitlFormulas, AtomsAreCompiledPredicates) {
    std::unique_ptr<ConcreteState> state(model.system->makeInitialConcreteState());
    const ExpressionRef next = compile("Pr (X (n == 4))");
    const RecordedNode& data = node(node(next).left);
    // A data predicate compiles to a ProgramExpression: it yields 1 while n holds its initial 4
    // and 0 once n is 5; the ASSERT keeps a failed write from producing a misleading second check.
    EXPECT_NE(dynamic_cast<ProgramExpression*>(data.predicate.get()), nullptr);
    EXPECT_EQ(data.predicate->evaluate(*state), 1);
    ASSERT_TRUE(model.variable("n")->setValue(*state, 5));
    EXPECT_EQ(data.predicate->evaluate(*state), 0);

    const ExpressionRef clockNext = compile("Pr (X (c > 3))");
    const RecordedNode& clock = node(node(clockNext).left);
    // A clock comparison compiles to a ClockExpr that reads the clock by its index: 3.5 > 3 gives
    // 1 and 2.0 gives 0.
    EXPECT_NE(dynamic_cast<ClockExpr*>(clock.predicate.get()), nullptr);
    const int32_t c = static_cast<ClockVariable*>(model.variable("c"))->getIndex();
    state->setClockValue(c, 3.5);
    EXPECT_EQ(clock.predicate->evaluate(*state), 1);
    state->setClockValue(c, 2.0);
    EXPECT_EQ(clock.predicate->evaluate(*state), 0);
}

TEST_F(MitlFormulas, LeftAtomsCodeComesBeforeTheRightAtoms) {
    const ExpressionRef formula = compile("Pr ((X (n == 1)) && (X (n == 2)))");
    const RecordedNode& conj = node(formula);
    // Two levels down: the conjunction's child is the X node, and that node's left child is the
    // atom.
    const auto* left = dynamic_cast<ProgramExpression*>(node(node(conj.left).left).predicate.get());
    const auto* right = dynamic_cast<ProgramExpression*>(node(node(conj.right).left).predicate.get());
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    // The left atom's code starting first shows that the left operand is compiled before the right
    // one.
    EXPECT_LT(left->getStart(), right->getStart());
}

TEST_F(MitlFormulas, BoundsAreEvaluatedAtCompileTime) {
    // Operands 1 and 2 of the parsed until are its bounds; they are swapped for constant
    // expressions while the atoms in operands 0 and 3 are kept.
    const expression_t until = model.query("Pr (a U[1,2] b)").operandAt(0);
    // The bound operands replaced by constant expressions over the model.
    const expression_t rewritten = expression_t::makeWithOperands(
        NK_MITL_UNTIL, {until.operandAt(0), model.expression("H - 7"), model.expression("2 * H"), until.operandAt(3)},
        until.span(), until.typeOf());
    const ExpressionRef formula = model.compiler->compileMitl(rewritten, factory);
    const RecordedNode& n = node(formula);
    EXPECT_EQ(n.lower, 3.0);
    EXPECT_EQ(n.upper, 20.0);
}

TEST_F(MitlFormulas, WhatIsNoFormulaIsAnInternalFault) {
    const expression_t stateFormula = model.expression("a && n > 2");
    const expression_t property = model.query("Pr (X a)");
    // These are a state formula, the whole property node rather than its operand, and an empty
    // expression; each must throw Bug, and returning instead adds a failure.
    for (const expression_t& e : {stateFormula, property, expression_t()}) {
        try {
            model.compiler->compileMitl(e, factory);
            ADD_FAILURE() << "accepted";
        } catch (const Bug& bug) {
            EXPECT_STREQ(bug.what(), "Not an MITL formula");
        }
    }
}

// Quantifiers over the live instances of a dynamic template.
TEST(MitlQuantifiers, EachQuantifierGetsItsOwnIterator) {
    CompiledModel model;
    // The model has a dynamic template Job with a local x = 7, while the system line starts only
    // the static process Main.
    model.document(nta("dynamic Job(int[0,9] id); bool a;",
                       automaton("Job", "int[0,9] id", "int[0,20] x = 7;", location("run") + "<init ref=\"run\"/>") +
                           automaton("Main", "", "", location("m0") + "<init ref=\"m0\"/>"),
                       "system Main;"));
    model.compile();
    RecordingFactory factory;
    const expression_t property = model.query(
        "Pr (<>[0,9] forall (i : Job) (exists (j : Job) ((<>[0,5] (i.x == j.x && a)))))");
    // The count is taken before compiling, so the variables the iterators add can be measured
    // against it.
    const int32_t variables = model.system->getStaticVariableCount();
    const ExpressionRef formula = model.compiler->compileMitl(property.operandAt(0), factory);
    // Both quantifiers show template index 0, which is Job's place among the dynamic templates.
    ASSERT_EQ(shape(formula), "U[0,9](atom,forall[FORALL,0](exists[EXISTS,0](U[0,5](atom,atom))))");
    const RecordedNode& forall = node(node(formula).right);
    const RecordedNode& exists = node(forall.left);
    EXPECT_NE(forall.iterator, exists.iterator);
    for (Variable* v : {forall.iterator, exists.iterator}) {
        // Each iterator is a static variable ranging from -1 to the largest int32 value and
        // starting at -1.
        EXPECT_EQ(v->getMin(), -1);
        EXPECT_EQ(v->getMax(), 2147483647);
        EXPECT_EQ(v->getInitialValue(), -1);
        EXPECT_FALSE(v->isDynamic());
    }
    // The count must grow by at least two, one variable for each quantifier's iterator.
    EXPECT_GE(model.system->getStaticVariableCount(), variables + 2);
    // The body's member accesses were bound to the iterators: both names
    // became member expressions of the template.
    EXPECT_EQ(model.parsed.findDynamicTemplate("Job")->compilerExpressions.size(), 2u);

    // A quantifier over a name that is no dynamic template.
    const binding_t a = model_testing::bindingOf(model.parsed, "a");
    // The hand-built exists has a, which is no dynamic template, as both its iterator and its
    // template operand. Its body comes from the query: operand 3 of the outer until is the forall,
    // whose operand 2 is the exists, whose operand 2 is that exists's body.
    const expression_t wrong = expression_t::makeTernaryNode(
        NK_MITL_DYNAMIC_EXISTS, expression_t::makeIdentifier(a, NO_SPAN), expression_t::makeIdentifier(a, NO_SPAN),
        property.operandAt(0).operandAt(3).operandAt(2).operandAt(2), NO_SPAN, type_t());
    try {
        model.compiler->compileMitl(wrong, factory);
        ADD_FAILURE() << "accepted";
    } catch (const Bug& bug) {
        // The compiler refuses a template name that does not resolve with this Bug message.
        EXPECT_STREQ(bug.what(), "temp should not be NULL at this time");
    }
}

}  // namespace
}  // namespace bytecode_testing
