// Statement builder: array and structure types, type definitions, variables,
// initialiser lists, parameters, functions with their bodies and the
// diagnostics they record in the parsed system.
#include "parse_helper.h"

#include "reader/not_supported_exception.h"
#include "reader/statement_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace VESK {
namespace {

using TestStatementBuilder = test_reader::DeclaringBuilder;

// The constructor gives the builder a recorded position and a marked position before any build
// call; the helpers below expose the expression stack and the type stack that the build calls push
// onto and pop from.
class StatementBuilderTest : public ::testing::Test {
protected:
    StatementBuilderTest() {
        builder.recordPosition(1, 0, 1, "/nta/declaration");
        builder.markPosition(5, 8);
    }

    // Direct access to the builder's expression stack, so tests can check that each call consumed
    // exactly the operands it should.
    std::vector<expression_t>& stack() { return builder.fragmentStack(); }
    std::vector<type_t>& types() { return builder.typeFragmentStack(); }

    std::vector<std::string> errors() {
        std::vector<std::string> messages;
        for (const diagnostic_t& d : system.errorList()) messages.push_back(d.message);
        return messages;
    }

    binding_t lookup(const std::string& name) {
        binding_t found;
        EXPECT_TRUE(builder.findSymbol(name, found)) << name;
        return found;
    }

    // int[0,size-1] array of int, announced as the grammar does for a[size].
    void intArrayOfSize(int32_t size) {
        // Pushes the element type and then the size. typeArrayOfSize(0) pops the size and turns
        // the element type on top into an array indexed by a range from 0 to size-1.
        builder.typeInt(0);
        builder.exprNar(size);
        builder.typeArrayOfSize(0);
    }

    // Begins a function `name` with the return type announced before it.
    void functionBegin(const char* name, bool returnsInt) {
        // The return type must be on the type stack before declFuncBegin, which takes it from
        // there.
        if (returnsInt) builder.typeInt(0);
        else
            builder.typeVoid();
        builder.declFuncBegin(name);
    }

    TimedAutomataSystem system;
    TestStatementBuilder builder{system};
};

// ---------------------------------------------------------------------------
// Array types

TEST_F(StatementBuilderTest, ArrayOfSizeGetsTheIndexRangeZeroToSizeMinusOne) {
    intArrayOfSize(4);
    EXPECT_TRUE(stack().empty());
    ASSERT_EQ(types().size(), 1u);
    // For size 4 the upper bound stays the unevaluated expression 4 - 1 (NK_SUBTRACT) and is not
    // folded to 3.
    const type_t array = types()[0];
    ASSERT_EQ(array.kindCode(), NK_ARRAY);
    EXPECT_TRUE(array.child(0).hasKind(NK_INT));
    const type_t index = array.child(1);
    EXPECT_EQ(index.kindCode(), NK_RANGE);
    const auto [lower, upper] = index.bounds();
    EXPECT_EQ(lower.intValue(), 0);
    ASSERT_EQ(upper.nodeKind(), NK_SUBTRACT);
    EXPECT_EQ(upper.operandAt(0).intValue(), 4);
    EXPECT_EQ(upper.operandAt(1).intValue(), 1);
    EXPECT_TRUE(errors().empty());
}

// typeArrayOfType(n) pops the index type from the top and wraps the type n places below it. Here
// the stack is clock, bool, int[0,2], so n = 2 reaches the clock and the bool between them is left
// untouched.
TEST_F(StatementBuilderTest, ArrayOfTypeReplacesTheNthTypeFromTheTop) {
    builder.typeClock(0);  // element
    builder.typeBool(0);   // an unrelated type above it
    builder.exprNar(0);
    builder.exprNar(2);
    builder.typeBoundedInt(0);
    builder.typeArrayOfType(2);
    ASSERT_EQ(types().size(), 2u);
    EXPECT_EQ(types()[0].kindCode(), NK_ARRAY);
    EXPECT_EQ(types()[0].child(0).kindCode(), NK_CLOCK);
    EXPECT_EQ(types()[1].kindCode(), NK_BOOL);
    EXPECT_TRUE(errors().empty());
}

// A scalar set of size 3 is a valid index type; with n = 1 the element is the int directly below
// it.
TEST_F(StatementBuilderTest, ArrayOverAScalarSetIsAccepted) {
    builder.typeInt(0);
    builder.exprNar(3);
    builder.typeScalar(0);
    builder.typeArrayOfType(1);
    EXPECT_EQ(types()[0].kindCode(), NK_ARRAY);
    EXPECT_TRUE(errors().empty());
}

// Using bool or double as the index records the error, but the array is still built, so both
// arrays stay on the type stack.
TEST_F(StatementBuilderTest, ArrayOverBoolOrDoubleIsReportedButBuilt) {
    builder.typeInt(0);
    builder.typeBool(0);
    builder.typeArrayOfType(1);
    builder.typeInt(0);
    builder.typeDouble(0);
    builder.typeArrayOfType(1);
    ASSERT_EQ(types().size(), 2u);
    EXPECT_EQ(types()[0].kindCode(), NK_ARRAY);
    EXPECT_EQ(types()[1].kindCode(), NK_ARRAY);
    const std::string message = "$Array_must_be_defined_over_an_integer_range_or_a_scalar_set";
    EXPECT_EQ(errors(), (std::vector<std::string>{message, message}));
}

// ---------------------------------------------------------------------------
// Template dependencies of sizes and ranges

class TemplateTest : public StatementBuilderTest {
protected:
    // P has a constant parameter M and a plain parameter U, and declares N = M + 1 inside the
    // template. typeInt(1) announces a constant int, as the const int rows further below also
    // show.
    TemplateTest() {
        scope_t params = scope_t::makeRoot();
        m = params.declare("M", type_t::makePrefixed(type_t::makePrimitive(NK_INT), NK_CONSTANT), nullptr);
        unused = params.declare("U", type_t::makePrimitive(NK_INT), nullptr);
        templ = &system.declareTemplate("P", params, true, "", "");
        builder.beginTemplate(templ);
        // const int N = M + 1;
        builder.typeInt(1);
        builder.exprId("M");
        builder.exprNar(1);
        builder.exprBinary(NK_ADD);
        // declVar with true takes the initialiser M + 1 from the expression stack along with the
        // type.
        builder.declVar("N", true);
        n = lookup("N");
    }

