/*
 * Exercises the statement tree: whether a statement always returns, how each kind renders as text
 * at a given indent, and that compound statements delete the sub-statements they hold. It also
 * tests the visitor machinery. The fixture supplies a root scope with int bindings x and y, plus
 * small builders for identifiers, literals, assignments and nested blocks. The visitor tests check
 * the order in which expressions are handed out, what result the abstract statement visitor passes
 * back, and what the collecting visitors gather.
 */
#include <gtest/gtest.h>

#include "model/statement.h"
#include "model/statement_visitor.h"

using namespace VESK;

namespace {

// Counts destructions so that ownership of sub-statements can be checked.
struct CountedStatement : EmptyStatement {
    // The counter is held by reference, so it must outlive every CountedStatement created on it.
    explicit CountedStatement(int& counter) : counter(counter) {}
    ~CountedStatement() override { ++counter; }
    int& counter;
};

class StatementTest : public ::testing::Test {
protected:
    // Members initialise in declaration order, so scope and intT already exist when x and y are
    // declared with them.
    scope_t scope = scope_t::makeRoot();
    type_t intT = type_t::makePrimitive(NK_INT);
    binding_t x = scope.declare("x", intT, nullptr);
    binding_t y = scope.declare("y", intT, nullptr);

    expression_t id(const binding_t& b) { return expression_t::makeIdentifier(b); }
    expression_t num(int32_t v) { return expression_t::makeInt(v); }
    expression_t assign(const binding_t& b, int32_t v) {
        // Builds the assignment b = v with no source span and int type.
        return expression_t::makeBinaryNode(NK_ASSIGN, id(b), num(v), NO_SPAN, intT);
    }
    // Returns a raw pointer: the caller either owns it or hands it to a parent statement that
    // deletes it, as the ownership test shows for blocks, while loops and if statements.
    BlockStatement* block() { return new BlockStatement(scope_t::makeNested(scope)); }
};

}  // namespace

TEST_F(StatementTest, ReturnAnalysis) {
    std::unique_ptr<BlockStatement> body(block());
    EXPECT_FALSE(body->alwaysReturns());
    // Both branches return, so the if, and with it the block, always returns.
    body->append(new IfStatement(id(x), new ReturnStatement(num(1)), new ReturnStatement(num(2))));
    EXPECT_TRUE(body->alwaysReturns());

    std::unique_ptr<BlockStatement> noElse(block());
    noElse->append(new IfStatement(id(x), new ReturnStatement(num(1))));
    // Without an else branch the condition may be false and control falls through.
    EXPECT_FALSE(noElse->alwaysReturns());

    std::unique_ptr<BlockStatement> loop(block());
    loop->append(new WhileStatement(id(x), new ReturnStatement(num(1))));
    // A while body may run zero times, so its return does not count.
    EXPECT_FALSE(loop->alwaysReturns());

    BlockStatement* doBody = block();
    doBody->append(new ExprStatement(assign(x, 1)));
    doBody->append(new ReturnStatement());
    DoWhileStatement doLoop(doBody, id(x));
    // The do-while body runs at least once and ends in a return, so the loop always returns; the
    // for loop with null header expressions still does not count as always returning.
    EXPECT_TRUE(doLoop.alwaysReturns());
    EXPECT_FALSE(ForStatement(expression_t(), expression_t(), expression_t(), new ReturnStatement()).alwaysReturns());
}

