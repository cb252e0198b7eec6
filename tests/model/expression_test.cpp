/*
 * Exercises the expression handle through a fixture that declares int variables x and y and an int
 * array a in one root scope. The fixture also has helpers that build identifiers, integer literals
 * and int-typed binary nodes. The tests pin down how handles share nodes: a plain copy aliases the
 * same node, so type changes show through both handles. deepCopy and shallowCopy make new nodes,
 * and substitute, renameSymbol and rebindToScope return new trees without touching their input.
 * Other tests cover structural comparison with sameAs, literal normalisation, the bindings an
 * expression reads or writes, depth and error-mark propagation, and releasing very deep trees.
 */
#include <gtest/gtest.h>

#include "model/declarations.h"
#include "model/expression.h"

using namespace VESK;

namespace {

// Members are initialised in declaration order, so scope must come before the bindings declared
// into it, and intT before every binding that uses it.
class ExpressionTest : public ::testing::Test {
protected:
    scope_t scope = scope_t::makeRoot();
    type_t intT = type_t::makePrimitive(NK_INT);
    binding_t x = scope.declare("x", intT, nullptr);
    binding_t y = scope.declare("y", intT, nullptr);
    // The array's second type argument is a default-constructed type_t; the tests use a only as an
    // identifier and as the base of an index.
    binding_t a = scope.declare("a", type_t::makeArray(intT, type_t()), nullptr);

    expression_t id(const binding_t& b) { return expression_t::makeIdentifier(b); }
    expression_t bin(nodekind_t k, const expression_t& l, const expression_t& r) {
        // Every binary node built here carries intT and no source span, whatever the operator.
        // Type-dependent checks therefore rely on the operand types or on a later assignType.
        return expression_t::makeBinaryNode(k, l, r, NO_SPAN, intT);
    }
    expression_t num(int32_t v) { return expression_t::makeInt(v); }
};

}  // namespace

// A default-constructed handle acts as an empty expression: each query returns a neutral answer
// instead of failing, so callers need no null check first. isLiteralTrue is true for it, and
// substitute on it returns null again.
TEST_F(ExpressionTest, NullHandleIsAValidEmptyExpression) {
    expression_t e;
    EXPECT_TRUE(e.isNull());
    EXPECT_EQ(e.operandCount(), 0u);
    EXPECT_TRUE(e.isLiteralTrue());
    EXPECT_FALSE(e.isDynamicKind());
    EXPECT_FALSE(e.containsDynamic());
    EXPECT_FALSE(e.involvesDouble());
    EXPECT_EQ(e.render(), "");
    EXPECT_TRUE(e.substitute(x, num(1)).isNull());
    EXPECT_TRUE(e.sameAs(expression_t()));
    EXPECT_FALSE(e.sameAs(num(1)));
    EXPECT_FALSE(num(1).sameAs(e));
}

// Copying a handle copies only the pointer, so e and alias compare equal with ==, and assignType
// through one is visible through the other.
TEST_F(ExpressionTest, SharedNodesSeeTypeChanges) {
    expression_t e = bin(NK_ADD, id(x), num(1));
    expression_t alias = e;
    EXPECT_EQ(alias, e);
    e.assignType(type_t::makePrimitive(NK_BOOL));
    EXPECT_EQ(alias.typeOf().kindCode(), NK_BOOL);

    // deepCopy builds new nodes down to the leaves. The copy is structurally the same (sameAs) yet
    // a distinct node (!=), its operands are distinct too, and retyping it leaves e's type as it
    // was.
    expression_t copy = e.deepCopy();
    copy.assignType(intT);
    EXPECT_EQ(e.typeOf().kindCode(), NK_BOOL);
    EXPECT_TRUE(copy.sameAs(e));
    EXPECT_NE(copy, e);
    EXPECT_NE(copy.operandAt(0), e.operandAt(0));

    // shallowCopy makes a new top node but reuses the operand nodes. Overwriting an operand slot
    // of the copy through operandAtMutable does not touch e's slot, so e still holds the literal
    // 1.
    expression_t shallow = e.shallowCopy();
    EXPECT_NE(shallow, e);
    EXPECT_EQ(shallow.operandAt(0), e.operandAt(0));
    shallow.operandAtMutable(1) = num(2);
    EXPECT_EQ(e.operandAt(1).intValue(), 1);
}