    templatedef_t* templ = nullptr;
    binding_t m, unused, n;
};

// The size N is restricted, and so is M, which N's initialiser reads. U is never read, so it stays
// free.
TEST_F(TemplateTest, ArraySizeRestrictsTheParametersItReads) {
    builder.typeInt(0);
    builder.exprId("N");
    builder.typeArrayOfSize(0);
    EXPECT_EQ(templ->restricted.count(n), 1u);
    EXPECT_EQ(templ->restricted.count(m), 1u);
    EXPECT_EQ(templ->restricted.count(unused), 0u);
    EXPECT_TRUE(errors().empty());
}

TEST_F(TemplateTest, ScalarSetSizeRestrictsAndIsLabelledByTheTemplate) {
    builder.exprId("N");
    builder.typeScalar(0);
    const type_t t = types().back();
    ASSERT_EQ(t.kindCode(), NK_LABEL);
    // A scalar set declared inside a template is labelled with the template name "P::", and that
    // label wraps the set's own label.
    EXPECT_EQ(t.childLabel(0), "P::");
    EXPECT_EQ(t.child(0).childLabel(0), "#scalarset0");
    EXPECT_EQ(templ->restricted.count(n), 1u);
    EXPECT_EQ(templ->restricted.count(m), 1u);
}

// f's body reads M, yet only f's own binding is restricted when f() gives the size. The call is
// not read through f's body the way a variable's initialiser is.
TEST_F(TemplateTest, FunctionCallsInSizesAreNotReadAsVariables) {
    // int f() { return M; }  int a[f()];
    functionBegin("f", true);
    builder.exprId("M");
    builder.returnStatement(true);
    builder.declFuncEnd();
    builder.typeInt(0);
    builder.exprId("f");
    builder.exprCallBegin();
    builder.exprCallEnd(0);
    builder.typeArrayOfSize(0);
    EXPECT_EQ(templ->restricted.count(lookup("f")), 1u);
    EXPECT_EQ(types().size(), 1u);
}

// ---------------------------------------------------------------------------
// Structures

TEST_F(StatementBuilderTest, StructureOfTheLastFields) {
    // typeStruct(prefix, n) takes the last n announced fields, so typeStruct(1, 2) uses b and c,
    // and prefix 1 wraps the record in NK_CONSTANT. Field a stays pending until typeStruct(0, 1)
    // takes it, and typeStruct(0, 0) builds an empty record.
    builder.typeInt(0);
    builder.structField("a");
    builder.typeBool(0);
    builder.structField("b");
    builder.exprNar(3);
    builder.typeScalar(0);
    builder.structField("c");
    builder.typeStruct(1, 2);
    ASSERT_EQ(types().size(), 1u);
    const type_t t = types()[0];
    EXPECT_EQ(t.kindCode(), NK_CONSTANT);
    const type_t record = t.child(0);
    ASSERT_EQ(record.kindCode(), NK_RECORD);
    ASSERT_EQ(record.childCount(), 2u);
    EXPECT_EQ(record.childLabel(0), "b");
    EXPECT_EQ(record.childLabel(1), "c");

    builder.typeStruct(0, 1);
    EXPECT_EQ(types()[1].childLabel(0), "a");
    builder.typeStruct(0, 0);
    EXPECT_EQ(types()[2].kindCode(), NK_RECORD);
    EXPECT_EQ(types()[2].childCount(), 0u);
    EXPECT_TRUE(errors().empty());
}

// Clock and double fields each record an invalid type, and the constant field k records one more
// message. The int field and the array of structures are accepted. Even so, all four fields c, d,
// k and s end up in the record.
TEST_F(StatementBuilderTest, FieldTypesAreChecked) {
    builder.typeClock(0);
    builder.structField("c");
    builder.typeDouble(0);
    builder.structField("d");
    builder.typeInt(1);
    builder.structField("k");
    builder.typeInt(0);
    builder.structField("i");
    // The inner structure takes only the last pending field, i, so c, d and k wait for the outer
    // typeStruct(0, 4), which also takes s.
    builder.typeStruct(0, 1);
    builder.exprNar(2);
    builder.typeArrayOfSize(0);  // array of structures
    builder.structField("s");
    builder.typeStruct(0, 4);
    EXPECT_EQ(errors(), (std::vector<std::string>{"$Invalid_type_in_structure", "$Invalid_type_in_structure",
                                                  "$Constant_fields_not_allowed_in_struct"}));
    ASSERT_EQ(types().size(), 1u);
    EXPECT_EQ(types()[0].childCount(), 4u);
}

// ---------------------------------------------------------------------------
// Type definitions

TEST_F(StatementBuilderTest, TypeDefinitionDeclaresATypeName) {
    // declTypeDef pops the announced type; typeName(0, "T") pushes that type back onto the stack
    // under its name.
    builder.typeClock(0);
    builder.declTypeDef("T");
    EXPECT_TRUE(types().empty());
    EXPECT_TRUE(builder.isTypeName("T"));
    builder.typeName(0, "T");
    EXPECT_TRUE(types()[0].hasKind(NK_CLOCK));
}

// A duplicate at the same level throws TypeException instead of recording it, and the announced
// int is still consumed. Inside a block of a function, the same name defines a new T without any
// message.
TEST_F(StatementBuilderTest, DuplicateTypeDefinitionThrowsButInnerScopesMayReuseTheName) {
    builder.typeClock(0);
    builder.declTypeDef("T");
    builder.typeInt(0);
    try {
        builder.declTypeDef("T");
        FAIL() << "no exception";
    } catch (const TypeException& e) {
        EXPECT_STREQ(e.what(), "$Duplicate_definition_of T");
    }
    EXPECT_TRUE(types().empty());

    functionBegin("f", false);
    builder.blockStatementBegin();
    builder.typeInt(0);
    builder.declTypeDef("T");
    builder.typeName(0, "T");
    EXPECT_TRUE(types().back().hasKind(NK_INT));
    // The test itself must pop the type that typeName pushed, or the type stack would stay
    // unbalanced for declFuncEnd.
    builder.typePop();
    builder.blockStatementEnd();
    builder.declFuncEnd();
    EXPECT_TRUE(errors().empty());
}

// ---------------------------------------------------------------------------
// Variables

struct VariableCase {
    // One row: announce pushes the variable's type, initialiser makes the test push the constant 1
    // first, inFunction declares the variable inside void f, and messages lists the expected
    // diagnostics in order.
    const char* what;
    void (*announce)(TestStatementBuilder&);  // pushes the type
    bool initialiser;
    bool inFunction;
    std::vector<std::string> messages;
};

class VariableTest : public StatementBuilderTest, public ::testing::WithParamInterface<VariableCase> {};

// declVar consumes both the type and any initialiser even when it records errors. The variable is
// always declared, and inside a function it is counted as one local variable.
TEST_P(VariableTest, ReportsAndDeclares) {
    const VariableCase& c = GetParam();
    if (c.inFunction) functionBegin("f", false);
    c.announce(builder);
    if (c.initialiser) builder.exprNar(1);
    builder.declVar("v", c.initialiser);
    EXPECT_EQ(errors(), c.messages) << c.what;
    EXPECT_FALSE(lookup("v").isNull());
    EXPECT_TRUE(stack().empty());
    EXPECT_TRUE(types().empty());
    if (c.inFunction) {
        ASSERT_NE(builder.function(), nullptr);
        EXPECT_EQ(builder.function()->localVariables.size(), 1u);
        builder.declFuncEnd();
    }
}

const std::string kCannot = "$Cannot_have_initialiser";
const std::string kConstants = "$Constants_must_have_an_initialiser";
const std::string kNotInFunctions = "$Type_is_not_allowed_in_functions";

// A structure with a constant field is itself held to need an initialiser, so it records both
// messages. A local channel with an initialiser records the initialiser message first and then the
// function message. Arrays indexed by a scalar set take no initialiser.
INSTANTIATE_TEST_SUITE_P(
    Declarations, VariableTest,
    ::testing::Values(
        VariableCase{"int", [](TestStatementBuilder& b) { b.typeInt(0); }, true, false, {}},
        VariableCase{"const int", [](TestStatementBuilder& b) { b.typeInt(1); }, false, false, {kConstants}},
        VariableCase{"const int =", [](TestStatementBuilder& b) { b.typeInt(1); }, true, false, {}},
        VariableCase{"struct with const field",
                     [](TestStatementBuilder& b) {
                         b.typeInt(1);
                         b.structField("k");
                         b.typeStruct(0, 1);
                     },
                     false,
                     false,
                     {"$Constant_fields_not_allowed_in_struct", kConstants}},
        VariableCase{"chan =", [](TestStatementBuilder& b) { b.typeChannel(0); }, true, false, {kCannot}},
        VariableCase{"clock =", [](TestStatementBuilder& b) { b.typeClock(0); }, true, false, {}},
        VariableCase{"double =", [](TestStatementBuilder& b) { b.typeDouble(0); }, true, false, {}},
        VariableCase{"int[scalar] =",
                     [](TestStatementBuilder& b) {
                         b.typeInt(0);
                         b.exprNar(2);
                         b.typeScalar(0);
                         b.typeArrayOfType(1);
                     },
                     true,
                     false,
                     {kCannot}},
        VariableCase{"local int =", [](TestStatementBuilder& b) { b.typeInt(0); }, true, true, {}},
        VariableCase{"local chan", [](TestStatementBuilder& b) { b.typeChannel(0); }, false, true, {kNotInFunctions}},
        VariableCase{
            "local chan =", [](TestStatementBuilder& b) { b.typeChannel(0); }, true, true, {kCannot, kNotInFunctions}},
        VariableCase{"local int[scalar]",
                     [](TestStatementBuilder& b) {
                         b.typeInt(0);
                         b.exprNar(2);
                         b.typeScalar(0);
                         b.typeArrayOfType(1);
                     },
                     false,
                     true,
                     {kNotInFunctions}}));

// The second v is still added to the global variables before the exception is thrown.
TEST_F(StatementBuilderTest, DuplicateVariableIsEnteredAndThrown) {
    builder.typeInt(0);
    builder.declVar("v", false);
    builder.typeInt(0);
    EXPECT_THROW(builder.declVar("v", false), TypeException);
    // 3 counts the clock t(0) and both declarations of v.
    EXPECT_EQ(system.globalDeclarations().variables.size(), 3u);  // with the clock t(0)
}

// Each declFieldInit("") labels the value on top of the stack. declInitialieserList(3) pops three
// labelled values and pushes one NK_LIST whose type is a record of three unlabelled fields.
TEST_F(StatementBuilderTest, InitialiserListBecomesAStructuredList) {
    // int a[3] = { 1, 2, 3 };
    intArrayOfSize(3);
    for (int32_t i = 1; i <= 3; ++i) {
        builder.exprNar(i);
        builder.declFieldInit("");
    }
    builder.declInitialieserList(3);
    ASSERT_EQ(stack().size(), 1u);
    const expression_t list = stack()[0];
    EXPECT_EQ(list.nodeKind(), NK_LIST);
    ASSERT_EQ(list.operandCount(), 3u);
    EXPECT_EQ(list.typeOf().kindCode(), NK_RECORD);
    EXPECT_EQ(list.typeOf().childCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list.typeOf().childLabel(i), "");
        // The list's operands keep their plain int type, because the field label lives only in the
        // record type.
        EXPECT_EQ(list.operandAt(i).typeOf().kindCode(), NK_INT) << "label removed";
    }
    builder.declVar("a", true);
    EXPECT_TRUE(errors().empty());
}

