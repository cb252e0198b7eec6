// Expression builder: spawn, exit, numOf and the quantifiers over dynamic
// templates, with member access on their process variables.
#include "reader/expression_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VESK {
namespace {

// Sets a position, then declares two dynamic templates. Both have a member v, a clock in Q and a
// double in R, so a dot's result type shows which template it resolved to. Q also has a location
// member L.
class DynamicTest : public ::testing::Test {
protected:
    DynamicTest() {
        builder.recordPosition(1, 0, 1, "/nta/template");
        builder.markPosition(70, 80);
        q = dynamicTemplate("Q");
        r = dynamicTemplate("R");
        qVariable = q->declarations.scope.declare("v", type_t::makePrimitive(NK_CLOCK), nullptr);
        q->declarations.scope.declare("L", type_t::makePrimitive(NK_LOCATION), nullptr);
        r->declarations.scope.declare("v", type_t::makePrimitive(NK_DOUBLE), nullptr);
    }

    // isDefined marks the body as given. Without it a quantifier's begin throws "Template
    // referenced before used", as the test further down shows.
    templatedef_t* dynamicTemplate(const char* name) {
        templatedef_t& templ = system.declareDynamicTemplate(name, scope_t::makeRoot());
        templ.isDefined = 1;
        return &templ;
    }

    std::vector<expression_t>& stack() { return builder.fragmentStack(); }
    const expression_t& top() { return stack().back(); }

    // The readers' sequence for the head of a quantifier over a template.
    void forAllBegin(const char* variable, const char* templateName) {
        // The template identifier must be on the stack before the begin. It ends up as operand 1
        // of the finished quantifier.
        builder.exprId(templateName);
        builder.exprForAllDynamicBegin(variable, templateName);
    }