// sameAs compares kind, value and binding but, as i1 and i2 show, not the assigned type. == on
// handles compares node identity instead.
TEST_F(ExpressionTest, StructuralEquality) {
    EXPECT_TRUE(num(2).sameAs(num(2)));
    EXPECT_FALSE(num(2).sameAs(num(3)));
    EXPECT_FALSE(expression_t::makeDouble(1.5).sameAs(expression_t::makeDouble(2.5)));
    EXPECT_TRUE(expression_t::makeDouble(1.5).sameAs(expression_t::makeDouble(1.5)));
    expression_t i1 = id(x);
    expression_t i2 = id(x);
    i2.assignType(type_t::makePrimitive(NK_BOOL));
    EXPECT_TRUE(i1.sameAs(i2));
    EXPECT_FALSE(id(x).sameAs(id(y)));
    EXPECT_FALSE(bin(NK_ADD, id(x), num(1)).sameAs(bin(NK_SUBTRACT, id(x), num(1))));
    EXPECT_FALSE(bin(NK_ADD, id(x), num(1)).sameAs(bin(NK_ADD, id(x), num(2))));
}

// The copy keeps the double value exactly and refers to the same type handle as the source, so ==
// on typeOf holds.
TEST_F(ExpressionTest, DeepCopyKeepsDoubleAndSharesType) {
    expression_t d = expression_t::makeDouble(0.25);
    expression_t c = d.deepCopy();
    EXPECT_DOUBLE_EQ(c.realValue(), 0.25);
    EXPECT_EQ(c.typeOf(), d.typeOf());
}

// intValue depends on the assigned type. Under bool, any nonzero literal reads as 1 (5 becomes 1)
// and 0 stays 0; under int, the stored value is returned unchanged. isLiteralTrue holds only for
// the literal 1, not for other nonzero numbers or identifiers.
TEST_F(ExpressionTest, IntValueNormalisesNonIntegers) {
    expression_t b = num(5);
    b.assignType(type_t::makePrimitive(NK_BOOL));
    EXPECT_EQ(b.intValue(), 1);
    EXPECT_EQ(num(5).intValue(), 5);
    expression_t zero = num(0);
    zero.assignType(type_t::makePrimitive(NK_BOOL));
    EXPECT_EQ(zero.intValue(), 0);
    EXPECT_TRUE(num(1).isLiteralTrue());
    EXPECT_FALSE(num(2).isLiteralTrue());
    EXPECT_FALSE(id(x).isLiteralTrue());
}

// primarySymbol follows the operand that names the written or called thing: the array base of an
// indexed assignment, the operand of a pre-increment, the first branch of an inline if, and the
// callee of a call. A post-increment yields a null binding, and so does a literal.
TEST_F(ExpressionTest, PrimarySymbol) {
    expression_t element = bin(NK_ARRAY, id(a), num(0));
    EXPECT_EQ(bin(NK_ASSIGN, element, num(1)).primarySymbol(), a);
    EXPECT_TRUE(expression_t::makeUnaryNode(NK_POST_INCREMENT, id(x)).primarySymbol().isNull());
    EXPECT_EQ(expression_t::makeUnaryNode(NK_PRE_INCREMENT, id(x)).primarySymbol(), x);
    expression_t choice = expression_t::makeTernaryNode(NK_INLINE_IF, num(1), id(x), id(y));
    EXPECT_EQ(choice.primarySymbol(), x);
    binding_t f = scope.declare("f", type_t::makeFunction(intT, {}, {}), nullptr);
    EXPECT_EQ(expression_t::makeWithOperands(NK_CALL, {id(f)}).primarySymbol(), f);
    EXPECT_TRUE(num(3).primarySymbol().isNull());
}

// substitute puts the very same replacement node, not a copy, in place of every identifier of x,
// so both operands compare == to three. A leaf other than x comes back as the same node, while the
// input tree keeps its identifiers.
TEST_F(ExpressionTest, SubstituteSharesTheReplacement) {
    expression_t sum = bin(NK_ADD, id(x), id(x));
    expression_t three = num(3);
    expression_t result = sum.substitute(x, three);
    EXPECT_NE(result, sum);
    EXPECT_EQ(result.operandAt(0), three);
    EXPECT_EQ(result.operandAt(1), three);
    EXPECT_EQ(sum.operandAt(0).nodeKind(), NK_IDENTIFIER);
    EXPECT_EQ(three.substitute(x, num(9)), three);
    expression_t other = bin(NK_ADD, id(y), num(1));
    EXPECT_NE(other.substitute(x, three), other);  // nodes with operands are always copied
}

// renameSymbol returns a new tree with the binding swapped; the original still refers to x.
TEST_F(ExpressionTest, RenameAndRebind) {
    expression_t e = bin(NK_ADD, id(x), id(y));
    expression_t renamed = e.renameSymbol(x, y);
    EXPECT_EQ(renamed.operandAt(0).binding(), y);
    EXPECT_EQ(e.operandAt(0).binding(), x);

    // Each identifier is re-resolved by name across the two unrelated root scopes: x is found in
    // first and y in second, so the result refers to x2 and y2.
    scope_t first = scope_t::makeRoot();
    scope_t second = scope_t::makeRoot();
    binding_t x2 = first.declare("x", intT, nullptr);
    binding_t y2 = second.declare("y", intT, nullptr);
    expression_t rebound = e.rebindToScope(first, second);
    EXPECT_EQ(rebound.operandAt(0).binding(), x2);
    EXPECT_EQ(rebound.operandAt(1).binding(), y2);

    // When the name is found in neither scope (here a, with an empty second scope), the node stays
    // an identifier but its binding becomes null instead of an error being raised.
    expression_t lost = id(a).rebindToScope(first, scope_t());
    EXPECT_EQ(lost.nodeKind(), NK_IDENTIFIER);
    EXPECT_TRUE(lost.binding().isNull());
}