// Named initialisers keep their order in the record, and each field takes the type of its value,
// so y is bool because of exprTrue.
TEST_F(StatementBuilderTest, NamedFieldInitialisers) {
    builder.exprNar(1);
    builder.declFieldInit("x");
    builder.exprTrue();
    builder.declFieldInit("y");
    builder.declInitialieserList(2);
    const type_t record = stack()[0].typeOf();
    EXPECT_EQ(record.childLabel(0), "x");
    EXPECT_EQ(record.childLabel(1), "y");
    EXPECT_EQ(record.child(1).kindCode(), NK_BOOL);
}

// ---------------------------------------------------------------------------
// Parameters and functions

TEST_F(StatementBuilderTest, FunctionTypeHoldsTheParametersAndTheBodySeesThem) {
    // Parameters are announced before the function begins. Child 0 of the function type is the
    // return type, and children 1 and 2 are the parameters in declaration order. The flag true
    // makes the first a a reference (NK_REF).
    builder.typeInt(0);
    builder.declParameter("a", true);
    builder.typeBool(0);
    builder.declParameter("a", false);
    functionBegin("f", true);
    const binding_t f = builder.function()->binding;
    const type_t type = f.declaredType();
    ASSERT_EQ(type.kindCode(), NK_FUNCTION);
    ASSERT_EQ(type.childCount(), 3u);
    EXPECT_EQ(type.childLabel(1), "a");
    EXPECT_EQ(type.child(1).kindCode(), NK_REF);
    EXPECT_EQ(type.childLabel(2), "a");
    // Two parameters may share a name; inside the body the name finds the later one, which is
    // bool.
    EXPECT_EQ(lookup("a").declaredType().kindCode(), NK_BOOL);

    builder.exprId("a");
    builder.returnStatement(true);
    builder.declFuncEnd();
    EXPECT_EQ(builder.frameCount(), 1u);
    EXPECT_TRUE(errors().empty());
    // declFuncEnd closes the parameter frame, so only the global frame remains and a is no longer
    // visible.
    binding_t missing;
    EXPECT_FALSE(builder.findSymbol("a", missing));
}

