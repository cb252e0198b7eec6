// The type checker frame: the compile-time rule, the walk over a system and
// the recording of diagnostics.
#include "typecheck/type_checker.h"

#include <gtest/gtest.h>

#include <vector>

#include "reader/system_builder.h"

namespace VESK {
namespace {

// The builder calls lay out globals N, v and D, template parameters k, r and d, and template P,
// which holds constant L, location A and a self-loop edge on A.
class TypeCheckerTest : public ::testing::Test {
protected:
    TypeCheckerTest() {
        b.typeInt(1);
        b.exprNar(3);
        b.declVar("N", true);
        b.typeInt(0);
        b.declVar("v", false);
        b.typeDouble(1);
        b.exprDouble(1.5);
        b.declVar("D", true);
        b.typeInt(1);
        b.declParameter("k", false);
        b.typeInt(0);
        b.declParameter("r", true);
        b.typeDouble(1);
        b.declParameter("d", false);
        b.procBegin("P", true, "", "");
        b.typeInt(1);
        b.exprNar(1);
        b.declVar("L", true);
        b.procState("A", false, false);
        b.procEdgeBegin("A", "A", true, "SKIP");
        b.procEdgeEnd("A", "A");
        b.procEnd();
    }

    // Looks the name up in the first template's scope, which also reaches the globals (N and D are
    // found this way); a failed lookup marks the test failed but still returns an identifier for
    // the default binding.
    expression_t identifier(const char* name) {
        binding_t binding;
        scope_t scope = system.templates().front().declarations.scope;
        EXPECT_TRUE(scope.lookup(name, binding)) << name;
        return expression_t::makeIdentifier(binding);
    }

    TimedAutomataSystem system;
    SystemBuilder b{system};
};

// Constants and constant int parameters are known; the variable v, the reference r and the
// constant double parameter d are not; a sum is known only when both operands are, and random(3)
// never is.
TEST_F(TypeCheckerTest, KnownAtCompileTime) {
    TypeChecker checker(system, false);
    struct Case {
        const char* text;
        expression_t e;
        bool known;
    };
    const Case cases[] = {
        {"3", expression_t::makeInt(3), true},
        {"N", identifier("N"), true},
        {"v", identifier("v"), false},
        {"D (global double constant)", identifier("D"), true},
        {"k (constant parameter)", identifier("k"), true},
        {"r (reference parameter)", identifier("r"), false},
        {"d (constant double parameter)", identifier("d"), false},
        {"L (template constant)", identifier("L"), true},
        {"N + k", expression_t::makeBinaryNode(NK_ADD, identifier("N"), identifier("k")), true},
        {"N + v", expression_t::makeBinaryNode(NK_ADD, identifier("N"), identifier("v")), false},
        {"random(3)", expression_t::makeUnaryNode(NK_RANDOM, expression_t::makeInt(3)), false},
    };
    for (const Case& c : cases) EXPECT_EQ(checker.knownAtCompileTime(c.e), c.known) << c.text;
}

// A checker that notes the template it is in at every location and edge.
class TemplateProbe : public TypeChecker {
public:
    using TypeChecker::TypeChecker;
    // Each override records the checker's current template, so the order of entries mirrors the
    // order of the walk's callbacks.
    void onLocation(locationdef_t&) override { seen.push_back(currentTemplate()); }
    void onEdge(edgedef_t&) override { seen.push_back(currentTemplate()); }
    void onSystemEnd(TimedAutomataSystem&) override { seen.push_back(currentTemplate()); }
    std::vector<const templatedef_t*> seen;
};

// Both the location and the edge see P, and the system end sees nullptr: the current template is
// cleared once P is left.
TEST_F(TypeCheckerTest, WalkKnowsTheCurrentTemplate) {
    TemplateProbe probe(system, false);
    system.traverse(probe);
    const templatedef_t* templ = &system.templates().front();
    EXPECT_EQ(probe.seen, (std::vector<const templatedef_t*>{templ, templ, nullptr}));
}

// With the constructor flag set to true, refinement() reports true; this model raises no errors or
// warnings and, having no I/O declarations, keeps the sync style None.
TEST_F(TypeCheckerTest, WalkOverAModelRecordsNothingYet) {
    TypeChecker checker(system, true);
    system.traverse(checker);
    EXPECT_TRUE(system.errorList().empty());
    EXPECT_TRUE(system.warningList().empty());
    EXPECT_TRUE(checker.refinement());
    EXPECT_EQ(checker.syncStyle(), SyncStyle::None);
}

// Each diagnostic keeps the start and end of the span it was raised at and an empty context;
// errors and warnings go to separate lists, and errorAtType files into the error list.
TEST_F(TypeCheckerTest, DiagnosticsAreRecordedAtTheirSpans) {
    TypeChecker checker(system, false);
    checker.errorAtExpression(expression_t::makeInt(1, textspan_t{5, 9}), "$Bad");
    checker.errorAtType(type_t::makePrimitive(NK_INT, textspan_t{2, 3}), "$Worse");
    checker.warnAt(expression_t::makeInt(1, textspan_t{7, 8}), "$Careful");
    ASSERT_EQ(system.errorList().size(), 2u);
    EXPECT_EQ(system.errorList()[0].startPosition, 5u);
    EXPECT_EQ(system.errorList()[0].endPosition, 9u);
    EXPECT_EQ(system.errorList()[0].message, "$Bad");
    EXPECT_EQ(system.errorList()[0].context, "");
    EXPECT_EQ(system.errorList()[1].startPosition, 2u);
    ASSERT_EQ(system.warningList().size(), 1u);
    EXPECT_EQ(system.warningList()[0].endPosition, 8u);
}

}  // namespace
}  // namespace VESK
