// Expression builder: operators, calls, member access and quantifiers over
// a type, driven with the call sequences of the readers.
#include "reader/expression_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VESK {
namespace {

class OperatorTest : public ::testing::Test {
protected:
    // Every fragment built after this constructor carries the span marked here, which is why the
    // tests expect {30, 40} on built nodes.
    OperatorTest() {
        builder.recordPosition(1, 0, 1, "/nta/declaration");
        builder.markPosition(30, 40);
    }

    // Returns the builder's own fragment stack by reference, so the tests can count fragments
    // after each call and pop them directly.
    std::vector<expression_t>& stack() { return builder.fragmentStack(); }
    // The reference points into the vector and is invalidated by any later push that reallocates
    // it. The tests copy into a const expression_t whenever they compare against a fragment after
    // more builder calls.
    const expression_t& top() { return stack().back(); }

    // Declares the name in the global declarations with no initialiser and returns its binding.
    // exprId resolves names through the system, so a test must declare a name before pushing it.
    binding_t global(const std::string& name, const type_t& type) {
        return system.declareVariable(system.globalDeclarations(), type, name, expression_t()).binding;
    }

    // Pushes a plain comparison x < 1 over a fresh clock x.
    void pushComparison() {
        builder.exprId("x");
        builder.exprNar(1);
        // Takes the two top fragments, x then 1, and leaves one comparison, so each call of
        // pushComparison adds exactly one fragment.
        builder.exprBinary(NK_LESS);
    }

    // Keeps only the message text, in report order, so tests can compare the exact sequence and
    // count of diagnostics.
    std::vector<std::string> errors() {
        std::vector<std::string> messages;
        for (const diagnostic_t& d : system.errorList()) messages.push_back(d.message);
        return messages;
    }

