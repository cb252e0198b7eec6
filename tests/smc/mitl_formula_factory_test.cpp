// The formula of an MITL query compiled into this layer's node classes: the
// classes the compiler's requests map to, the printed formula, and the
// quantifier's iterator and template.
#include <gtest/gtest.h>

#include "compiler/compiled_model.h"
#include "runtime/runtime_errors.h"
#include "smc/mitl_formula_factory.h"
#include "smc/mitl_nodes.h"

#include <sstream>
#include <string>

namespace {

using bytecode_testing::automaton;
using bytecode_testing::CompiledModel;
using bytecode_testing::location;
using bytecode_testing::nta;

std::string printed(const smc::MitlRef& formula) {
    std::ostringstream out;
    formula->print(out);
    return out.str();
}

class MitlFormulaFactory : public ::testing::Test {
protected:
    void SetUp() override {
        model.document(
            nta("dynamic Job(int[0,9] id); bool a, b;",
                automaton("Job", "int[0,9] id", "int[0,20] x = 7;", location("run") + "<init ref=\"run\"/>") +
                    automaton("Main", "", "", location("m0") + "<init ref=\"m0\"/>"),
                "system Main;"));
        model.compile();
    }
    smc::MitlRef compile(const std::string& query) {
        return smc::compileMitlFormula(*model.compiler, model.query(query).operandAt(0));
    }

    CompiledModel model;
};

TEST_F(MitlFormulaFactory, OperatorsBecomeTheirNodeClasses) {
    const struct {
        const char* query;
        const char* text;
    } cases[] = {
        {"Pr (a U[2,10] b)", "(aU[2;10]b)"}, {"Pr (a R[0,3] b)", "(aR[0;3]b)"},  {"Pr (X a)", "(X a)"},
        {"Pr ((X a) && b)", "((X a)/\\b)"},  {"Pr ((X a) || b)", "((X a)\\/b)"},
    };
    for (const auto& c : cases) {
        const smc::MitlRef formula = compile(c.query);
        EXPECT_EQ(printed(formula), c.text) << c.query;
    }
    const smc::MitlRef until = compile("Pr (a U[2,10] b)");
    const auto* u = dynamic_cast<const smc::MitlUntil*>(until.get());
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->getLower(), 2.0);
    EXPECT_EQ(u->getUpper(), 10.0);
    EXPECT_EQ(u->getMarker(), 0);
    EXPECT_NE(dynamic_cast<const smc::MitlAtom*>(u->getLeft().get()), nullptr);
    EXPECT_NE(dynamic_cast<const smc::MitlRelease*>(compile("Pr ([][1,4] a)").get()), nullptr);
    EXPECT_NE(dynamic_cast<const smc::MitlConj*>(compile("Pr ((X a) && b)").get()), nullptr);
    EXPECT_NE(dynamic_cast<const smc::MitlDisj*>(compile("Pr ((X a) || b)").get()), nullptr);
    EXPECT_NE(dynamic_cast<const smc::MitlNext*>(compile("Pr (X a)").get()), nullptr);
}

TEST_F(MitlFormulaFactory, QuantifiersKeepTheirIteratorAndTemplate) {
    const smc::MitlRef formula = compile("Pr (<>[0,9] exists (j : Job) ((<>[0,5] (j.x > 3))))");
    const auto* until = dynamic_cast<const smc::MitlUntil*>(formula.get());
    ASSERT_NE(until, nullptr);
    const auto* exists = dynamic_cast<const smc::MitlExists*>(until->getRight().get());
    ASSERT_NE(exists, nullptr);
    EXPECT_FALSE(exists->isExpanded());
    EXPECT_EQ(exists->getTemplateIndex(), 0);
    EXPECT_EQ(exists->getVariable()->getName(), "EXISTS");
    EXPECT_NE(dynamic_cast<const smc::MitlUntil*>(exists->getBody().get()), nullptr);
}

TEST_F(MitlFormulaFactory, AStateFormulaIsNoFormula) {
    EXPECT_THROW(smc::compileMitlFormula(*model.compiler, model.expression("a && b")), Bug);
}

}  // namespace