// One row: whether f returns int, the statements that build its body, and the messages expected
// once declFuncEnd runs.
struct ReturnCase {
    const char* what;
    bool returnsInt;
    void (*body)(TestStatementBuilder&);
    std::vector<std::string> messages;
};

class ReturnTest : public StatementBuilderTest, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(ReturnTest, ReturnAnalysis) {
    const ReturnCase& c = GetParam();
    functionBegin("f", c.returnsInt);
    c.body(builder);
    builder.declFuncEnd();
    EXPECT_EQ(errors(), c.messages) << c.what;
    EXPECT_TRUE(stack().empty());
    EXPECT_EQ(builder.frameCount(), 1u);
}

const std::string kExpected = "$Return_statement_expected";

// An if without an else, or a return that sits inside a block left open, does not count as always
// returning. declFuncEnd discards an open block, so that return is lost. A do-while whose body
// returns does count, since the body always runs at least once.
INSTANTIATE_TEST_SUITE_P(
    Functions, ReturnTest,
    ::testing::Values(ReturnCase{"int without return", true, [](TestStatementBuilder&) {}, {kExpected}},
                      ReturnCase{"void without return", false, [](TestStatementBuilder&) {}, {}},
                      ReturnCase{"int returning",
                                 true,
                                 [](TestStatementBuilder& b) {
                                     b.exprNar(1);
                                     b.returnStatement(true);
                                 },
                                 {}},
                      ReturnCase{"if with both branches returning",
                                 true,
                                 [](TestStatementBuilder& b) {
                                     b.ifBegin();
                                     b.exprTrue();
                                     b.exprNar(1);
                                     b.returnStatement(true);
                                     b.ifElse();
                                     b.exprNar(2);
                                     b.returnStatement(true);
                                     b.ifEnd(true);
                                 },
                                 {}},
                      ReturnCase{"if without else",
                                 true,
                                 [](TestStatementBuilder& b) {
                                     b.ifBegin();
                                     b.exprTrue();
                                     b.exprNar(1);
                                     b.returnStatement(true);
                                     b.ifEnd(false);
                                 },
                                 {kExpected}},
                      ReturnCase{"return without value in int function",
                                 true,
                                 [](TestStatementBuilder& b) { b.returnStatement(false); },
                                 {"$return_with_no_value_in_function_returning_non-void"}},
                      ReturnCase{"return with value in void function",
                                 false,
                                 [](TestStatementBuilder& b) {
                                     b.exprNar(1);
                                     b.returnStatement(true);
                                 },
                                 {"$return_with_a_value_in_function_returning_void"}},
                      ReturnCase{"do-while whose body returns",
                                 true,
                                 [](TestStatementBuilder& b) {
                                     b.doWhileBegin();
                                     b.blockStatementBegin();
                                     b.exprNar(1);
                                     b.returnStatement(true);
                                     b.blockStatementEnd();
                                     b.exprTrue();
                                     b.doWhileEnd();
                                 },
                                 {}},
                      ReturnCase{"block left open",
                                 true,
                                 [](TestStatementBuilder& b) {
                                     b.blockStatementBegin();
                                     b.exprNar(1);
                                     b.returnStatement(true);
                                 },
                                 {kExpected}}));