// makeSync leaves the type null and records the mode, and an identifier of a null binding has no
// type. A deadlock is typed as a constraint, an exit as void, and a literal's type has NO_SPAN as
// its span.
TEST_F(ExpressionTest, FactoryDefaults) {
    EXPECT_TRUE(expression_t::makeSync(id(x), 1).typeOf().isNull());
    EXPECT_EQ(expression_t::makeSync(id(x), 1).syncMode(), 1);
    EXPECT_TRUE(expression_t::makeIdentifier(binding_t()).typeOf().isNull());
    EXPECT_EQ(expression_t::makeDeadlock().typeOf().kindCode(), NK_CONSTRAINT);
    EXPECT_EQ(expression_t::makeExit().typeOf().kindCode(), NK_VOID);
    EXPECT_EQ(expression_t::makeInt(4).typeOf().span(), NO_SPAN);
    expression_t call = expression_t::makeWithOperands(NK_CALL, {id(x), num(1), num(2)});
    EXPECT_EQ(call.operandCount(), 3u);
    EXPECT_EQ(expression_t::makeMember(id(x), 2).memberIndex(), 2);
}

// involvesDouble is true when an operand is a double literal, and also for sqrt over an int.
// involvesClock follows the declared clock type of c.
TEST_F(ExpressionTest, DoubleClockAndDynamicInvolvement) {
    EXPECT_TRUE(bin(NK_ADD, id(x), expression_t::makeDouble(1.0)).involvesDouble());
    EXPECT_TRUE(expression_t::makeUnaryNode(NK_SQRT, num(4)).involvesDouble());
    EXPECT_FALSE(bin(NK_ADD, id(x), num(1)).involvesDouble());
    binding_t c = scope.declare("c", type_t::makePrimitive(NK_CLOCK), nullptr);
    EXPECT_TRUE(bin(NK_LESS, id(c), num(3)).involvesClock());
    EXPECT_FALSE(bin(NK_LESS, id(x), num(3)).involvesClock());

    // isDynamicKind looks only at the node's own kind and containsDynamic only below it. A spawn
    // over x is dynamic but contains nothing dynamic, while a sum two levels above it contains one
    // without being one.
    expression_t spawn = expression_t::makeWithOperands(NK_SPAWN, {id(x)});
    EXPECT_TRUE(spawn.isDynamicKind());
    EXPECT_FALSE(spawn.containsDynamic());
    expression_t deep = bin(NK_ADD, num(1), bin(NK_ADD, num(2), spawn));
    EXPECT_TRUE(deep.containsDynamic());
    EXPECT_FALSE(deep.isDynamicKind());
}

// gatherWrites adds every binding an assignment target may name, so an inline if on the left adds
// both branches, x and y.
TEST_F(ExpressionTest, GatherWritesAndReads) {
    std::set<binding_t> w;
    expression_t choice = expression_t::makeTernaryNode(NK_INLINE_IF, num(1), id(x), id(y));
    bin(NK_ASSIGN, choice, num(0)).gatherWrites(w);
    EXPECT_EQ(w, (std::set<binding_t>{x, y}));

    w.clear();
    expression_t::makeUnaryNode(NK_POST_INCREMENT, id(x)).gatherWrites(w);
    EXPECT_EQ(w, std::set<binding_t>{x});
    EXPECT_FALSE(bin(NK_ADD, id(x), id(y)).writesAnything());
    EXPECT_FALSE(expression_t().writesAnything());

    // gatherReads covers both sides of an assignment, so the target x counts as read as well as y.
    std::set<binding_t> r;
    bin(NK_ASSIGN, id(x), bin(NK_ADD, id(y), num(1))).gatherReads(r);
    EXPECT_EQ(r, (std::set<binding_t>{x, y}));

    // A random draw adds nothing unless the flag is true; then it adds the null binding to the
    // set.
    r.clear();
    expression_t rnd = bin(NK_ADD, expression_t::makeUnaryNode(NK_RANDOM, num(4)), num(1));
    rnd.gatherReads(r, false);
    EXPECT_TRUE(r.empty());
    rnd.gatherReads(r, true);
    EXPECT_EQ(r.count(binding_t()), 1u);
}

