/*
 * Checks the text that variableDeclarationText and writeFunctionDefinition produce for
 * declarations built directly in a TimedAutomataSystem. Helpers build integer, range and
 * array-size types and declare a global variable, returning its text. The tests compare that text
 * for prefixes, ranges, arrays, records and whole function bodies with locals and statements.
 */
#include <gtest/gtest.h>

#include "model/declaration_text.h"
#include "model/statement.h"
#include "model/system.h"

using namespace VESK;

namespace {

class DeclarationTextTest : public ::testing::Test {
protected:
    TimedAutomataSystem sys;
    // Every variable and function in these tests is declared in the system's global declarations.
    declarations_t& g = sys.globalDeclarations();
    type_t intT = type_t::makePrimitive(NK_INT);

    expression_t num(int32_t v) { return expression_t::makeInt(v); }
    type_t range(int32_t lo, int32_t hi) { return type_t::makeRange(intT, num(lo), num(hi)); }
    // An array size is the range 0 .. n - 1, with the upper bound left as a subtraction node
    // rather than a folded number, yet the printer writes it as [n].
    type_t sized(int32_t n) {
        return type_t::makeRange(intT, num(0),
                                 expression_t::makeBinaryNode(NK_SUBTRACT, num(n), num(1), NO_SPAN, intT));
    }
    std::string declare(const type_t& t, const std::string& name, const expression_t& init = expression_t()) {
        return variableDeclarationText(sys.declareVariable(g, t, name, init));
    }
};

}  // namespace

TEST_F(DeclarationTextTest, Variables) {
    EXPECT_EQ(declare(intT, "a"), "int a");
    EXPECT_EQ(declare(intT, "b", num(3)), "int b = 3");
    EXPECT_EQ(declare(range(0, 10), "c"), "int[0,10] c");
    // The range -32767 .. 32767 under const prints as plain int, with no bounds.
    EXPECT_EQ(declare(type_t::makePrefixed(range(-32767, 32767), NK_CONSTANT), "d", num(1)), "const int d = 1");
    EXPECT_EQ(declare(type_t::makePrimitive(NK_CLOCK), "x"), "clock x");
    type_t chan = type_t::makePrefixed(type_t::makePrefixed(type_t::makePrimitive(NK_CHANNEL), NK_BROADCAST),
                                       NK_URGENT);
    // Prefixes print outermost first: urgent, then broadcast, then chan.
    EXPECT_EQ(declare(chan, "ch"), "urgent broadcast chan ch");
    // A labelled type prints by its label.
    EXPECT_EQ(declare(type_t::makeLabelled(intT, "T"), "t"), "T t");
}

TEST_F(DeclarationTextTest, ArraysPutDimensionsAfterTheName) {
    EXPECT_EQ(declare(type_t::makeArray(intT, sized(5)), "a"), "int a[5]");
    // An array of bounded integers keeps its bounds on the element type.
    EXPECT_EQ(declare(type_t::makeArray(range(0, 10), sized(5)), "b"), "int[0,10] b[5]");
    type_t matrix = type_t::makeArray(type_t::makeArray(intT, sized(3)), sized(2));
    // The outer array's size comes first: [2][3].
    EXPECT_EQ(declare(matrix, "m"), "int m[2][3]");
    type_t constArr = type_t::makePrefixed(type_t::makeArray(intT, sized(2)), NK_CONSTANT);
    expression_t list = expression_t::makeWithOperands(NK_LIST, {num(1), num(2)});
    // An NK_LIST initialiser prints in braces with comma-separated items.
    EXPECT_EQ(declare(constArr, "k", list), "const int k[2] = { 1, 2 }");
    type_t byName = type_t::makeArray(intT, type_t::makeLabelled(range(0, 3), "id_t"));
    // A size given as a labelled type prints by the label instead of a number.
    EXPECT_EQ(declare(byName, "n"), "int n[id_t]");
}

TEST_F(DeclarationTextTest, AnonymousRecords) {
    type_t rec = type_t::makeRecord({intT, type_t::makeArray(type_t::makePrimitive(NK_BOOL), sized(2))}, {"x", "y"});
    // Each record field keeps its own array dimensions after the field name.
    EXPECT_EQ(declare(rec, "r"), "struct { int x; bool y[2]; } r");
}

TEST_F(DeclarationTextTest, FunctionDefinition) {
    type_t refInt = type_t::makePrefixed(intT, NK_REF);
    type_t constArr = type_t::makePrefixed(type_t::makeArray(intT, sized(4)), NK_CONSTANT);
    type_t ft = type_t::makeFunction(intT, {refInt, constArr}, {"p", "q"});
    functiondef_t* f = nullptr;
    sys.declareFunction(g, ft, "f", f);
    scope_t bodyScope = scope_t::makeNested(g.scope);
    // p is bound in the body scope so that return p can refer to it.
    binding_t p = bodyScope.declare("p", refInt, nullptr);
    auto* body = new BlockStatement(bodyScope);
    f->setBody(body);
    sys.declareLocalVariable(*f, bodyScope, intT, "i", num(0));
    scope_t inner = scope_t::makeNested(bodyScope);
    // j lives in a nested scope, yet the expected text lists it with i before the do statement.
    binding_t j = sys.declareLocalVariable(*f, inner, range(0, 3), "j", expression_t()).binding;
    auto* loopBody = new BlockStatement(inner);
    loopBody->append(new ExprStatement(
        expression_t::makeUnaryNode(NK_POST_INCREMENT, expression_t::makeIdentifier(j), NO_SPAN, intT)));
    body->append(new DoWhileStatement(
        loopBody, expression_t::makeBinaryNode(NK_LESS, expression_t::makeIdentifier(j), num(3), NO_SPAN, intT)));
    body->append(new ReturnStatement(expression_t::makeIdentifier(p)));

    // Four-space indentation per nesting level; the ref parameter is written int &p.
    EXPECT_EQ(writeFunctionDefinition(*f),
              "int f(int &p, const int q[4])\n"
              "{\n"
              "    int i = 0;\n"
              "    int[0,3] j;\n"
              "    do {\n"
              "        j++;\n"
              "    } while (j < 3);\n"
              "    return p;\n"
              "}");
}

TEST_F(DeclarationTextTest, FunctionWithoutParameters) {
    functiondef_t* f = nullptr;
    sys.declareFunction(g, type_t::makeFunction(type_t::makePrimitive(NK_VOID), {}, {}), "g", f);
    f->setBody(new BlockStatement(scope_t::makeNested(g.scope)));
    // An empty parameter list prints as (), and an empty body as a bare pair of braces.
    EXPECT_EQ(writeFunctionDefinition(*f), "void g()\n{\n}");
}