// Each call of f inside f's own body records the message, so two calls give two messages.
TEST_F(StatementBuilderTest, RecursionIsReportedOncePerCall) {
    functionBegin("f", false);
    for (int i = 0; i < 2; ++i) {
        builder.exprId("f");
        builder.exprCallBegin();
        builder.exprCallEnd(0);
        builder.exprStatement();
    }
    builder.declFuncEnd();
    EXPECT_EQ(errors(), (std::vector<std::string>{"$Recursion_is_not_allowed", "$Recursion_is_not_allowed"}));

    // Outside the function the same call is no recursion.
    builder.exprId("f");
    builder.exprCallBegin();
    builder.exprCallEnd(0);
    // Outside f the call adds nothing, and its expression is left on the stack because no
    // statement takes it.
    EXPECT_EQ(system.errorList().size(), 2u);
}

// The second f records the duplicate but is still built and becomes the current function, so both
// definitions are kept.
TEST_F(StatementBuilderTest, DuplicateFunctionIsReportedAndBuilt) {
    functionBegin("f", false);
    builder.declFuncEnd();
    functionBegin("f", false);
    EXPECT_NE(builder.function(), nullptr);
    builder.declFuncEnd();
    EXPECT_EQ(errors(), std::vector<std::string>{"$Duplicate_definition_of f"});
    EXPECT_EQ(system.globalDeclarations().functions.size(), 2u);
}