TEST_F(StatementTest, Texts) {
    std::unique_ptr<BlockStatement> body(block());
    body->append(new ExprStatement(assign(x, 1)));
    body->append(new ReturnStatement(id(x)));
    // Each child is rendered at the given indent and ends in a newline, giving four spaces before
    // both lines here.
    EXPECT_EQ(body->render("    "), "    x = 1;\n    return x;\n");

    IfStatement withElse(id(x), new ExprStatement(assign(y, 1)), new ExprStatement(assign(y, 2)));
    // The if text puts each branch's closing brace straight after its statement and joins else to
    // it with no space or newline.
    EXPECT_EQ(withElse.render(""), "if (x)\n{\n    y = 1;}else {\n    y = 2;}");
    EXPECT_NE(withElse.render("").find("}else {\n"), std::string::npos);

    // An empty return keeps the space before the semicolon, and an empty statement renders
    // nothing, not even the indent.
    EXPECT_EQ(ReturnStatement().render("  "), "  return ;");
    EXPECT_EQ(EmptyStatement().render("  "), "");
    EXPECT_EQ(AssertStatement(id(x)).render(""), "assert(x);");
    EXPECT_EQ(BreakStatement().render(" "), " break;");
    EXPECT_EQ(ContinueStatement().render(" "), " continue;");

    BlockStatement* whileBody = block();
    whileBody->append(new ExprStatement(assign(x, 0)));
    // The body block indents its statement by four spaces inside the braces and closes them on a
    // line of their own.
    EXPECT_EQ(WhileStatement(id(x), whileBody).render(""), "while(x)\n{\n    x = 0;\n}");

    ForStatement loop(assign(x, 0), expression_t::makeBinaryNode(NK_LESS, id(x), num(3), NO_SPAN, intT),
                      expression_t::makeUnaryNode(NK_POST_INCREMENT, id(x), NO_SPAN, intT), block());
    // The three header expressions are written between the semicolons, and the empty body block
    // gives just a pair of braces.
    EXPECT_EQ(loop.render(""), "for (x = 0; x < 3; x++)\n{\n}");

    // A do-while loop keeps its condition, so the text reads back as the same loop.
    BlockStatement* doBody = block();
    doBody->append(new ExprStatement(assign(x, 0)));
    EXPECT_EQ(DoWhileStatement(doBody, id(y)).render(""), "do {\n    x = 0;\n} while (y);");
}

TEST_F(StatementTest, IterationTextNamesTheDeclaredType) {
    type_t named = type_t::makeLabelled(type_t::makeRange(intT, num(0), num(3)), "id_t");
    scope_t loopScope = scope_t::makeNested(scope);
    binding_t i = loopScope.declare("i", type_t::makePrefixed(named, NK_CONSTANT), nullptr);
    IterationStatement loop(i, loopScope, block());
    // The loop variable has a constant-prefixed type, yet the text shows only the label id_t of
    // the range inside it.
    EXPECT_EQ(loop.render(""), "for (i : id_t)\n{\n}");

    binding_t j = loopScope.declare("j", type_t::makePrefixed(type_t::makeRange(intT, num(0), num(3)), NK_CONSTANT),
                                    nullptr);
    IterationStatement ranged(j, loopScope, block());
    // Without a label the range is written out in full as int[0,3].
    EXPECT_EQ(ranged.render(""), "for (j : int[0,3])\n{\n}");
}

TEST_F(StatementTest, BlockOperationsAndOwnership) {
    int destroyed = 0;
    {
        std::unique_ptr<BlockStatement> body(block());
        body->append(new CountedStatement(destroyed));
        BlockStatement* inner = block();
        inner->append(new CountedStatement(destroyed));
        body->append(new WhileStatement(id(x), inner));
        // Five counted statements in all: one directly in the block, one in the while body's
        // block, two as if branches, and one appended last.
        body->append(new IfStatement(id(x), new CountedStatement(destroyed), new CountedStatement(destroyed)));
        body->append(new CountedStatement(destroyed));
        // takeLast detaches the last statement and passes ownership to the caller, so it is not
        // deleted until last is reset.
        std::unique_ptr<Statement> last(body->takeLast());
        EXPECT_EQ(destroyed, 0);
        last.reset();
        EXPECT_EQ(destroyed, 1);
        EXPECT_NE(dynamic_cast<IfStatement*>(body->lastStatement()), nullptr);
        // Three statements remain: the first counted one, the while and the if.
        EXPECT_EQ(std::distance(body->statementsBegin(), body->statementsEnd()), 3);
    }
    // Destroying the block deleted the four counted statements still inside it, including those
    // nested in the while and the if; with the one freed earlier that makes 5.
    EXPECT_EQ(destroyed, 5);
}

namespace {

// Records the expressions handed to onExpression, in order.
class RecordingVisitor : public ExpressionVisitor {
public:
    std::vector<expression_t> seen;

protected:
    void onExpression(expression_t e) override { seen.push_back(e); }
};

class KindVisitor : public AbstractStatementVisitor {
public:
    std::vector<std::string> calls;
    // The distinct results 7 and 3 show which callback produced the value that dispatch returns.
    int32_t onAnyStatement(Statement*) override {
        calls.push_back("any");
        return 7;
    }
    int32_t onReturnStatement(ReturnStatement*) override {
        calls.push_back("return");
        return 3;
    }
};

}  // namespace

