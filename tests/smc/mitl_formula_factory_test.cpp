// The formula factory that the compiler's MITL translation builds through:
// each operation makes the node of its connective over the operands it is
// handed, and refuses an operand that is no formula.
#include <gtest/gtest.h>

#include "runtime/constant.h"
#include "runtime/runtime_errors.h"
#include "smc/mitl_formula_factory.h"
#include "smc/mitl_testing.h"

namespace {

using namespace mitltest;

// The tests use pVar, qVar, instanceVar, scope and boolT without declaring them here, so these
// come from MitlFixture or the mitltest namespace; each helper call builds a fresh atom, so every
// case gets its own operands.
class MitlFormulaFactoryTest : public ::testing::Test, protected MitlFixture {
protected:
    // The atoms p and q as the compiler would hand them to the factory.
    ExpressionRef atomP() { return factory.makeAtom(ExpressionRef(pVar.get()), source("p")); }
    ExpressionRef atomQ() { return factory.makeAtom(ExpressionRef(qVar.get()), source("q")); }
    // Each call declares a new boolean identifier in the fixture's scope; the factory keeps it as
    // the atom's source expression, and the atom case expects that atom to print as p.
    VESK::expression_t source(const char* name) {
        return VESK::expression_t::makeIdentifier(scope.declare(name, boolT, nullptr));
    }
    // The factory hands back a plain ExpressionRef, so it is cast back to MitlExpr for the shared
    // text helper; a result that is not a MitlExpr would reach text as a null MitlRef.
    static std::string printed(const ExpressionRef& e) { return text(MitlRef(dynamic_cast<smc::MitlExpr*>(e.get()))); }

    smc::MitlFormulaFactory factory;
};

TEST_F(MitlFormulaFactoryTest, EachOperationMakesItsConnective) {
    struct Case {
        const char* name;
        ExpressionRef formula;
        const char* text;
    };
    // The whole array is built before any comparison runs, so a throw from any factory call fails
    // the test before a single text is checked.
    const Case cases[] = {
        {"atom", atomP(), "p"},
        {"until", factory.makeUntil(atomP(), atomQ(), 2, 5, 0), "(pU[2;5]q)"},
        {"release", factory.makeRelease(atomP(), atomQ(), 0, 1.5, 0), "(pR[0;1.5]q)"},
        {"conjunction", factory.makeConjunction(atomP(), atomQ()), "(p/\\q)"},
        {"disjunction", factory.makeDisjunction(atomP(), atomQ()), "(p\\/q)"},
        {"next", factory.makeNext(atomQ()), "(X q)"},
        {"nested", factory.makeDisjunction(factory.makeNext(atomP()), factory.makeUntil(atomP(), atomQ(), 0, 1, 0)),
         "((X p)\\/(pU[0;1]q))"},
        {"exists", factory.makeExists(instanceVar.get(), atomP(), 0), "(="},
        {"forall", factory.makeForall(instanceVar.get(), atomP(), 0), "(="},
    };
    // The case name is streamed as the failure message, so a mismatch says which connective
    // printed wrongly.
    for (const Case& c : cases) EXPECT_EQ(printed(c.formula), c.text) << c.name;
}

TEST_F(MitlFormulaFactoryTest, QuantifiersKeepTheirVariableAndTemplate) {
    // The quantifier is built with template index 3 to show that the value the factory is given
    // comes back unchanged from getTemplateIndex.
    const ExpressionRef forall = factory.makeForall(instanceVar.get(), atomP(), 3);
    auto* node = dynamic_cast<smc::MitlForall*>(forall.get());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getVariable().get(), instanceVar.get());
    EXPECT_EQ(node->getTemplateIndex(), 3);
    // A quantifier straight from the factory has no instances yet; in the rewriting tests it is
    // expanded only when alter reaches it.
    EXPECT_FALSE(node->isExpanded());
}

TEST_F(MitlFormulaFactoryTest, AnOperandThatIsNoFormulaIsAnInternalFault) {
    // A Constant is an expression but not a MitlExpr, so each operation must reject it with Bug in
    // whichever operand slot it sits.
    const ExpressionRef plain(new Constant(1));
    EXPECT_THROW(factory.makeNext(plain), Bug);
    EXPECT_THROW(factory.makeConjunction(atomP(), plain), Bug);
    EXPECT_THROW(factory.makeUntil(plain, atomQ(), 0, 1, 0), Bug);
    // An empty expression as the atom's operand is refused in the same way, even when the source
    // identifier is valid.
    EXPECT_THROW(factory.makeAtom(ExpressionRef(), source("r")), Bug);
}

}  // namespace