// Each return outside a function records the message; return with true also pops its value, which
// leaves the stack empty.
TEST_F(StatementBuilderTest, ReturnOutsideAFunctionBuildsNothing) {
    builder.exprNar(1);
    builder.returnStatement(true);
    builder.returnStatement(false);
    EXPECT_EQ(errors(), (std::vector<std::string>{"$Cannot_return_outside_of_function_declaration",
                                                  "$Cannot_return_outside_of_function_declaration"}));
    EXPECT_TRUE(stack().empty());
}

// ---------------------------------------------------------------------------
// Statement forms

class BodyTest : public StatementBuilderTest {
protected:
    // Declares a global int x and then begins void f. body keeps f's top block so that tests can
    // inspect the statements appended to it; inside f, frameCount is 2.
    BodyTest() {
        builder.typeInt(0);
        builder.declVar("x", false);
        functionBegin("f", false);
        body = builder.function()->body;
    }

    Statement* last() const { return body->lastStatement(); }

    // Builds x = 1 as an expression statement and appends it to the innermost open block.
    void assignX() {
        builder.exprId("x");
        builder.exprNar(1);
        builder.exprAssignment(NK_ASSIGN);
        builder.exprStatement();
    }

    BlockStatement* body = nullptr;
};

// The operands go on in order, init then cond then step, and then the body statement follows.
// forEnd pops all four in one statement. A while takes its condition before its body, and a
// do-while takes its body before its condition.
TEST_F(BodyTest, ForWhileAndDoWhile) {
    builder.forBegin();
    builder.exprId("x");
    builder.exprNar(0);
    builder.exprAssignment(NK_ASSIGN);
    builder.exprId("x");
    builder.exprNar(3);
    builder.exprBinary(NK_LESS);
    builder.exprId("x");
    builder.exprPostIncrement();
    assignX();
    builder.forEnd();
    auto* loop = dynamic_cast<ForStatement*>(last());
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->init.nodeKind(), NK_ASSIGN);
    EXPECT_EQ(loop->cond.nodeKind(), NK_LESS);
    EXPECT_EQ(loop->step.nodeKind(), NK_POST_INCREMENT);
    EXPECT_NE(dynamic_cast<ExprStatement*>(loop->body.get()), nullptr);

    builder.whileBegin();
    builder.exprTrue();
    builder.emptyStatement();
    builder.whileEnd();
    auto* whileLoop = dynamic_cast<WhileStatement*>(last());
    ASSERT_NE(whileLoop, nullptr);
    EXPECT_EQ(whileLoop->cond.intValue(), 1);
    EXPECT_NE(dynamic_cast<EmptyStatement*>(whileLoop->body.get()), nullptr);

    builder.doWhileBegin();
    assignX();
    builder.exprFalse();
    builder.doWhileEnd();
    auto* doLoop = dynamic_cast<DoWhileStatement*>(last());
    ASSERT_NE(doLoop, nullptr);
    EXPECT_EQ(doLoop->cond.intValue(), 0);

    EXPECT_EQ(body->statements.size(), 3u);
    EXPECT_TRUE(stack().empty());
    builder.declFuncEnd();
}

