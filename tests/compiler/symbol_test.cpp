// Layout trees of parsed models: shapes of declarations, processes and
// function bodies, lookups by binding and by index, offsets and the printed
// tree.
#include "compiler/symbol.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model_testing.h"

namespace {

using namespace VESK;
using model_testing::bindingOf;
using model_testing::loadModel;

// Walks first-child and next-sibling links, so names come back in layout order.
std::vector<std::string> childNames(const Symbol* s) {
    std::vector<std::string> names;
    for (Symbol* c = s->getFirstChild(); c; c = c->getNextSibling()) names.push_back(c->getName());
    return names;
}

// Only direct children are searched; a missing name records a test failure and returns null.
Symbol* childNamed(const Symbol* s, const std::string& name) {
    for (Symbol* c = s->getFirstChild(); c; c = c->getNextSibling()) {
        if (c->getName() == name) return c;
    }
    ADD_FAILURE() << "no child " << name;
    return nullptr;
}

class SymbolLayoutTest : public ::testing::Test {
protected:
    TimedAutomataSystem system;
    // Each test lays out into a fresh root node owned by the fixture.
    std::unique_ptr<Symbol> root = std::make_unique<Symbol>();

    void layoutGlobals(const std::string& globals, const std::vector<model_testing::TemplateText>& templates = {},
                       const std::string& systemLine = "") {
        loadModel(system, globals, templates, systemLine);
        // The whole model is loaded first, then the scope of its global declarations is laid out
        // under the root.
        root->layoutDeclarations(system.globalDeclarations().scope);
    }
};

TEST_F(SymbolLayoutTest, RecordHasOneNumberedChildPerField) {
    layoutGlobals("int x; struct { int a; bool c; } r;");
    // x and r appear in declaration order between the t(0) and Main nodes.
    EXPECT_EQ(childNames(root.get()), (std::vector<std::string>{"t(0)", "x", "r", "Main"}));
    Symbol* x = childNamed(root.get(), "x");
    EXPECT_EQ(x->getFirstChild(), nullptr);
    // x has index 1 at root level, a plain int has no children, and its binding is the model's
    // binding for x.
    EXPECT_EQ(x->getIndex(), 1);
    EXPECT_EQ(x->getBinding(), bindingOf(system, "x"));
    Symbol* r = childNamed(root.get(), "r");
    EXPECT_EQ(childNames(r), (std::vector<std::string>{"a", "c"}));
    // Field indices restart at 0 inside the record.
    EXPECT_EQ(r->getFirstChild()->getIndex(), 0);
    EXPECT_EQ(r->getLastChild()->getIndex(), 1);
    // Fields carry no payload of their own but link back to the record node as their parent.
    EXPECT_EQ(r->getFirstChild()->getPayload(), nullptr);
    EXPECT_EQ(r->getFirstChild()->getParent(), r);
}

TEST_F(SymbolLayoutTest, ArrayOfArraysHasOneUnnamedLevelPerDimension) {
    layoutGlobals("int m[3][2];");
    Symbol* m = childNamed(root.get(), "m");
    // Each dimension of m[3][2] adds one unnamed level with a single child, so m leads to a level
    // for the first dimension and then to the int element.
    ASSERT_NE(m->getFirstChild(), nullptr);
    Symbol* inner = m->getFirstChild();
    EXPECT_EQ(inner->getName(), "");
    EXPECT_EQ(inner->getNextSibling(), nullptr);
    ASSERT_NE(inner->getFirstChild(), nullptr);
    Symbol* element = inner->getFirstChild();
    EXPECT_EQ(element->getName(), "");
    EXPECT_EQ(element->getFirstChild(), nullptr);
    // Only the innermost level has the int type.
    EXPECT_TRUE(element->getType().hasKind(NK_INT));
    // Element levels carry the array's record, so they count as storage too.
    EXPECT_EQ(element->getPayload(), m->getPayload());
    EXPECT_TRUE(element->hasStorage());
}

TEST_F(SymbolLayoutTest, StorageAndInitialiserComeFromVariablesThatHoldValues) {
    layoutGlobals("int x = 5; const int N = 3; chan c; double d;");
    Symbol* x = childNamed(root.get(), "x");
    // int, const int and double variables all get storage; the channel c does not.
    EXPECT_TRUE(x->hasStorage());
    // The initialiser is kept as an expression and rendered back to its source text.
    EXPECT_EQ(x->getInitialiser().render(), "5");
    EXPECT_TRUE(childNamed(root.get(), "N")->hasStorage());
    EXPECT_TRUE(childNamed(root.get(), "d")->hasStorage());
    // A variable declared without an initialiser gets a null expression.
    EXPECT_TRUE(childNamed(root.get(), "d")->getInitialiser().isNull());
    EXPECT_FALSE(childNamed(root.get(), "c")->hasStorage());
}

TEST_F(SymbolLayoutTest, TypeNamesAndTemplatesTakeNoPlace) {
    layoutGlobals("typedef int[0,3] small; small s;", {{"P", "", "int q;"}}, "system P;");
    // The typedef small gets no node, and the template's local q is not among the root's children;
    // s and P are.
    EXPECT_EQ(childNames(root.get()), (std::vector<std::string>{"t(0)", "s", "P"}));
}

TEST_F(SymbolLayoutTest, FunctionHoldsReturnValueParametersAndEveryLocalOfItsBody) {
    layoutGlobals("int f(int y) { int z; for (i : int[0,3]) { if (z > 0) { int w; z = w; } } return z; }");
    Symbol* f = childNamed(root.get(), "f");
    // Locals of nested blocks, the loop variable i and w from the innermost block, are flattened
    // into f's children after the return value and the parameter y.
    EXPECT_EQ(childNames(f), (std::vector<std::string>{"return value", "y", "z", "i", "w"}));
    EXPECT_EQ(f->getFirstChild()->getPayload(), nullptr);
    // The return value node has neither payload nor storage.
    EXPECT_FALSE(f->getFirstChild()->hasStorage());
    const functiondef_t& record = model_testing::functionOf(system.globalDeclarations(), "f");
    // f's payload is the function's own record from the global declarations.
    EXPECT_EQ(f->getPayload(), &record);
    Symbol* i = childNamed(f, "i");
    EXPECT_FALSE(i->getBinding().isNull());
    EXPECT_EQ(i->getBinding().name(), "i");
    // The loop variable has a binding but no record, hence no payload.
    EXPECT_EQ(i->getPayload(), nullptr);
    // Locals carry their records: storage and initialiser.
    EXPECT_TRUE(childNamed(f, "z")->hasStorage());
    // The value parameter y gets no storage, unlike the local z.
    EXPECT_FALSE(childNamed(f, "y")->hasStorage());
}

TEST_F(SymbolLayoutTest, VoidFunctionKeepsAnUnreportedReturnValueNode) {
    layoutGlobals("void g() { }");
    Symbol* g = childNamed(root.get(), "g");
    EXPECT_EQ(childNames(g), (std::vector<std::string>{"return value"}));
    // Even a void function keeps the return value node, with an empty binding.
    EXPECT_EQ(g->getFirstChild()->getBinding(), binding_t());
}

TEST_F(SymbolLayoutTest, VoidNameAddsANodeButReportsNull) {
    // A void declaration still adds a node to the tree, but the call returns null instead of that
    // node.
    EXPECT_EQ(root->layoutDeclaration("v", type_t::makePrimitive(NK_VOID), nullptr), nullptr);
    EXPECT_EQ(childNames(root.get()), (std::vector<std::string>{"v"}));
}

TEST_F(SymbolLayoutTest, ReferenceParameterHasTheReferredShapeBelowIt) {
    layoutGlobals("int g; void h(int &r, int s[2]) { r = s[0]; }");
    Symbol* h = childNamed(root.get(), "h");
    Symbol* r = childNamed(h, "r");
    EXPECT_TRUE(r->isReference());
    ASSERT_NE(r->getFirstChild(), nullptr);
    // The reference parameter r gets one child of the same name carrying the referred type: plain
    // int, neither a reference nor NK_REF.
    EXPECT_EQ(r->getFirstChild()->getName(), "r");
    EXPECT_FALSE(r->getFirstChild()->isReference());
    EXPECT_FALSE(r->getFirstChild()->getType().hasKind(NK_REF));
    EXPECT_TRUE(r->getFirstChild()->getType().hasKind(NK_INT));
    // An array parameter does not become a reference node.
    EXPECT_FALSE(childNamed(h, "s")->isReference());
}

TEST_F(SymbolLayoutTest, LookupGoesOutwardAndMatchesBindingsNotNames) {
    layoutGlobals("int y; int k; int f(int y) { return y + k; }");
    Symbol* f = childNamed(root.get(), "f");
    const binding_t global = bindingOf(system, "y");
    const binding_t local = childNamed(f, "y")->getBinding();
    // The parameter y shadows the global y, and the two bindings differ; lookup must tell them
    // apart.
    ASSERT_NE(global, local);
    // k is not declared in f, so the lookup climbs to the root.
    EXPECT_EQ(f->lookup(bindingOf(system, "k")), childNamed(root.get(), "k"));
    EXPECT_EQ(f->lookup(global), childNamed(root.get(), "y"));
    EXPECT_EQ(f->lookup(local), childNamed(f, "y"));
    // Lookup only goes outward, so the root never sees f's local.
    EXPECT_EQ(root->lookup(local), nullptr);
    // Unnamed nodes (the return value here) are found by no binding.
    EXPECT_EQ(f->lookup(binding_t()), nullptr);
}

TEST_F(SymbolLayoutTest, LookupByIdSeesOnlyDirectChildren) {
    layoutGlobals("struct { int a; int b; } r;");
    Symbol* r = childNamed(root.get(), "r");
    // Index 1 inside r is its last field, b.
    EXPECT_EQ(r->lookupById(1), r->getLastChild());
    EXPECT_EQ(r->lookupById(5), nullptr);
    // The root's index 1 is r itself, not the field b of r.
    EXPECT_EQ(root->lookupById(1), r);
    EXPECT_EQ(root->lookupById(2), nullptr);
}

// Q = P(1, g) binds both parameters, so Q is a single process node.
TEST_F(SymbolLayoutTest, BoundProcessHasParametersWithArgumentsThenLocals) {
    layoutGlobals("int g;", {{"P", "const int a, int &b", "int q = 2;"}}, "Q = P(1, g); system Q;");
    Symbol* q = childNamed(root.get(), "Q");
    EXPECT_TRUE(q->getType().hasKind(NK_PROCESS));
    // Parameters come first, then locals, then the location l0.
    EXPECT_EQ(childNames(q), (std::vector<std::string>{"a", "b", "q", "l0"}));
    Symbol* a = childNamed(q, "a");
    EXPECT_TRUE(a->isParameter());
    EXPECT_TRUE(a->hasStorage());
    EXPECT_EQ(a->getIndex(), 0);
    // A bound parameter's initialiser is its argument: 1 for a, and g for the reference b.
    EXPECT_EQ(a->getInitialiser().render(), "1");
    Symbol* b = childNamed(q, "b");
    EXPECT_TRUE(b->isReference());
    EXPECT_EQ(b->getIndex(), 1);
    EXPECT_EQ(b->getInitialiser().render(), "g");
    Symbol* local = childNamed(q, "q");
    EXPECT_FALSE(local->isParameter());
    // Indices continue after the parameters, so the local q is 2.
    EXPECT_EQ(local->getIndex(), 2);
    EXPECT_EQ(local->getInitialiser().render(), "2");
}

TEST_F(SymbolLayoutTest, UnboundParametersChainOneLevelEach) {
    layoutGlobals("typedef int[0,2] id_t;", {{"P", "const id_t i, const id_t j", "int q;"}}, "system P;");
    Symbol* p = childNamed(root.get(), "P");
    // With no arguments given in the system line, the template yields a process set.
    EXPECT_TRUE(p->getType().hasKind(NK_PROCESS_SET));
    Symbol* level1 = p->getFirstChild();
    ASSERT_NE(level1, nullptr);
    // Each unbound parameter adds one nested level named P; two parameters give two levels, each
    // with a single child.
    EXPECT_EQ(level1->getName(), "P");
    EXPECT_EQ(level1->getNextSibling(), nullptr);
    Symbol* level2 = level1->getFirstChild();
    ASSERT_NE(level2, nullptr);
    EXPECT_EQ(level2->getName(), "P");
    // The innermost level shares p's payload and holds the process's contents.
    EXPECT_EQ(level2->getPayload(), p->getPayload());
    EXPECT_EQ(childNames(level2), (std::vector<std::string>{"i", "j", "q", "l0"}));
    // Locations are names of the template too.
    EXPECT_TRUE(childNamed(level2, "l0")->getType().hasKind(NK_LOCATION));
    // Unbound parameters have no argument: the map gets an empty entry.
    EXPECT_TRUE(childNamed(level2, "i")->getInitialiser().isNull());
    EXPECT_TRUE(childNamed(level2, "j")->isParameter());
    // q follows the two parameters at index 2.
    EXPECT_EQ(childNamed(level2, "q")->getIndex(), 2);
}

TEST_F(SymbolLayoutTest, SpawnedInstanceIsAnUnnamedProcessNodeOfTheTemplate) {
    layoutGlobals("", {{"T", "const int k", "int v;"}});
    templatedef_t& t = model_testing::templateOf(system, "T");
    // layoutProcess adds an unnamed process node for the template under the node it is called on.
    Symbol* spawned = root->layoutProcess(&t);
    EXPECT_EQ(spawned->getName(), "");
    EXPECT_EQ(spawned->getPayload(), static_cast<void*>(&t));
    EXPECT_TRUE(spawned->getType().hasKind(NK_PROCESS));
    EXPECT_EQ(childNames(spawned), (std::vector<std::string>{"k", "v", "l0"}));
    // The new node is appended as the last child.
    EXPECT_EQ(root->getLastChild(), spawned);
}

TEST(SymbolOffsets, AbsoluteOffsetSumsTheAncestors) {
    Symbol root;
    Symbol* parent = root.addChild("p", type_t());
    Symbol* node = parent->addChild("n", type_t());
    parent->setOffset(10);
    node->setOffset(3);
    // The absolute offset sums the node's own offset and its ancestors' offsets: 0 + 10 + 3 = 13.
    EXPECT_EQ(node->getAbsoluteOffset(), 13);
    node->setAbsoluteOffset(20);
    // setAbsoluteOffset stores the difference from the parent's absolute offset: 20 - 10 = 10.
    EXPECT_EQ(node->getOffset(), 10);
    root.setOffset(100);
    // The root's offset now counts as well: 100 + 10 + 10 = 120.
    EXPECT_EQ(node->getAbsoluteOffset(), 120);
}

TEST(SymbolPrint, ChildrenAreIndentedByFourBlanks) {
    Symbol root;
    Symbol* x = root.addChild("x", type_t::makePrimitive(NK_INT));
    x->setArrayBounds(-1, 4);
    x->setSize(2);
    x->setOffset(7);
    Symbol* r = x->addChild("r", type_t::makePrimitive(NK_INT));
    r->setReference(true);
    std::ostringstream out;
    root.print(out, "");
    // A default node prints array 0 to 0, size 0, offset 0, ref 0 and type unknown; setReference
    // shows as ref: 1, and each level is indented by four more blanks.
    EXPECT_EQ(out.str(),
              "name: '', array: 0 to 0, size: 0, offset: 0, ref: 0, type: unknown\n"
              "    name: 'x', array: -1 to 4, size: 2, offset: 7, ref: 0, type: (int)\n"
              "        name: 'r', array: 0 to 0, size: 0, offset: 0, ref: 1, type: (int)\n");
}

TEST(SymbolPrint, OffsetsAndSizesPrintUnsigned) {
    Symbol root;
    root.setOffset(-1);
    std::ostringstream out;
    root.print(out, ">");
    // -1 prints as 4294967295, the same 32 bits read as unsigned, and the prefix string begins the
    // line.
    EXPECT_EQ(out.str(), ">name: '', array: 0 to 0, size: 0, offset: 4294967295, ref: 0, type: unknown\n");
}

TEST(SymbolLifetime, ManySiblingsAreReleasedWithoutDeepRecursion) {
    auto root = std::make_unique<Symbol>();
    // 200000 siblings make a chain long enough that releasing each sibling through the one before
    // it, recursively, would exhaust the stack.
    for (int i = 0; i < 200000; ++i) root->addChild("v", type_t());
    root.reset();  // must neither crash nor overflow the stack
    SUCCEED();
}

}  // namespace