TEST_F(StatementTest, ExpressionVisitorOrder) {
    scope_t blockScope = scope_t::makeNested(scope);
    auto* body = new BlockStatement(blockScope);
    variabledef_t local;
    local.initialiser = num(5);
    local.binding = blockScope.declare("l", intT, &local);
    // The parameter has no payload record, so no initialiser is visited for it.
    blockScope.declare("param", intT, nullptr);  // a parameter: no record, no initialiser
    body->append(new ExprStatement(assign(x, 1)));
    body->append(new ReturnStatement());
    // owner is declared after local, so the block is destroyed before the record its binding
    // points at.
    std::unique_ptr<BlockStatement> owner(body);

    RecordingVisitor v;
    EXPECT_EQ(body->dispatch(v), 0);
    ASSERT_EQ(v.seen.size(), 3u);
    // Block variable initialisers come before the statements: first the initialiser 5 of l, then
    // the assignment, then the return's empty expression, which is passed on as a null expression
    // rather than skipped.
    EXPECT_EQ(v.seen[0], local.initialiser);
    EXPECT_EQ(v.seen[1].nodeKind(), NK_ASSIGN);
    EXPECT_TRUE(v.seen[2].isNull());
}

TEST_F(StatementTest, AbstractVisitorDefaults) {
    std::unique_ptr<BlockStatement> body(block());
    body->append(new ExprStatement(assign(x, 1)));
    body->append(new AssertStatement(id(x)));
    KindVisitor v;
    // The block's result matches the last callback made: the assertion's onAnyStatement gives 7.
    EXPECT_EQ(body->dispatch(v), 7);
    body->append(new IfStatement(id(x), new BreakStatement(), new ReturnStatement()));
    v.calls.clear();
    EXPECT_EQ(body->dispatch(v), 3);
    // The four calls end with the return inside the if, and that call's 3 is what the block
    // reports.
    EXPECT_EQ(v.calls, (std::vector<std::string>{"any", "any", "any", "return"}));

    struct Plain : AbstractStatementVisitor {
    } plain;
    std::unique_ptr<BlockStatement> exprs(block());
    exprs->append(new ExprStatement(assign(x, 1)));
    // A visitor that overrides nothing answers 0, both for a block holding a statement and for an
    // empty block.
    EXPECT_EQ(exprs->dispatch(plain), 0);
    EXPECT_EQ(std::unique_ptr<BlockStatement>(block())->dispatch(plain), 0);

    SwitchStatement sw(scope_t::makeNested(scope), id(x));
    sw.append(new ReturnStatement());
    v.calls.clear();
    // A switch passes its case statements to the visitor, so the return inside reports 3.
    EXPECT_EQ(sw.dispatch(v), 3);
}

TEST_F(StatementTest, CollectingVisitors) {
    // if (y) { while (y) { x = 1; } }
    BlockStatement* loopBody = block();
    loopBody->append(new ExprStatement(assign(x, 1)));
    std::unique_ptr<BlockStatement> body(block());
    body->append(new IfStatement(id(y), new WhileStatement(id(y), loopBody)));

    std::set<binding_t> changes, depends;
    CollectChangesVisitor changesV(changes);
    body->dispatch(changesV);
    // Only x is assigned, so it is the sole changed binding, even though the assignment sits
    // inside both the if and the while.
    EXPECT_EQ(changes, std::set<binding_t>{x});
    CollectDependenciesVisitor dependsV(depends);
    body->dispatch(dependsV);
    // The dependency set here holds both the condition variable y and the assigned x.
    EXPECT_EQ(depends, (std::set<binding_t>{x, y}));

    std::list<expression_t> dynamic;
    expression_t spawn = expression_t::makeWithOperands(NK_SPAWN, {id(x)});
    expression_t deep = expression_t::makeBinaryNode(
        NK_ADD, num(1), expression_t::makeBinaryNode(NK_ADD, num(2), spawn), NO_SPAN, intT);
    body->append(new ExprStatement(deep));
    body->append(new ReturnStatement());
    CollectDynamicExpressions dynamicV(dynamic);
    // The spawn lies two additions deep, yet the one collected entry is the whole expression of
    // the statement; the return's null expression adds nothing.
    body->dispatch(dynamicV);
    ASSERT_EQ(dynamic.size(), 1u);
    EXPECT_EQ(dynamic.front(), deep);
}