// ifEnd(true) takes the statement after ifElse as the false case, while ifEnd(false) leaves
// falseCase null.
TEST_F(BodyTest, IfWithAndWithoutElse) {
    builder.ifBegin();
    builder.exprTrue();
    assignX();
    builder.ifElse();
    builder.emptyStatement();
    builder.ifEnd(true);
    auto* withElse = dynamic_cast<IfStatement*>(last());
    ASSERT_NE(withElse, nullptr);
    EXPECT_NE(dynamic_cast<ExprStatement*>(withElse->trueCase.get()), nullptr);
    EXPECT_NE(dynamic_cast<EmptyStatement*>(withElse->falseCase.get()), nullptr);

    builder.ifBegin();
    builder.exprTrue();
    assignX();
    builder.ifEnd(false);
    auto* withoutElse = dynamic_cast<IfStatement*>(last());
    ASSERT_NE(withoutElse, nullptr);
    EXPECT_EQ(withoutElse->falseCase, nullptr);
    EXPECT_EQ(body->statements.size(), 2u);
    builder.declFuncEnd();
}

// A block opens a third frame. The inner x hides the global x and counts as f's one local
// variable. Ending the block closes that frame, so x resolves to the global again, while the
// assignment built inside the block stays bound to the inner x.
TEST_F(BodyTest, BlocksNestWithTheirOwnScopes) {
    const binding_t outer = lookup("x");
    builder.blockStatementBegin();
    EXPECT_EQ(builder.frameCount(), 3u);
    builder.typeInt(0);
    builder.declVar("x", false);  // hides the global x
    const binding_t inner = lookup("x");
    EXPECT_NE(inner, outer);
    EXPECT_EQ(builder.function()->localVariables.size(), 1u);
    assignX();
    builder.blockStatementEnd();
    EXPECT_EQ(builder.frameCount(), 2u);
    EXPECT_EQ(lookup("x"), outer);

    auto* block = dynamic_cast<BlockStatement*>(last());
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->statements.size(), 1u);
    auto* assignment = dynamic_cast<ExprStatement*>(block->statements[0]);
    ASSERT_NE(assignment, nullptr);
    EXPECT_EQ(assignment->expr.operandAt(0).binding(), inner);
    builder.declFuncEnd();
}

