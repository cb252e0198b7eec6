// Expression builder: frames and name resolution, constants, identifiers,
// types, prefixes, scalar sets, diagnostics and the refused operations.
#include "reader/expression_builder.h"
#include "reader/not_supported_exception.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace VESK {
namespace {

class ExpressionBuilderTest : public ::testing::Test {
protected:
    // Every test starts with a recorded position and the range 10..20 marked. Constants,
    // identifiers, the deadlock node, the plain int type and diagnostics pick up this range unless
    // a test marks another.
    ExpressionBuilderTest() {
        builder.recordPosition(1, 0, 1, "/nta/declaration");
        builder.markPosition(10, 20);
    }

    // Both accessors return references into the builder, so tests can read and count what the
    // builder calls push onto and pop from the fragment and type stacks.
    std::vector<expression_t>& stack() { return builder.fragmentStack(); }
    std::vector<type_t>& types() { return builder.typeFragmentStack(); }

    // Declares a variable in the system's global declarations, the scope the builder starts in,
    // and returns it so the test can keep its binding. The initializer defaults to an empty
    // expression.
    variabledef_t& globalVariable(const std::string& name, const type_t& type,
                                  const expression_t& init = expression_t()) {
        return system.declareVariable(system.globalDeclarations(), type, name, init);
    }

    // Kinds of the layers of a type from the outside in, down to the first
    // node that is not a prefix.
    static std::vector<int> prefixLayers(type_t type) {
        std::vector<int> layers;
        while (type.isPrefixKind()) {
            layers.push_back(type.kindCode());
            // For a channel with prefix 6 this visits the broadcast layer, then the urgent layer,
            // and stops at the channel, giving {NK_BROADCAST, NK_URGENT}.
            type = type.child(0);
        }
        return layers;
    }

