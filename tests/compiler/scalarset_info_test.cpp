// The scalar-set record: identity of scalar-set types, and what unfolding a
// declaration over a scalar set records per element, nested scopes included.
#include "compiler/scalarset_info.h"

#include <gtest/gtest.h>

#include <vector>

#include "model_testing.h"
#include "runtime/runtime_errors.h"
#include "runtime/state_variables.h"

namespace {

using namespace VESK;
using model_testing::bindingOf;

// The model declares a named scalar set S of N = 3 elements used by a and b, two unnamed
// two-element sets u and w, and a plain int i for contrast.
class ScalarsetInfoTest : public ::testing::Test {
protected:
    TimedAutomataSystem system;
    model_testing::TableContext context;
    // info is declared after context, so it is built on an already initialised context; the model
    // itself is loaded later, in SetUp.
    ScalarsetInfo info{context};

    void SetUp() override {
        model_testing::loadModel(system,
                                 "const int N = 3; typedef scalar[N] S; S a; S b; scalar[2] u; scalar[2] w;"
                                 "int i;");
    }
    type_t typeOf(const std::string& name) { return bindingOf(system, name).declaredType(); }

    // Each variable is kept in kept_ for the test's lifetime, so info can be handed plain
    // pointers.
    Variable* variable(const char* name) {
        auto* v = new StateVariable(0, 0, 9, name, 0);
        kept_.emplace_back(v);
        return v;
    }
    // Turns owned references into raw pointers, so recorded lists compare with the pointers
    // variable() handed out.
    static std::vector<Variable*> plain(const std::vector<base::ObjectRef<Variable>>& refs) {
        std::vector<Variable*> out;
        for (const auto& r : refs) out.push_back(r.get());
        return out;
    }

private:
    std::vector<base::ObjectRef<Variable>> kept_;
};

TEST_F(ScalarsetInfoTest, NoScalarSetLeavesTheRecordEmpty) {
    EXPECT_TRUE(info.isEmpty());
    // An int-typed scope is not a scalar set, so nothing noted inside it is recorded.
    info.enterScope(typeOf("i"));
    info.pushIndex(0);
    info.addVariable(typeOf("i"), variable("x"));
    info.noteClock(1);
    info.popIndex();
    info.leaveScope();
    EXPECT_TRUE(info.isEmpty());
}

TEST_F(ScalarsetInfoTest, NamedScalarSetIsSharedAndUnnamedOnesAreNot) {
    const int32_t s = info.recordOf(typeOf("a"));
    EXPECT_EQ(s, 0);
    // a and b share the named type S, and constant or reference prefixes are removed before the
    // lookup, so all of them give record 0.
    EXPECT_EQ(info.recordOf(typeOf("b")), s);
    EXPECT_EQ(info.recordOf(type_t::makePrefixed(typeOf("b"), NK_CONSTANT)), s);
    EXPECT_EQ(info.recordOf(type_t::makePrefixed(typeOf("b"), NK_REF)), s);
    const int32_t u = info.recordOf(typeOf("u"));
    const int32_t w = info.recordOf(typeOf("w"));
    // Each unnamed scalar[2] declaration gets a record of its own, even with the same size.
    EXPECT_NE(u, w);
    EXPECT_NE(u, s);
    // A type that is not a scalar set has no record, which recordOf reports as -1.
    EXPECT_EQ(info.recordOf(typeOf("i")), -1);
    // Records are numbered in the order of their first lookup: S is 0, u is 1, w is 2.
    ASSERT_EQ(info.records().size(), 3u);
    EXPECT_EQ(info.records()[0].size, 3);
    EXPECT_EQ(info.records()[1].size, 2);
    ASSERT_EQ(info.records()[0].elements.size(), 3u);
    // Each element knows its own position in the set.
    EXPECT_EQ(info.records()[0].elements[2].index, 2);
}

TEST_F(ScalarsetInfoTest, UnfoldingRecordsEachElementsItems) {
    std::vector<Variable*> vars;
    info.enterScope(typeOf("a"));
    for (int32_t j = 0; j < 3; ++j) {
        info.pushIndex(j);
        // Element j must receive exactly the process, clock and variable noted while j was pushed.
        info.noteProcessInstance(10 + j);
        info.noteClock(20 + j);
        vars.push_back(variable("v"));
        info.addVariable(typeOf("i"), vars.back());
        info.popIndex();
    }
    info.leaveScope();
    ASSERT_FALSE(info.isEmpty());
    const auto& set = info.records()[0];
    for (int32_t j = 0; j < 3; ++j) {
        SCOPED_TRACE(j);
        const auto& e = set.elements[static_cast<size_t>(j)];
        EXPECT_EQ(e.processes, std::vector<int32_t>{10 + j});
        EXPECT_EQ(e.clocks, std::vector<int32_t>{20 + j});
        EXPECT_EQ(plain(e.variables), std::vector<Variable*>{vars[static_cast<size_t>(j)]});
    }
    // The variables added inside the scope have int type, so none of them counts as holding a
    // value of the set.
    EXPECT_TRUE(set.valued.empty());
}

TEST_F(ScalarsetInfoTest, VariablesOfTheSetsTypeAreElementValued) {
    Variable* x = variable("x");
    Variable* y = variable("y");
    // Added outside any scope with the set's own type, the variables land in the set's valued
    // list, a's and b's in the same record, in call order.
    info.addVariable(typeOf("a"), x);
    info.addVariable(typeOf("b"), y);
    ASSERT_EQ(info.records().size(), 1u);
    EXPECT_EQ(plain(info.records()[0].valued), (std::vector<Variable*>{x, y}));
}

TEST_F(ScalarsetInfoTest, NestedScopesRecordForTheCurrentElementOfEach) {
    // Outer: S (3 elements) at element 1; inner: an int-indexed scope, then u.
    info.enterScope(typeOf("a"));
    info.pushIndex(1);
    info.enterScope(typeOf("i"));
    info.pushIndex(7);
    // Clock 5 is noted under int index 7, which has no record, so it lands on element 1 of the
    // enclosing S.
    info.noteClock(5);
    info.popIndex();
    info.leaveScope();
    info.enterScope(typeOf("u"));
    info.pushIndex(0);
    // Process 4, noted under u element 0, is recorded there and also on element 1 of S, the outer
    // scope's current element.
    info.noteProcessInstance(4);
    info.popIndex();
    info.leaveScope();
    info.popIndex();
    info.leaveScope();
    const auto& s = info.records()[info.recordOf(typeOf("a"))];
    const auto& u = info.records()[info.recordOf(typeOf("u"))];
    EXPECT_EQ(s.elements[1].clocks, std::vector<int32_t>{5});
    EXPECT_EQ(s.elements[1].processes, std::vector<int32_t>{4});
    EXPECT_TRUE(s.elements[0].processes.empty());
    EXPECT_EQ(u.elements[0].processes, std::vector<int32_t>{4});
    // The clock was noted before u's scope opened, so u's element has none.
    EXPECT_TRUE(u.elements[0].clocks.empty());
}

TEST_F(ScalarsetInfoTest, ElementOutsideTheSetIsABug) {
    info.enterScope(typeOf("u"));
    // u has two elements, so index 2 lies outside it.
    info.pushIndex(2);
    info.noteClock(0);
    info.popIndex();
    // The out-of-range element is only reported when the scope is left; pushing, noting and
    // popping all succeed.
    EXPECT_THROW(info.leaveScope(), Bug);
}

}  // namespace