TEST_F(BodyTest, AssertAndExpressionStatements) {
    builder.exprTrue();
    builder.assertStatement();
    EXPECT_NE(dynamic_cast<AssertStatement*>(last()), nullptr);
    assignX();
    EXPECT_NE(dynamic_cast<ExprStatement*>(last()), nullptr);
    builder.declFuncEnd();
}

// typeBoundedInt pops 0 and 3 to push int[0,3]. iterationBegin takes that type and opens a frame
// in which i is declared as a constant, and iterationEnd closes the frame again.
TEST_F(BodyTest, RangedLoopVariableIsConstantInItsOwnScope) {
    builder.exprNar(0);
    builder.exprNar(3);
    builder.typeBoundedInt(0);
    builder.iterationBegin("i");
    EXPECT_EQ(builder.frameCount(), 3u);
    const binding_t i = lookup("i");
    EXPECT_EQ(i.declaredType().kindCode(), NK_CONSTANT);
    assignX();
    builder.iterationEnd("i");
    EXPECT_EQ(builder.frameCount(), 2u);
    auto* loop = dynamic_cast<IterationStatement*>(last());
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->symbol, i);
    EXPECT_NE(dynamic_cast<ExprStatement*>(loop->body.get()), nullptr);
    builder.declFuncEnd();
}

// whileEnd with no body statement built gives the loop an EmptyStatement as its body.
TEST_F(BodyTest, EndsWithoutAStatementGetAnEmptyBody) {
    builder.whileBegin();
    builder.exprTrue();
    builder.whileEnd();
    auto* loop = dynamic_cast<WhileStatement*>(last());
    ASSERT_NE(loop, nullptr);
    EXPECT_NE(dynamic_cast<EmptyStatement*>(loop->body.get()), nullptr);
    builder.declFuncEnd();
}

// Two blocks left open make four frames. declFuncEnd closes all of them at once, discards the open
// blocks together with their statements, and leaves no current function.
TEST_F(BodyTest, BlockLeftOpenIsDiscardedWithItsFrame) {
    builder.blockStatementBegin();
    builder.blockStatementBegin();
    assignX();
    EXPECT_EQ(builder.frameCount(), 4u);
    builder.declFuncEnd();
    EXPECT_EQ(builder.frameCount(), 1u);
    EXPECT_TRUE(body->statements.empty());
    EXPECT_EQ(builder.function(), nullptr);
}

// A syntax error cut f short inside an inner block, so declFuncEnd never ran
// for it; the next function must neither take f's open block as its own nor
// destroy a body that a record holds.
TEST_F(BodyTest, FunctionCutShortKeepsItsBodyWhenTheNextOneIsBuilt) {
    // The open inner block belongs to f, so functionBegin for g must start g with its own fresh
    // body.
    functiondef_t* f = builder.function();
    builder.blockStatementBegin();
    assignX();

    functionBegin("g", false);
    functiondef_t* g = builder.function();
    ASSERT_NE(g, f);
    assignX();
    builder.declFuncEnd();

    // f's body is the same object as before and received nothing, because the assignment went into
    // the discarded inner block.
    EXPECT_EQ(f->body, body);
    EXPECT_TRUE(body->statements.empty());
    ASSERT_NE(g->body, nullptr);
    EXPECT_EQ(g->body->statements.size(), 1u);
    EXPECT_EQ(builder.function(), nullptr);
    // The system, destroyed after the builder, releases both bodies once.
}

// Each of the five member-function pointers is called in turn and must throw NotSupportedException
// with the text "<name> is not supported". declFuncEnd then closes f, which is still open.
TEST_F(BodyTest, UnsupportedStatementsAreRefused) {
    struct Case {
        void (ParserBuilder::*op)();
        const char* message;
    };
    for (const Case& c : {Case{&ParserBuilder::breakStatement, "breakStatement is not supported"},
                          Case{&ParserBuilder::continueStatement, "continueStatement is not supported"},
                          Case{&ParserBuilder::switchStatement, "switchStatement is not supported"},
                          Case{&ParserBuilder::caseBegin, "caseBegin is not supported"},
                          Case{&ParserBuilder::defaultBegin, "defaultBegin is not supported"}}) {
        try {
            (builder.*c.op)();
            FAIL() << "no exception for " << c.message;
        } catch (const NotSupportedException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    builder.declFuncEnd();
}

}  // namespace
}  // namespace VESK