    TimedAutomataSystem system;
    // Declared after system, so member order builds the builder only once the system it is bound
    // to exists.
    ExpressionBuilder builder{system};
};

// ---------------------------------------------------------------------------
// One-operand operators

TEST_F(OperatorTest, UnaryPlusLeavesTheTopAndUnaryMinusNegates) {
    builder.exprNar(5);
    const expression_t five = top();
    // Unary plus adds no node: the top stays equal to the fragment for 5 that was copied before
    // the call.
    builder.exprUnary(NK_ADD);
    ASSERT_EQ(stack().size(), 1u);
    EXPECT_EQ(top(), five);

    // Minus is passed as NK_SUBTRACT but is built as an NK_NEGATE node whose single operand is the
    // old top.
    builder.exprUnary(NK_SUBTRACT);
    ASSERT_EQ(stack().size(), 1u);
    EXPECT_EQ(top().nodeKind(), NK_NEGATE);
    EXPECT_EQ(top().operandAt(0), five);

    builder.exprUnary(NK_NOT);
    EXPECT_EQ(top().nodeKind(), NK_NOT);
}

TEST_F(OperatorTest, IncrementsAndDecrementsWrapTheTop) {
    // Pairs each builder method, through a member pointer, with the node kind it should build, so
    // one loop drives all four forms.
    struct Case {
        void (ExpressionBuilder::*op)();
        nodekind_t kind;
    };
    const Case cases[] = {{&ExpressionBuilder::exprPostIncrement, NK_POST_INCREMENT},
                          {&ExpressionBuilder::exprPreIncrement, NK_PRE_INCREMENT},
                          {&ExpressionBuilder::exprPostDecrement, NK_POST_DECREMENT},
                          {&ExpressionBuilder::exprPreDecrement, NK_PRE_DECREMENT}};
    // i must resolve to an int variable; the loop pushes it fresh for every case.
    global("i", type_t::makePrimitive(NK_INT));
    for (const Case& c : cases) {
        builder.exprId("i");
        (builder.*c.op)();
        ASSERT_EQ(stack().size(), 1u);
        EXPECT_EQ(top().nodeKind(), c.kind);
        EXPECT_EQ(top().operandAt(0).nodeKind(), NK_IDENTIFIER);
        // The wrapper takes the span marked in the fixture constructor, not a span of its own.
        EXPECT_EQ(top().span(), (textspan_t{30, 40}));
        // Pops the result so each case starts from an empty stack and the size check of 1 holds
        // again.
        builder.dropFragments(1);
    }
}

TEST_F(OperatorTest, BuiltinFunctions) {
    builder.exprDouble(1.0);
    builder.exprBuiltinFunction1(NK_COS);
    EXPECT_EQ(top().nodeKind(), NK_COS);
    // The fragment pushed first becomes the left operand: pow(cos(1.0), 2) has cos at operand 0
    // and 2 at operand 1.
    builder.exprNar(2);
    builder.exprBuiltinFunction2(NK_POW);
    ASSERT_EQ(stack().size(), 1u);
    EXPECT_EQ(top().nodeKind(), NK_POW);
    EXPECT_EQ(top().operandAt(0).nodeKind(), NK_COS);
    EXPECT_EQ(top().operandAt(1).intValue(), 2);
}

// ---------------------------------------------------------------------------
// Two-operand operators and temporal-logic joins

struct BinaryCase {
    nodekind_t kind;
    // Whether this operand is wrapped in a next node before the join; leftMitl applies to the
    // fragment pushed first.
    bool leftMitl;
    bool rightMitl;
    // The node kind exprBinary should build from kind given these two operands.
    nodekind_t expected;
};

class BinaryTest : public OperatorTest, public ::testing::WithParamInterface<BinaryCase> {};

TEST_P(BinaryTest, JoinsOperandsAndWrapsPlainOnesBesideTemporalLogic) {
    const BinaryCase& c = GetParam();
    global("x", type_t::makePrimitive(NK_CLOCK));
    // The left operand is pushed first, then the right; each push is one comparison, optionally
    // wrapped in next.
    for (bool mitl : {c.leftMitl, c.rightMitl}) {
        pushComparison();
        if (mitl) builder.exprMitlNext();
    }
    builder.exprBinary(c.kind);
    ASSERT_EQ(stack().size(), 1u);
    EXPECT_EQ(top().nodeKind(), c.expected);
    EXPECT_EQ(top().operandCount(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        const bool mitl = i == 0 ? c.leftMitl : c.rightMitl;
        const expression_t& operand = top().operandAt(i);
        // There are three outcomes. A temporal operand stays a next node. A plain operand beside a
        // temporal one is wrapped in an atom with no span. When both operands are plain, neither
        // is wrapped.
        if (mitl) {
            EXPECT_EQ(operand.nodeKind(), NK_MITL_NEXT) << i;
        } else if (c.leftMitl || c.rightMitl) {
            EXPECT_EQ(operand.nodeKind(), NK_MITL_ATOM) << i;
            EXPECT_EQ(operand.span(), NO_SPAN) << i;
            EXPECT_EQ(operand.operandAt(0).nodeKind(), NK_LESS) << i;
        } else {
            EXPECT_EQ(operand.nodeKind(), NK_LESS) << i;
        }
    }
}

// When both sides are plain the kind is kept. With any temporal side, NK_AND becomes NK_MITL_AND,
// and every other kind in these rows, NK_OR, NK_LESS and even NK_ADD, becomes NK_MITL_OR.
INSTANTIATE_TEST_SUITE_P(
    Binary, BinaryTest,
    ::testing::Values(BinaryCase{NK_AND, false, false, NK_AND}, BinaryCase{NK_ADD, false, false, NK_ADD},
                      BinaryCase{NK_AND, true, false, NK_MITL_AND}, BinaryCase{NK_AND, false, true, NK_MITL_AND},
                      BinaryCase{NK_OR, true, false, NK_MITL_OR}, BinaryCase{NK_LESS, false, true, NK_MITL_OR},
                      BinaryCase{NK_AND, true, true, NK_MITL_AND}, BinaryCase{NK_ADD, true, true, NK_MITL_OR}));

TEST_F(OperatorTest, AssignmentCommaAndInlineIfTakeTheirTypes) {
    const type_t intType = type_t::makePrimitive(NK_INT);
    const type_t clockType = type_t::makePrimitive(NK_CLOCK);
    global("i", intType);
    global("c", clockType);

    builder.exprId("i");
    builder.exprNar(3);
    // Compound assignment takes the int type of its left operand i.
    builder.exprAssignment(NK_ADD_ASSIGN);
    EXPECT_EQ(top().nodeKind(), NK_ADD_ASSIGN);
    EXPECT_EQ(top().typeOf(), intType);

    builder.exprId("c");
    // The comma joins i += 3 with c and takes the clock type of its right operand.
    builder.exprComma();
    EXPECT_EQ(top().nodeKind(), NK_COMMA);
    EXPECT_EQ(top().typeOf(), clockType);

    builder.exprId("c");
    builder.exprId("i");
    // Pops three fragments, the comma as condition, then c, then i. The result takes the clock
    // type of the first branch, not the int type of i.
    builder.exprInlineIf();
    ASSERT_EQ(stack().size(), 1u);
    EXPECT_EQ(top().nodeKind(), NK_INLINE_IF);
    EXPECT_EQ(top().operandAt(0).nodeKind(), NK_COMMA);
    EXPECT_EQ(top().typeOf(), clockType);
}

TEST_F(OperatorTest, TernaryTakesThreeOperandsOrAConstantOne) {
    builder.exprNar(7);
    builder.exprNar(8);
    builder.exprNar(9);
    // With the flag false, three fragments are taken and kept in push order: 7, 8, 9.
    builder.exprTernary(NK_CONTROL_TIME_TWO, false);
    ASSERT_EQ(stack().size(), 1u);
    EXPECT_EQ(top().operandAt(0).intValue(), 7);
    EXPECT_EQ(top().operandAt(2).intValue(), 9);

    builder.exprNar(5);
    // With the flag true, only two fragments are taken. The earlier ternary node becomes operand
    // 1, 5 becomes operand 2, and a constant 1 fills operand 0, so the stack goes from 2 to 1.
    builder.exprTernary(NK_CONTROL_TIME_TWO, true);
    ASSERT_EQ(stack().size(), 1u);
    EXPECT_EQ(top().operandAt(0).intValue(), 1);
    EXPECT_EQ(top().operandAt(1).nodeKind(), NK_CONTROL_TIME_TWO);
    EXPECT_EQ(top().operandAt(2).intValue(), 5);
}

TEST_F(OperatorTest, NaryKeepsTheOperandsOldestFirst) {
    builder.exprNar(1);
    builder.exprNar(2);
    builder.exprNar(3);
    builder.exprNar(4);
    // Takes only the top three of four fragments. Operands are 2, 3, 4 in push order, and 1 stays
    // below, leaving two fragments.
    builder.exprNary(NK_LIST, 3);
    ASSERT_EQ(stack().size(), 2u);
    EXPECT_EQ(top().nodeKind(), NK_LIST);
    ASSERT_EQ(top().operandCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(top().operandAt(i).intValue(), static_cast<int32_t>(i + 2));
}

TEST_F(OperatorTest, IndexingGivesTheElementTypeOfAnArray) {
    const type_t element = type_t::makePrimitive(NK_CLOCK);
    const type_t index = type_t::makeRange(type_t::makePrimitive(NK_INT), expression_t::makeInt(0),
                                           expression_t::makeInt(3));
    // The array of clocks is indexed by int[0,3] and wrapped in a const layer.
    global("a", type_t::makePrefixed(type_t::makeArray(element, index), NK_CONSTANT));
    global("i", type_t::makePrimitive(NK_INT));

    builder.exprId("a");
    builder.exprNar(1);
    // The element type keeps the array's const layer, so the kind code is NK_CONSTANT with the
    // clock inside.
    builder.exprArray();
    ASSERT_EQ(stack().size(), 1u);
    EXPECT_EQ(top().nodeKind(), NK_ARRAY);
    EXPECT_EQ(top().typeOf().kindCode(), NK_CONSTANT);
    EXPECT_TRUE(top().typeOf().hasKind(NK_CLOCK));

    builder.exprId("i");
    // Indexing the non-array int i gives an unknown type instead of an element type.
    builder.exprNar(0);
    builder.exprArray();
    EXPECT_TRUE(top().typeOf().isUnknown());
}

// ---------------------------------------------------------------------------
// Calls

TEST_F(OperatorTest, CallOfAFunctionChecksTheArgumentCount) {
    const type_t result = type_t::makePrimitive(NK_BOOL);
    const type_t param = type_t::makePrimitive(NK_INT);
    global("f", type_t::makeFunction(result, {param, param}, {"a", "b"}));

    builder.exprId("f");
    builder.exprCallBegin();
    builder.exprNar(1);
    // One argument for two parameters is still built into a call. It has the callee plus one
    // argument as operands, takes the function's result type, and reports one error.
    builder.exprCallEnd(1);
    ASSERT_EQ(stack().size(), 1u);
    EXPECT_EQ(top().nodeKind(), NK_CALL);
    EXPECT_EQ(top().operandCount(), 2u);
    EXPECT_EQ(top().typeOf(), result);
    EXPECT_EQ(errors(), std::vector<std::string>{"$Wrong_number_of_arguments"});

    // This second call skips exprCallBegin. With the right count it gives three operands and adds
    // no error, so the error list stays at one.
    builder.exprId("f");
    builder.exprNar(1);
    builder.exprNar(2);
    builder.exprCallEnd(2);
    EXPECT_EQ(top().operandCount(), 3u);
    EXPECT_EQ(system.errorList().size(), 1u);
}

TEST_F(OperatorTest, CallOfSomethingElseIsReportedAndGivesZero) {
    global("i", type_t::makePrimitive(NK_INT));
    builder.exprId("i");
    builder.exprNar(1);
    // Calling the int i takes both i and its argument off the stack and leaves a constant 0 in
    // their place.
    builder.exprCallEnd(1);
    ASSERT_EQ(stack().size(), 1u);
    EXPECT_EQ(top().nodeKind(), NK_CONSTANT);
    EXPECT_EQ(top().intValue(), 0);
    EXPECT_EQ(errors(), std::vector<std::string>{"$Function_expected"});
}

// ---------------------------------------------------------------------------
// Calls of process sets and member access on processes

class ProcessTest : public OperatorTest {
protected:
    static type_t range(const expression_t& upper) {
        return type_t::makeRange(type_t::makePrimitive(NK_INT), expression_t::makeInt(0), upper);
    }

    // Template T(int[0,3] a, int[0,5] b) put on the system line with both
    // parameters unbound: T names a set of processes.
    void processSet() {
        scope_t params = scope_t::makeRoot();
        // The bindings are kept in the fixture so the tests can compare index types against the
        // declared parameter types.
        a = params.declare("a", range(expression_t::makeInt(3)), nullptr);
        b = params.declare("b", range(expression_t::makeInt(5)), nullptr);
        templatedef_t& templ = system.declareTemplate("T", params, true, "", "");
        system.enlistProcess(templ);
    }

    // The readers' sequence for the call T(1, ..., count).
    void callT(int32_t count) {
        builder.exprId("T");
        builder.exprCallBegin();
        for (int32_t i = 1; i <= count; ++i) builder.exprNar(i);
        builder.exprCallEnd(static_cast<uint32_t>(count));
    }

    // Set only by processSet; tests that never call it leave them default.
    binding_t a, b;
};

TEST_F(ProcessTest, CallOfAProcessSetIndexesItByTheUnboundParameters) {
    processSet();
    callT(2);
    ASSERT_EQ(stack().size(), 1u);
    // T(1, 2) becomes nested indexing (T[1])[2]: the first argument indexes the layer for a, the
    // second the layer for b.
    const expression_t outer = top();
    ASSERT_EQ(outer.nodeKind(), NK_ARRAY);
    EXPECT_EQ(outer.typeOf().kindCode(), NK_PROCESS);
    EXPECT_EQ(outer.operandAt(1).intValue(), 2);

    const expression_t inner = outer.operandAt(0);
    ASSERT_EQ(inner.nodeKind(), NK_ARRAY);
    EXPECT_EQ(inner.operandAt(1).intValue(), 1);
    ASSERT_EQ(inner.typeOf().kindCode(), NK_ARRAY);
    // In these array types child(1) is the index type and child(0) the element type: T[1] is still
    // an array over b's range of processes.
    EXPECT_EQ(inner.typeOf().child(1), b.declaredType());
    EXPECT_EQ(inner.typeOf().child(0).kindCode(), NK_PROCESS);

    const expression_t callee = inner.operandAt(0);
    EXPECT_EQ(callee.nodeKind(), NK_IDENTIFIER);
    ASSERT_EQ(callee.typeOf().kindCode(), NK_ARRAY);
    EXPECT_EQ(callee.typeOf().child(1), a.declaredType());
    EXPECT_TRUE(system.errorList().empty());
}

TEST_F(ProcessTest, TooManyArgumentsDoNotIndexPastTheArrayLayers) {
    processSet();
    // Three arguments for two unbound parameters report the count error. The extra index lands on
    // a process, so its type is unknown, while the fragment under it already has the process type.
    callT(3);
    EXPECT_EQ(errors(), std::vector<std::string>{"$Wrong_number_of_arguments"});
    ASSERT_EQ(stack().size(), 1u);
    EXPECT_EQ(top().nodeKind(), NK_ARRAY);
    EXPECT_TRUE(top().typeOf().isUnknown());
    EXPECT_EQ(top().operandAt(0).typeOf().kindCode(), NK_PROCESS);
}

TEST_F(ProcessTest, TooFewArgumentsLeaveAnArrayOfProcesses) {
    processSet();
    // With one argument, only a's layer is removed; the result is still an array indexed by b's
    // range.
    callT(1);
    EXPECT_EQ(errors(), std::vector<std::string>{"$Wrong_number_of_arguments"});
    ASSERT_EQ(stack().size(), 1u);
    EXPECT_EQ(top().typeOf().kindCode(), NK_ARRAY);
    EXPECT_EQ(top().typeOf().child(1), b.declaredType());
}

TEST_F(ProcessTest, MemberOfAProcessIsRelabelledAndInstantiated) {
    // process P = T(5) of template T(const int n) { int[0,n] x (in T's
    // scalar-set label); location L; }
    scope_t params = scope_t::makeRoot();
    // n is a const int parameter, so its value can be fixed by the instantiation argument 5.
    const binding_t n = params.declare("n", type_t::makePrefixed(type_t::makePrimitive(NK_INT), NK_CONSTANT), nullptr);
    templatedef_t& templ = system.declareTemplate("T", params, true, "", "");
    // x is typed int[0,n] inside a label, so both the label and the upper bound depend on the
    // template.
    system.declareVariable(templ.declarations, type_t::makeLabelled(range(expression_t::makeIdentifier(n)), "T::"), "x",
                           expression_t());
    templ.declareLocation("L", expression_t(), expression_t());
    instancedef_t& inst = system.recordInstantiation("P", templ, scope_t::makeRoot(), {expression_t::makeInt(5)});
    system.enlistProcess(inst);

    builder.exprId("P");
    EXPECT_EQ(top().typeOf().kindCode(), NK_PROCESS);
    // Access through the instance P replaces the label with P's and the bound n with the constant
    // 5 given to P.
    builder.exprDot("x");
    ASSERT_EQ(top().nodeKind(), NK_MEMBER);
    const type_t x = top().typeOf();
    ASSERT_EQ(x.kindCode(), NK_LABEL);
    EXPECT_EQ(x.childLabel(0), "P::");
    const auto [lower, upper] = x.bounds();
    EXPECT_EQ(upper.nodeKind(), NK_CONSTANT);
    EXPECT_EQ(upper.intValue(), 5);

    builder.exprId("P");
    // A location reached through the process has bool type.
    builder.exprDot("L");
    EXPECT_EQ(top().nodeKind(), NK_MEMBER);
    EXPECT_EQ(top().typeOf().kindCode(), NK_BOOL);

    builder.exprId("P");
    // An unknown member leaves the fragment as the plain identifier P and reports the missing
    // name.
    builder.exprDot("nothing");
    EXPECT_EQ(top().nodeKind(), NK_IDENTIFIER);
    EXPECT_EQ(errors(), std::vector<std::string>{"P $has_no_member_named nothing"});
}

// ---------------------------------------------------------------------------
// Member access on records

TEST_F(OperatorTest, MemberOfARecord) {
    const type_t clock = type_t::makePrimitive(NK_CLOCK);
    const type_t record = type_t::makeRecord({type_t::makePrimitive(NK_INT), clock}, {"a", "b"});
    // The record sits inside a label and a const layer; member access must see through both.
    global("s", type_t::makePrefixed(type_t::makeLabelled(record, "S"), NK_CONSTANT));

    builder.exprId("s");
    // b is the second field, so the member index is 1. The result keeps the const layer around the
    // clock field type and reports nothing.
    builder.exprDot("b");
    ASSERT_EQ(stack().size(), 1u);
    EXPECT_EQ(top().nodeKind(), NK_MEMBER);
    EXPECT_EQ(top().memberIndex(), 1);
    EXPECT_EQ(top().typeOf().kindCode(), NK_CONSTANT);
    EXPECT_TRUE(top().typeOf().hasKind(NK_CLOCK));
    EXPECT_TRUE(system.errorList().empty());
}

TEST_F(OperatorTest, MissingMemberAndNonStructureAreReported) {
    global("s", type_t::makeRecord({type_t::makePrimitive(NK_INT)}, {"a"}));
    global("i", type_t::makePrimitive(NK_INT));

    builder.exprId("s");
    const expression_t s = top();
    // The missing member leaves a fragment that is still sameAs s but carries the error flag. The
    // copy s taken before the call stays unflagged, so the flag is not written back into it.
    builder.exprDot("f");
    ASSERT_EQ(stack().size(), 1u);
    EXPECT_TRUE(top().sameAs(s));
    EXPECT_TRUE(top().errorReported());
    EXPECT_FALSE(s.errorReported());

    builder.exprId("i");
    const expression_t i = top();
    builder.exprDot("f");
    EXPECT_TRUE(top().sameAs(i));
    EXPECT_TRUE(top().errorReported());
    EXPECT_EQ(errors(), (std::vector<std::string>{"s $has_no_member_named f", "i $is_not_a_structure"}));
}

// One fault in a chain is reported once: the operations over the fragment
// that stands for it say nothing more.
TEST_F(OperatorTest, FaultInAChainIsReportedOnce) {
    global("i", type_t::makePrimitive(NK_INT));
    builder.exprId("i");
    // After the first failed dot, the top is flagged. The next 999 dots and the two empty calls on
    // it add no message.
    for (int link = 0; link < 1000; ++link) builder.exprDot("c");
    // A count of 0 takes no argument fragments, so the call works on the flagged chain itself.
    builder.exprCallEnd(0);
    builder.exprCallEnd(0);
    EXPECT_EQ(errors(), (std::vector<std::string>{"i $is_not_a_structure"}));

    // A new, unflagged fragment reports its own fault once: the first empty call on 1 reports, and
    // the second call and the dot stay silent. Both chains remain, giving two fragments.
    builder.exprNar(1);
    builder.exprCallEnd(0);
    builder.exprCallEnd(0);
    builder.exprDot("c");
    EXPECT_EQ(errors(), (std::vector<std::string>{"i $is_not_a_structure", "$Function_expected"}));
    EXPECT_EQ(stack().size(), 2u);
}

// ---------------------------------------------------------------------------
// Depth limit

// Chains as the readers build them from left-leaning source text: a binary
// chain (x+1+1...), a postfix chain (x-- --...) and a subscript chain
// (x[1][1]...).
class DepthTest : public OperatorTest, public ::testing::WithParamInterface<int> {
protected:
    void start() {
        global("x", type_t::makePrimitive(NK_INT));
        builder.exprId("x");
    }

    // One more level over the top fragment.
    void extend() {
        // Each branch adds exactly one level over the current top: 0 a binary add with a new 1, 1
        // a postfix decrement, and any other value a subscript by 1.
        switch (GetParam()) {
        case 0:
            builder.exprNar(1);
            builder.exprBinary(NK_ADD);
            break;
        case 1: builder.exprPostDecrement(); break;
        default:
            builder.exprNar(1);
            builder.exprArray();
            break;
        }
    }
};

TEST_P(DepthTest, TreesUpToTheLimitAreKeptDeeperOnesReportedOnce) {
    start();
    while (top().depth() < kMaxExpressionDepth) extend();
    EXPECT_TRUE(errors().empty());
    // The loop stops exactly at the limit, and no error is reported up to and including that
    // depth.
    EXPECT_EQ(top().depth(), kMaxExpressionDepth);

    // One level past the limit replaces the whole tree with a single depth-1 fragment marked as
    // reported, with one message.
    extend();
    ASSERT_EQ(stack().size(), 1u);
    EXPECT_EQ(top().depth(), 1u);
    EXPECT_TRUE(top().errorReported());
    EXPECT_EQ(errors(), std::vector<std::string>{"Expression nested too deeply (more than 2000 levels)"});

    // The chain goes on over the stand-in and is cut again, silently.
    for (uint32_t i = 0; i < 3 * kMaxExpressionDepth; ++i) extend();
    // Growing past the limit again, three times over, adds no message, and the depth never exceeds
    // the limit.
    EXPECT_EQ(errors().size(), 1u);
    EXPECT_LE(top().depth(), kMaxExpressionDepth);
}

INSTANTIATE_TEST_SUITE_P(Chains, DepthTest, ::testing::Values(0, 1, 2));

// ---------------------------------------------------------------------------
// Quantifiers over a type

TEST_F(OperatorTest, QuantifierDeclaresAConstantVariableInItsOwnFrame) {
    global("i", type_t::makePrimitive(NK_CLOCK));
    // After the quantifier closes, "i" must resolve back to this binding.
    const binding_t outer = system.globalDeclarations().scope.entry(1);

    builder.exprNar(0);
    builder.exprNar(3);
    // Builds int[0,3] from the two bound fragments pushed just before.
    builder.typeBoundedInt(0);
    // Opens a second frame on top of the global one and declares i there, hiding the global clock
    // i.
    builder.exprForAllBegin("i");
    EXPECT_EQ(builder.frameCount(), 2u);
    builder.exprId("i");
    const binding_t inner = top().binding();
    EXPECT_NE(inner, outer);
    // The quantified variable gets a type wrapped in a const layer.
    EXPECT_EQ(inner.declaredType().kindCode(), NK_CONSTANT);
    builder.exprNar(2);
    builder.exprBinary(NK_LESS);
    // Closes the frame again and builds the node with the variable as operand 0 and the body as
    // operand 1.
    builder.exprForAllEnd("i");

    EXPECT_EQ(builder.frameCount(), 1u);
    ASSERT_EQ(stack().size(), 1u);
    EXPECT_EQ(top().nodeKind(), NK_FORALL);
    EXPECT_EQ(top().operandAt(0).binding(), inner);
    EXPECT_EQ(top().operandAt(1).nodeKind(), NK_LESS);
    EXPECT_TRUE(system.errorList().empty());

    builder.exprId("i");
    EXPECT_EQ(top().binding(), outer);
}

TEST_F(OperatorTest, QuantifierKeepsAnExistingConstLayer) {
    builder.exprNar(0);
    builder.exprNar(3);
    builder.typeBoundedInt(1);
    builder.exprSumBegin("k");
    binding_t k;
    // k is visible by lookup only while its frame is open, between the begin and end calls.
    ASSERT_TRUE(builder.findSymbol("k", k));
    EXPECT_EQ(k.declaredType().kindCode(), NK_CONSTANT);
    // The type already carries a const layer, and exactly one remains: the layer under the outer
    // one is not const again.
    EXPECT_NE(k.declaredType().child(0).kindCode(), NK_CONSTANT);
    builder.exprId("k");
    builder.exprSumEnd("k");
    EXPECT_EQ(top().nodeKind(), NK_SUM);
}

TEST_F(OperatorTest, QuantifierOverBoolIsReportedButBuilt) {
    builder.typeBool(0);
    // The bool range is reported at the begin call, but the frame still opens and the end call
    // still builds the node and closes the frame.
    builder.exprExistsBegin("b");
    EXPECT_EQ(errors(), std::vector<std::string>{"$Quantifier_must_range_over_integer_or_scalar_set"});
    builder.exprId("b");
    builder.exprExistsEnd("b");
    ASSERT_EQ(stack().size(), 1u);
    EXPECT_EQ(top().nodeKind(), NK_EXISTS);
    EXPECT_EQ(builder.frameCount(), 1u);
}

TEST_F(OperatorTest, NestedQuantifiersOverOneNameEachUseTheirOwnVariable) {
    builder.typeInt(0);
    builder.exprForAllBegin("i");
    builder.exprId("i");
    const binding_t outer = top().binding();
    // The i fragment was pushed only to capture its binding and is popped so it does not enter the
    // formula.
    builder.dropFragments(1);
    builder.typeInt(0);
    builder.exprExistsBegin("i");
    builder.exprId("i");
    const binding_t inner = top().binding();
    // Closing the inner frame makes the next "i" resolve to the outer quantifier's variable again.
    builder.exprExistsEnd("i");
    builder.exprId("i");
    EXPECT_EQ(top().binding(), outer);
    builder.exprBinary(NK_AND);
    builder.exprForAllEnd("i");

    ASSERT_EQ(stack().size(), 1u);
    EXPECT_EQ(builder.frameCount(), 1u);
    EXPECT_NE(inner, outer);
    EXPECT_EQ(top().operandAt(0).binding(), outer);
    // Operand 1 of the forall is the conjunction. Its operand 0 is the exists node, and that
    // node's operand 0 is the inner variable.
    EXPECT_EQ(top().operandAt(1).operandAt(0).operandAt(0).binding(), inner);
}

TEST_F(OperatorTest, QuantifierEndWithoutItsBeginKeepsTheGlobalFrame) {
    builder.exprNar(1);
    // No frame was opened, so the end call leaves the global frame and builds no forall; one
    // constant fragment stays on the stack.
    builder.exprForAllEnd("i");
    EXPECT_EQ(builder.frameCount(), 1u);
    ASSERT_EQ(stack().size(), 1u);
    EXPECT_EQ(top().nodeKind(), NK_CONSTANT);
}

}  // namespace
}  // namespace VESK