    // The system must stay above the builder: members are constructed in declaration order, and
    // the builder's initializer takes the system.
    TimedAutomataSystem system;
    ExpressionBuilder builder{system};
};

// ---------------------------------------------------------------------------
// Construction and frames

TEST_F(ExpressionBuilderTest, StartsWithTheGlobalFrameAndEmptyStacks) {
    // A fresh builder has exactly one frame, the global scope, and is not a property builder.
    EXPECT_EQ(builder.frameCount(), 1u);
    EXPECT_EQ(builder.topFrame(), system.globalDeclarations().scope);
    EXPECT_TRUE(stack().empty());
    EXPECT_TRUE(types().empty());
    EXPECT_FALSE(builder.isPropertyBuilder());
}

TEST_F(ExpressionBuilderTest, FindsNamesThroughEnclosingFrames) {
    const binding_t global = globalVariable("x", type_t::makePrimitive(NK_CLOCK)).binding;
    // The nested scope's parent is the builder's current top frame, so lookups that miss in it
    // fall through to the global x.
    scope_t inner = scope_t::makeNested(builder.topFrame());
    builder.enterScope(inner);
    binding_t found;
    ASSERT_TRUE(builder.findSymbol("x", found));
    EXPECT_EQ(found, global);

    // The declaration goes through the local inner after it was entered, and the next lookup finds
    // it. The test relies on inner and the builder's frame referring to the same scope, with the
    // inner x shadowing the global one.
    const binding_t local = inner.declare("x", type_t::makePrimitive(NK_INT), nullptr);
    ASSERT_TRUE(builder.findSymbol("x", found));
    EXPECT_EQ(found, local);

    // Once the inner frame is left, only the global x is reachable again.
    builder.leaveScope();
    ASSERT_TRUE(builder.findSymbol("x", found));
    EXPECT_EQ(found, global);
}

TEST_F(ExpressionBuilderTest, FindSymbolLeavesTheOutputAloneWhenNotFound) {
    // The first entry of the global scope serves only as a known value to preset the output with.
    const binding_t clock = system.globalDeclarations().scope.entry(0);
    binding_t out = clock;
    EXPECT_FALSE(builder.findSymbol("nothing", out));
    EXPECT_EQ(out, clock);
}

TEST_F(ExpressionBuilderTest, DropFragmentsPopsFromTheTop) {
    builder.exprNar(1);
    builder.exprNar(2);
    builder.exprNar(3);
    // The three constants are pushed 1, 2, 3, so dropping two removes 3 and 2 and leaves 1 at the
    // bottom.
    builder.dropFragments(2);
    ASSERT_EQ(stack().size(), 1u);
    EXPECT_EQ(stack()[0].intValue(), 1);
}

// ---------------------------------------------------------------------------
// Constants and identifiers

TEST_F(ExpressionBuilderTest, ConstantsCarryTheCurrentRangeExceptDoubles) {
    builder.exprNar(42);
    builder.exprTrue();
    builder.exprFalse();
    builder.exprDouble(2.5);
    // One fragment per call, in call order: the int, true, false, then the double.
    ASSERT_EQ(stack().size(), 4u);

    EXPECT_EQ(stack()[0].nodeKind(), NK_CONSTANT);
    EXPECT_EQ(stack()[0].intValue(), 42);
    EXPECT_EQ(stack()[0].typeOf().kindCode(), NK_INT);
    EXPECT_EQ(stack()[1].typeOf().kindCode(), NK_BOOL);
    // Booleans are bool-typed constants whose int value is 1 for true and 0 for false.
    EXPECT_EQ(stack()[1].intValue(), 1);
    EXPECT_EQ(stack()[2].typeOf().kindCode(), NK_BOOL);
    EXPECT_EQ(stack()[2].intValue(), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(stack()[i].span(), (textspan_t{10, 20})) << i;

    // Unlike the other three, the double constant carries no text range.
    EXPECT_EQ(stack()[3].span(), NO_SPAN);
    EXPECT_EQ(stack()[3].typeOf().kindCode(), NK_DOUBLE);
    EXPECT_DOUBLE_EQ(stack()[3].realValue(), 2.5);
}

TEST_F(ExpressionBuilderTest, IdentifierIsBoundAndTypedByItsBinding) {
    const type_t clock = type_t::makePrimitive(NK_CLOCK);
    const binding_t x = globalVariable("x", clock).binding;
    builder.exprId("x");
    ASSERT_EQ(stack().size(), 1u);
    EXPECT_EQ(stack()[0].nodeKind(), NK_IDENTIFIER);
    EXPECT_EQ(stack()[0].binding(), x);
    // The identifier takes its type from the variable's declaration, here the clock type.
    EXPECT_EQ(stack()[0].typeOf(), clock);
    EXPECT_EQ(stack()[0].span(), (textspan_t{10, 20}));
}

TEST_F(ExpressionBuilderTest, UnknownIdentifierLeavesFalseAndThrows) {
    try {
        builder.exprId("zz");
        // Reached only if exprId returns without throwing.
        FAIL() << "no exception";
    } catch (const TypeException& e) {
        EXPECT_STREQ(e.what(), "$Unknown_identifier: zz");
    }
    // Even though it throws, the builder leaves one fragment: a bool constant 0, the same node
    // exprFalse builds.
    ASSERT_EQ(stack().size(), 1u);
    EXPECT_EQ(stack()[0].nodeKind(), NK_CONSTANT);
    EXPECT_EQ(stack()[0].intValue(), 0);
    EXPECT_EQ(stack()[0].typeOf().kindCode(), NK_BOOL);
}

TEST_F(ExpressionBuilderTest, DeadlockPredicate) {
    builder.exprDeadlock();
    ASSERT_EQ(stack().size(), 1u);
    EXPECT_EQ(stack()[0].nodeKind(), NK_DEADLOCK);
    EXPECT_EQ(stack()[0].span(), (textspan_t{10, 20}));
}

// ---------------------------------------------------------------------------
// Types

TEST_F(ExpressionBuilderTest, PlainIntIsLimitedToPlusMinus32767) {
    // Prefix 0 is a plain int. It becomes a range node over int with bounds -32767 and 32767, not
    // the full 32-bit span.
    builder.typeInt(0);
    ASSERT_EQ(types().size(), 1u);
    const type_t t = types()[0];
    EXPECT_EQ(t.kindCode(), NK_RANGE);
    EXPECT_EQ(t.child(0).kindCode(), NK_INT);
    const auto [lower, upper] = t.bounds();
    EXPECT_EQ(lower.intValue(), -32767);
    EXPECT_EQ(upper.intValue(), 32767);
    EXPECT_EQ(t.span(), (textspan_t{10, 20}));
}

TEST_F(ExpressionBuilderTest, ConstIntHasNoRangeButMetaIntHas) {
    // Prefix 1 puts a const layer directly over int with no range node. Prefix 8 puts a meta layer
    // over the same range node a plain int gets.
    builder.typeInt(1);
    builder.typeInt(8);
    const type_t constant = types()[0];
    EXPECT_EQ(constant.kindCode(), NK_CONSTANT);
    EXPECT_EQ(constant.child(0).kindCode(), NK_INT);

    const type_t meta = types()[1];
    EXPECT_EQ(meta.kindCode(), NK_META);
    EXPECT_EQ(meta.child(0).kindCode(), NK_RANGE);
}

// One parameter row: the prefix bits and the kinds of the layers expected around a channel.
struct PrefixCase {
    int32_t prefix;
    std::vector<int> layers;  // outermost first
};

class PrefixTest : public ExpressionBuilderTest, public ::testing::WithParamInterface<PrefixCase> {};

TEST_P(PrefixTest, PrefixBitsGiveExactlyTheseLayers) {
    const type_t base = type_t::makePrimitive(NK_CHANNEL);
    EXPECT_EQ(prefixLayers(builder.prefixedType(GetParam().prefix, base)), GetParam().layers);
}

// 1, 2, 4, 8 and 16 each add one layer, and 6 adds broadcast outside urgent. The other values
// listed (3, 5, 9 and 32) add no layer at all, so these rows check that such combinations yield no
// prefix layers.
INSTANTIATE_TEST_SUITE_P(Prefixes, PrefixTest,
                         ::testing::Values(PrefixCase{0, {}}, PrefixCase{1, {NK_CONSTANT}}, PrefixCase{2, {NK_URGENT}},
                                           PrefixCase{4, {NK_BROADCAST}}, PrefixCase{6, {NK_BROADCAST, NK_URGENT}},
                                           PrefixCase{8, {NK_META}}, PrefixCase{16, {NK_HYBRID}}, PrefixCase{3, {}},
                                           PrefixCase{5, {}}, PrefixCase{9, {}}, PrefixCase{32, {}}));

// Each primitive builder call pushes one type in call order. The prefixes follow the same bits as
// prefixedType, and typeVoid takes no prefix.
TEST_F(ExpressionBuilderTest, PrimitiveTypesCarryTheirPrefixes) {
    builder.typeBool(1);
    builder.typeDouble(0);
    builder.typeChannel(6);
    builder.typeClock(16);
    builder.typeVoid();
    ASSERT_EQ(types().size(), 5u);
    EXPECT_TRUE(types()[0].hasKind(NK_CONSTANT));
    EXPECT_TRUE(types()[0].hasKind(NK_BOOL));
    EXPECT_EQ(types()[1].kindCode(), NK_DOUBLE);
    EXPECT_EQ(types()[2].kindCode(), NK_BROADCAST);
    EXPECT_TRUE(types()[2].hasKind(NK_URGENT));
    EXPECT_TRUE(types()[2].hasKind(NK_CHANNEL));
    EXPECT_EQ(types()[3].kindCode(), NK_HYBRID);
    EXPECT_TRUE(types()[3].hasKind(NK_CLOCK));
    EXPECT_EQ(types()[4].kindCode(), NK_VOID);
}

TEST_F(ExpressionBuilderTest, BoundedIntTakesLowerThenUpper) {
    // The lower bound is pushed first, so it sits deeper on the fragment stack than the upper
    // bound.
    builder.exprNar(2);
    builder.exprNar(7);
    builder.typeBoundedInt(1);
    // typeBoundedInt takes both bounds off the fragment stack and pushes a single type. With
    // prefix 1 that type is const over a range of 2..7.
    EXPECT_TRUE(stack().empty());
    ASSERT_EQ(types().size(), 1u);
    const type_t t = types()[0];
    EXPECT_EQ(t.kindCode(), NK_CONSTANT);
    EXPECT_EQ(t.child(0).kindCode(), NK_RANGE);
    const auto [lower, upper] = t.bounds();
    EXPECT_EQ(lower.intValue(), 2);
    EXPECT_EQ(upper.intValue(), 7);
}

TEST_F(ExpressionBuilderTest, DuplicateAndPopOfTypes) {
    builder.typeClock(0);
    // typeDuplicate pushes a copy equal to the top type, and typePop removes just one entry.
    builder.typeDuplicate();
    ASSERT_EQ(types().size(), 2u);
    EXPECT_EQ(types()[0], types()[1]);
    builder.typePop();
    EXPECT_EQ(types().size(), 1u);
}

TEST_F(ExpressionBuilderTest, ScalarSetsAreNumberedPerBuilder) {
    builder.exprNar(3);
    // Each typeScalar takes its size off the fragment stack and numbers its set from a counter in
    // this builder. The first call gives #scalarset0 and the next gives #scalarset1.
    builder.typeScalar(0);
    builder.exprNar(5);
    builder.typeScalar(1);
    EXPECT_TRUE(stack().empty());
    ASSERT_EQ(types().size(), 2u);

    const type_t first = types()[0];
    ASSERT_EQ(first.kindCode(), NK_LABEL);
    EXPECT_EQ(first.childLabel(0), "#scalarset0");
    const type_t range = first.child(0);
    ASSERT_EQ(range.kindCode(), NK_RANGE);
    EXPECT_EQ(range.child(0).kindCode(), NK_SCALAR);
    const auto [lower, upper] = range.bounds();
    EXPECT_EQ(lower.intValue(), 0);
    // For size 3 the upper bound is kept as the expression 3 - 1 with both operands, not folded to
    // 2. The bounds are 0 and size minus one.
    EXPECT_EQ(upper.nodeKind(), NK_SUBTRACT);
    EXPECT_EQ(upper.operandAt(0).intValue(), 3);
    EXPECT_EQ(upper.operandAt(1).intValue(), 1);

    const type_t second = types()[1];
    EXPECT_EQ(second.childLabel(0), "#scalarset1");
    // With prefix 1, the const layer sits between the label and the scalar range.
    EXPECT_EQ(second.child(0).kindCode(), NK_CONSTANT);
    EXPECT_TRUE(second.hasKind(NK_SCALAR));
}

// ---------------------------------------------------------------------------
// Named types

TEST_F(ExpressionBuilderTest, TypeNameWrapsTheDefinedTypeInItsLabel) {
    const type_t defined = type_t::makePrimitive(NK_CLOCK);
    // The type definition is declared straight into the global scope, which makes T a type name
    // for isTypeName and typeName.
    system.globalDeclarations().scope.declare("T", type_t::makeTypeDefinition("T", defined), nullptr);
    EXPECT_TRUE(builder.isTypeName("T"));

    // Prefix 1 wraps the result as const, over a label named T, over the defined clock type
    // itself.
    builder.typeName(1, "T");
    ASSERT_EQ(types().size(), 1u);
    const type_t t = types()[0];
    EXPECT_EQ(t.kindCode(), NK_CONSTANT);
    ASSERT_EQ(t.child(0).kindCode(), NK_LABEL);
    EXPECT_EQ(t.child(0).childLabel(0), "T");
    EXPECT_EQ(t.child(0).child(0), defined);
}

TEST_F(ExpressionBuilderTest, TypeNameOfAVariableLeavesVoidAndThrows) {
    globalVariable("v", type_t::makePrimitive(NK_CLOCK));
    EXPECT_FALSE(builder.isTypeName("v"));
    EXPECT_FALSE(builder.isTypeName("undeclared"));
    // A variable name and an undeclared name fail the same way and give the same message.
    for (const char* name : {"v", "undeclared"}) {
        try {
            builder.typeName(0, name);
            FAIL() << "no exception for " << name;
        } catch (const TypeException& e) {
            EXPECT_STREQ(e.what(), "$Identifier_is_undeclared_or_not_a_type_name");
        }
    }
    // Each failed typeName still pushes one type: a void type with no range, so two failures leave
    // two entries.
    ASSERT_EQ(types().size(), 2u);
    EXPECT_EQ(types()[0].kindCode(), NK_VOID);
    EXPECT_EQ(types()[0].span(), NO_SPAN);
}

// ---------------------------------------------------------------------------
// Diagnostics

TEST_F(ExpressionBuilderTest, ErrorsAndWarningsCarryTheCurrentRange) {
    // Marking 12..15 replaces the fixture's 10..20. The error below then carries start 12, end 15
    // and an empty context.
    builder.markPosition(12, 15);
    builder.reportError("$Some_error");
    builder.reportWarning("$Some_warning");
    ASSERT_EQ(system.errorList().size(), 1u);
    ASSERT_EQ(system.warningList().size(), 1u);
    const diagnostic_t& error = system.errorList()[0];
    EXPECT_EQ(error.message, "$Some_error");
    EXPECT_EQ(error.startPosition, 12u);
    EXPECT_EQ(error.endPosition, 15u);
    EXPECT_EQ(error.context, "");
    EXPECT_EQ(system.warningList()[0].message, "$Some_warning");
}

TEST(ExpressionBuilderRange, BeforeAnyMarkEverythingCarriesTheWholeText) {
    TimedAutomataSystem system;
    ExpressionBuilder builder(system);
    // Without any markPosition, the constant gets no range and the error spans from 0 to
    // 0x7fffffff.
    builder.recordPosition(1, 0, 1, "/nta/declaration");
    builder.exprNar(1);
    builder.reportError("$e");
    EXPECT_EQ(builder.fragmentStack()[0].span(), NO_SPAN);
    ASSERT_EQ(system.errorList().size(), 1u);
    EXPECT_EQ(system.errorList()[0].startPosition, 0u);
    EXPECT_EQ(system.errorList()[0].endPosition, 0x7fffffffu);
}

TEST_F(ExpressionBuilderTest, FormattedErrorsAreCutTo255Characters) {
    const std::string longText(300, 'a');
    // The formatted text is 300 characters long, and the stored message keeps only its first 255.
    builder.reportErrorFormatted("%s", longText.c_str());
    ASSERT_EQ(system.errorList().size(), 1u);
    EXPECT_EQ(system.errorList()[0].message, std::string(255, 'a'));
}

TEST_F(ExpressionBuilderTest, MissingOperandsAreALogicErrorNotARead) {
    // Operators called on empty stacks throw std::logic_error rather than read missing operands.
    EXPECT_THROW(builder.exprBinary(NK_ADD), std::logic_error);
    EXPECT_THROW(builder.exprCallEnd(0xffffffffu), std::logic_error);
    EXPECT_THROW(builder.typePop(), std::logic_error);
    builder.exprNar(1);
    // Even with one expression on the stack exprSimulate throws, and the stack still holds that
    // expression afterwards. The operand check therefore happens before anything is popped.
    EXPECT_THROW(builder.exprSimulate(1, 1, 0xffffffffu, true, 0), std::logic_error);
    EXPECT_EQ(stack().size(), 1u);
}

// ---------------------------------------------------------------------------
// Operations this builder leaves refused

TEST_F(ExpressionBuilderTest, StatementLevelOperationsAreRefused) {
    // Each refused operation throws NotSupportedException. The messages differ in form: most read
    // "<name> is not supported", but property's is the bare name, so each is matched exactly.
    try {
        builder.typeArrayOfSize(0);
        FAIL() << "no exception";
    } catch (const NotSupportedException& e) {
        EXPECT_STREQ(e.what(), "typeArrayOfSize is not supported");
    }
    try {
        builder.property();
        FAIL() << "no exception";
    } catch (const NotSupportedException& e) {
        EXPECT_STREQ(e.what(), "property");
    }
    try {
        builder.scenario("s");
        FAIL() << "no exception";
    } catch (const NotSupportedException& e) {
        EXPECT_STREQ(e.what(), "scenario is not supported");
    }
    EXPECT_THROW(builder.exprMITLDynamicForAllEnd("p"), NotSupportedException);
}

}  // namespace
}  // namespace VESK