    TimedAutomataSystem system;
    ExpressionBuilder builder{system};
    templatedef_t* q = nullptr;
    templatedef_t* r = nullptr;
    binding_t qVariable;
};

// spawn(n) consumes the template identifier and n arguments. Here 3 entries become one NK_SPAWN,
// with the identifier at operand 0 and the arguments in order after it. Its type is the
// identifier's type.
TEST_F(DynamicTest, SpawnTakesTheTemplateAndItsArguments) {
    builder.exprId("Q");
    const type_t templateType = top().typeOf();
    builder.exprNar(1);
    builder.exprNar(2);
    builder.exprSpawn(2);
    ASSERT_EQ(stack().size(), 1u);
    EXPECT_EQ(top().nodeKind(), NK_SPAWN);
    ASSERT_EQ(top().operandCount(), 3u);
    EXPECT_EQ(top().operandAt(0).nodeKind(), NK_IDENTIFIER);
    EXPECT_EQ(top().operandAt(2).intValue(), 2);
    EXPECT_EQ(top().typeOf(), templateType);

    builder.exprId("Q");
    builder.exprSpawn(0);
    EXPECT_EQ(top().operandCount(), 1u);
}

// exit consumes nothing and pushes a void node. numOf consumes the template identifier, leaving
// the exit and the NK_INT node: 2 entries.
TEST_F(DynamicTest, ExitAndNumOf) {
    builder.exprExit();
    EXPECT_EQ(top().nodeKind(), NK_EXIT);
    EXPECT_EQ(top().typeOf().kindCode(), NK_VOID);
    builder.exprId("Q");
    builder.exprNumOf();
    ASSERT_EQ(stack().size(), 2u);
    EXPECT_EQ(top().nodeKind(), NK_NUMOF);
    EXPECT_EQ(top().typeOf().kindCode(), NK_INT);
    EXPECT_EQ(top().operandAt(0).nodeKind(), NK_IDENTIFIER);
}

// ---------------------------------------------------------------------------
// Quantifier kinds and types

enum class Body { Plain, Until, Atom };

// begin and end are the builder operations under test. kind is the expected node kind; type is the
// expected kind of its type.
struct EndCase {
    void (ExpressionBuilder::*begin)(const char*, const char*);
    void (ExpressionBuilder::*end)(const char*);
    Body body;
    nodekind_t kind;
    nodekind_t type;  // NK_UNKNOWN: the type of the body
};

class DynamicEndTest : public DynamicTest, public ::testing::WithParamInterface<EndCase> {};

// The begin opens a frame that binds p as a process variable. The end closes it and folds the
// identifier and the body into a node with 3 operands: the process variable, the template
// identifier and the body.
TEST_P(DynamicEndTest, BuildsTheNodeOfTheBody) {
    const EndCase& c = GetParam();
    builder.exprId("Q");
    (builder.*c.begin)("p", "Q");
    EXPECT_EQ(builder.frameCount(), 2u);
    builder.exprId("p");
    EXPECT_EQ(top().typeOf().kindCode(), NK_PROCESS_VARIABLE);
    builder.exprDot("v");
    builder.exprNar(3);
    builder.exprBinary(NK_LESS);
    const expression_t comparison = top();
    // Wrapping the body in eventually switches forall and exists to their MITL kinds. Sum keeps
    // NK_DYNAMIC_SUM.
    if (c.body == Body::Until) {
        builder.exprMitlEventually(0, 5);
    } else if (c.body == Body::Atom) {
        builder.exprMitlAtom();
    }
    const type_t bodyType = top().typeOf();
    (builder.*c.end)("p");

    EXPECT_EQ(builder.frameCount(), 1u);
    ASSERT_EQ(stack().size(), 1u);
    const expression_t& e = top();
    EXPECT_EQ(e.nodeKind(), c.kind);
    ASSERT_EQ(e.operandCount(), 3u);
    EXPECT_EQ(e.operandAt(0).typeOf().kindCode(), NK_PROCESS_VARIABLE);
    EXPECT_EQ(e.operandAt(1).nodeKind(), NK_IDENTIFIER);
    if (c.body == Body::Atom) {
        // The atom is unwrapped into a copy of its operand.
        EXPECT_EQ(e.operandAt(2).nodeKind(), NK_LESS);
        EXPECT_NE(e.operandAt(2), comparison);
        EXPECT_TRUE(e.operandAt(2).sameAs(comparison));
    } else if (c.body == Body::Plain) {
        EXPECT_EQ(e.operandAt(2), comparison);
    }
    // Sum takes the type of its body, whatever the body is. Forall and exists are bool, and
    // foreach is int.
    if (c.type == NK_UNKNOWN) EXPECT_EQ(e.typeOf(), bodyType);
    else
        EXPECT_EQ(e.typeOf().kindCode(), c.type);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, DynamicEndTest,
    ::testing::Values(EndCase{&ExpressionBuilder::exprForAllDynamicBegin, &ExpressionBuilder::exprForAllDynamicEnd,
                              Body::Plain, NK_DYNAMIC_FORALL, NK_BOOL},
                      EndCase{&ExpressionBuilder::exprForAllDynamicBegin, &ExpressionBuilder::exprForAllDynamicEnd,
                              Body::Until, NK_MITL_DYNAMIC_FORALL, NK_BOOL},
                      EndCase{&ExpressionBuilder::exprForAllDynamicBegin, &ExpressionBuilder::exprForAllDynamicEnd,
                              Body::Atom, NK_DYNAMIC_FORALL, NK_BOOL},
                      EndCase{&ExpressionBuilder::exprExistsAllDynamicBegin,
                              &ExpressionBuilder::exprExistsAllDynamicEnd, Body::Plain, NK_DYNAMIC_EXISTS, NK_BOOL},
                      EndCase{&ExpressionBuilder::exprExistsAllDynamicBegin,
                              &ExpressionBuilder::exprExistsAllDynamicEnd, Body::Until, NK_MITL_DYNAMIC_EXISTS,
                              NK_BOOL},
                      EndCase{&ExpressionBuilder::exprSumDynamicBegin, &ExpressionBuilder::exprSumDynamicEnd,
                              Body::Plain, NK_DYNAMIC_SUM, NK_UNKNOWN},
                      EndCase{&ExpressionBuilder::exprSumDynamicBegin, &ExpressionBuilder::exprSumDynamicEnd,
                              Body::Until, NK_DYNAMIC_SUM, NK_UNKNOWN},
                      EndCase{&ExpressionBuilder::exprForeachDynamicBegin, &ExpressionBuilder::exprForeachDynamicEnd,
                              Body::Plain, NK_FOREACH, NK_INT}));

// ---------------------------------------------------------------------------
// Member access on a process variable

TEST_F(DynamicTest, MemberAccessFindsTheTemplatesNames) {
    // Dot on p builds NK_PROCESS_MEMBER. Operand 0 is bound to Q's v and operand 1 is the p
    // expression itself. A location member reads as bool, and no access opens a frame.
    forAllBegin("p", "Q");
    builder.exprId("p");
    const expression_t p = top();
    builder.exprDot("v");
    EXPECT_EQ(top().nodeKind(), NK_PROCESS_MEMBER);
    EXPECT_EQ(top().operandAt(0).binding(), qVariable);
    EXPECT_EQ(top().operandAt(1), p);
    EXPECT_EQ(top().typeOf().kindCode(), NK_CLOCK);

    builder.exprId("p");
    builder.exprDot("L");
    EXPECT_EQ(top().typeOf().kindCode(), NK_BOOL);
    EXPECT_EQ(builder.frameCount(), 2u);
}

// Before throwing, the builder replaces p with a bool constant, so the stack keeps one entry for
// the reader's later calls.
TEST_F(DynamicTest, UnknownMemberLeavesFalseAndThrows) {
    forAllBegin("p", "Q");
    builder.exprId("p");
    try {
        builder.exprDot("w");
        FAIL() << "no exception";
    } catch (const TypeException& e) {
        EXPECT_STREQ(e.what(), "$Unknown_identifier: w");
    }
    EXPECT_EQ(top().nodeKind(), NK_CONSTANT);
    EXPECT_EQ(top().typeOf().kindCode(), NK_BOOL);
    EXPECT_EQ(builder.frameCount(), 2u);
}

// The inner sum rebinds p to R, so v is R's double. Its end restores p to Q, so v binds to
// qVariable again.
TEST_F(DynamicTest, NestedQuantifiersOverOneNameRestoreTheOuterTemplate) {
    forAllBegin("p", "Q");
    builder.exprId("R");
    builder.exprSumDynamicBegin("p", "R");
    builder.exprId("p");
    builder.exprDot("v");
    EXPECT_EQ(top().typeOf().kindCode(), NK_DOUBLE);
    builder.exprSumDynamicEnd("p");
    builder.exprId("p");
    builder.exprDot("v");
    EXPECT_EQ(top().operandAt(0).binding(), qVariable);
    builder.exprBinary(NK_AND);
    builder.exprForAllDynamicEnd("p");
    EXPECT_EQ(builder.frameCount(), 1u);
    ASSERT_EQ(stack().size(), 1u);

    // After the outer end nothing is left for the name.
    scope_t frame = scope_t::makeNested(builder.topFrame());
    // A fresh frame declares p with the process-variable type. The dot still throws, so the link
    // to a template comes from the quantifier, not from p's declared type.
    frame.declare("p", type_t::makePrimitive(NK_PROCESS_VARIABLE), nullptr);
    builder.enterScope(frame);
    builder.exprId("p");
    EXPECT_THROW(builder.exprDot("v"), TypeException);
    builder.leaveScope();
}

// ---------------------------------------------------------------------------
// Failures of the begin operations

struct UnknownCase {
    void (ExpressionBuilder::*begin)(const char*, const char*);
    void (ExpressionBuilder::*end)(const char*);
    const char* message;
};

class UnknownTemplateTest : public DynamicTest, public ::testing::WithParamInterface<UnknownCase> {};

// The begin opens its frame before throwing, so frameCount is 2. The matching end pops exactly
// that frame and leaves one stack entry.
TEST_P(UnknownTemplateTest, BeginThrowsAndTheEndPopsOnlyItsFrame) {
    const UnknownCase& c = GetParam();
    // "x" names a global clock: not a dynamic template.
    system.declareVariable(system.globalDeclarations(), type_t::makePrimitive(NK_CLOCK), "x", expression_t());
    builder.exprId("x");
    try {
        (builder.*c.begin)("p", "x");
        FAIL() << "no exception";
    } catch (const TypeException& e) {
        EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(builder.frameCount(), 2u);
    builder.exprNar(1);
    (builder.*c.end)("p");
    EXPECT_EQ(builder.frameCount(), 1u);
    EXPECT_EQ(stack().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Begins, UnknownTemplateTest,
    ::testing::Values(UnknownCase{&ExpressionBuilder::exprForAllDynamicBegin, &ExpressionBuilder::exprForAllDynamicEnd,
                                  "Unknown dynamic template x used in for all"},
                      UnknownCase{&ExpressionBuilder::exprExistsAllDynamicBegin,
                                  &ExpressionBuilder::exprExistsAllDynamicEnd,
                                  "Unknown dynamic template x used in  exists"},
                      UnknownCase{&ExpressionBuilder::exprSumDynamicBegin, &ExpressionBuilder::exprSumDynamicEnd,
                                  "Unknown dynamic template x used in sum"},
                      UnknownCase{&ExpressionBuilder::exprForeachDynamicBegin,
                                  &ExpressionBuilder::exprForeachDynamicEnd,
                                  "Unknown dynamic template x used in foreach"}));

// Ahead is declared without isDefined being set.
TEST_F(DynamicTest, TemplateReferencedBeforeItsBodyIsRefused) {
    system.declareDynamicTemplate("Ahead", scope_t::makeRoot());
    builder.exprId("Ahead");
    try {
        builder.exprExistsAllDynamicBegin("p", "Ahead");
        FAIL() << "no exception";
    } catch (const TypeException& e) {
        EXPECT_STREQ(e.what(), "Template referenced before used");
    }
    // The end still pops the frame the failed begin opened.
    builder.exprTrue();
    builder.exprExistsAllDynamicEnd("p");
    EXPECT_EQ(builder.frameCount(), 1u);
}

TEST_F(DynamicTest, EndWhoseBeginWasSkippedKeepsTheEnclosingFrames) {
    // The reader skips the begin when the template identifier is unknown.
    forAllBegin("p", "Q");
    // The unknown identifier throws, and the reader then skips the begin, as the comment above
    // says.
    EXPECT_THROW(builder.exprId("Zz"), TypeException);
    builder.exprTrue();
    // An end without its own begin does not pop the forall's frame.
    builder.exprSumDynamicEnd("s");
    EXPECT_EQ(builder.frameCount(), 2u);
    builder.exprId("p");
    builder.exprDot("v");  // the outer quantifier is still in force
    builder.exprBinary(NK_AND);
    builder.exprForAllDynamicEnd("p");
    EXPECT_EQ(builder.frameCount(), 1u);
    ASSERT_EQ(stack().size(), 1u);
    EXPECT_EQ(top().nodeKind(), NK_DYNAMIC_FORALL);

    // At the global level the same end leaves the global frame alone.
    EXPECT_THROW(builder.exprId("Zz"), TypeException);
    builder.exprTrue();
    // At the global level the unmatched end leaves both the frame and the stack as they were: the
    // forall node and true remain.
    builder.exprForAllDynamicEnd("p");
    EXPECT_EQ(builder.frameCount(), 1u);
    EXPECT_EQ(builder.topFrame(), system.globalDeclarations().scope);
    EXPECT_EQ(stack().size(), 2u);
}

}  // namespace
}  // namespace VESK