// A call's effects come from the function record attached to f's binding together with its
// arguments. changes adds g, and x, passed to the plain reference parameter p, is written. y goes
// to a constant reference and a to a by-value int, so neither is written. Reads include the
// record's depends (h), the callee f and the arguments.
TEST_F(ExpressionTest, CallsUseTheFunctionRecord) {
    binding_t g = scope.declare("g", intT, nullptr);
    binding_t h = scope.declare("h", intT, nullptr);
    functiondef_t fdef;
    fdef.changes.insert(g);
    fdef.depends.insert(h);
    type_t refInt = type_t::makePrefixed(intT, NK_REF);
    type_t constRef = type_t::makePrefixed(refInt, NK_CONSTANT);
    type_t ftype = type_t::makeFunction(intT, {refInt, constRef, intT}, {"p", "q", "r"});
    binding_t f = scope.declare("f", ftype, &fdef);
    // The back link can only be set after declare, because the binding exists only once declared.
    fdef.binding = f;
    expression_t call = expression_t::makeWithOperands(NK_CALL, {id(f), id(x), id(y), id(a)});

    std::set<binding_t> w;
    call.gatherWrites(w);
    EXPECT_EQ(w, (std::set<binding_t>{g, x}));

    std::set<binding_t> r;
    call.gatherReads(r);
    EXPECT_TRUE(r.count(h));
    EXPECT_TRUE(r.count(f));
    EXPECT_TRUE(r.count(x));
}

// Handles are passed by value everywhere: they must stay one word.
static_assert(sizeof(expression_t) == sizeof(void*));
static_assert(sizeof(type_t) == sizeof(void*));
static_assert(sizeof(binding_t) == sizeof(void*));
static_assert(sizeof(scope_t) == sizeof(void*));

// Depth and the error mark are fixed when a node is made and carried by the
// copies; a copy that replaces a leaf by a deeper tree grows deeper.
TEST_F(ExpressionTest, DepthAndErrorMarkFollowTheOperands) {
    // A null handle has depth 0 and a leaf depth 1. sum has depth 3 because its right operand is a
    // multiply over two leaves.
    EXPECT_EQ(expression_t().depth(), 0u);
    EXPECT_FALSE(expression_t().errorReported());
    expression_t sum = bin(NK_ADD, id(x), bin(NK_MULTIPLY, num(2), id(y)));
    EXPECT_EQ(num(1).depth(), 1u);
    EXPECT_EQ(sum.depth(), 3u);
    EXPECT_FALSE(sum.errorReported());

    // Putting sum in place of the leaf x inside sum gives 1 + max(3, 2) = 4, while both kinds of
    // copy keep the depth of 3.
    expression_t deeper = sum.substitute(x, sum);
    EXPECT_EQ(deeper.depth(), 4u);
    EXPECT_EQ(sum.deepCopy().depth(), 3u);
    EXPECT_EQ(sum.shallowCopy().depth(), 3u);

    // The mark set on faulty reaches every node built above it, here two levels up, and deepCopy
    // keeps it. A tree with no marked operand stays unmarked.
    expression_t faulty = num(0);
    faulty.markErrorReported();
    expression_t over = expression_t::makeUnaryNode(NK_NEGATE, bin(NK_ADD, id(y), faulty));
    EXPECT_TRUE(over.errorReported());
    EXPECT_TRUE(over.deepCopy().errorReported());
    EXPECT_TRUE(faulty.deepCopy().errorReported());
    EXPECT_FALSE(bin(NK_ADD, id(y), id(x)).errorReported());
}

// Releasing a tree far deeper than any stack could recurse through, along
// the left and the right operand, and a tree whose subtree is still held.
TEST_F(ExpressionTest, DeepTreesAreReleasedWithoutRecursion) {
    constexpr uint32_t kDepth = 500000;
    // Both leanings are tried, so the chain hangs once below the left operand slot and once below
    // the right one.
    for (bool leftLeaning : {true, false}) {
        expression_t chain = id(x);
        for (uint32_t i = 1; i < kDepth; ++i) {
            chain = leftLeaning ? bin(NK_ADD, chain, num(1)) : bin(NK_ADD, num(1), chain);
        }
        // The chain starts as a leaf of depth 1 and each of the kDepth - 1 wraps adds one level.
        EXPECT_EQ(chain.depth(), kDepth);
        // Dropping the only handle here releases the whole chain.
        chain = expression_t();
    }
    // The bottom of this chain is the node kept still points at, so the release must stop there.
    // Rendering kept afterwards shows its nodes are intact.
    expression_t kept = bin(NK_ADD, id(x), id(y));
    expression_t chain = kept;
    for (uint32_t i = 0; i < kDepth; ++i) chain = expression_t::makeUnaryNode(NK_POST_DECREMENT, chain);
    chain = expression_t();
    EXPECT_EQ(kept.render(), "x + y");
}
