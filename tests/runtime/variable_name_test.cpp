// How variables hold their names: own text (empty, short, long beyond the
// arena), or a shared run of array elements whose names are made from the
// ids; and the arena the variables live in.
#include "runtime/variable_name.h"
#include "runtime/state_variables.h"
#include "runtime/variable_arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(VariableName, OwnText) {
    // Own text round-trips through construction, copy, move and assignment for empty, short and
    // long names up to 5000 characters.
    for (const std::string& text : {std::string(), std::string("x"), std::string("P(1).clock"), std::string(1020, 'a'),
                                    std::string(1021, 'b'), std::string(5000, 'c')}) {
        const VariableName name(text);
        // The id passed to text and equals makes no difference to a name with its own text.
        EXPECT_EQ(name.text(17), text);
        EXPECT_TRUE(name.equals(text, 17));
        EXPECT_FALSE(name.equals(text + "!", 17));
        VariableName copy(name);
        EXPECT_EQ(copy.text(0), text);
        VariableName moved(std::move(copy));
        EXPECT_EQ(moved.text(0), text);
        VariableName assigned("other");
        assigned = moved;
        EXPECT_EQ(assigned.text(0), text);
    }
}

TEST(VariableName, RunsNameElementsByTheirIds) {
    const base::ObjectRef<ElementRun> run(new ElementRun("a", -2, 100, true));
    const VariableName first(run.get());
    // The run starts at id 100 with index -2, so id 103 names a[1].
    EXPECT_EQ(first.text(100), "a[-2]");
    EXPECT_EQ(first.text(103), "a[1]");
    EXPECT_TRUE(first.equals("a[1]", 103));
    // The same text at another id is a different element, and names that do not fit the run's
    // pattern never match.
    EXPECT_FALSE(first.equals("a[1]", 102));
    EXPECT_FALSE(first.equals("#depth", 100));
    EXPECT_FALSE(first.equals("a", 100));
    VariableName copy(first);
    // The run is counted once by run, once by first and once by copy; assigning a plain name to
    // copy lets go of it.
    EXPECT_EQ(run->getReferenceCount(), 3);
    copy = VariableName("plain");
    EXPECT_EQ(run->getReferenceCount(), 2);

    const std::string array(252, 'n');
    const base::ObjectRef<ElementRun> cut(new ElementRun(array, 0, 5, true));
    const base::ObjectRef<ElementRun> whole(new ElementRun(array, 0, 5, false));
    // With its flag set, the run cuts the 255-character name of element 1 to 254 characters;
    // without the flag the name stays whole.
    EXPECT_EQ(VariableName(cut.get()).text(6), (array + "[1]").substr(0, 254));
    EXPECT_EQ(VariableName(whole.get()).text(6), array + "[1]");
    EXPECT_TRUE(VariableName(cut.get()).equals((array + "[1]").substr(0, 254), 6));
}

TEST(VariableName, VariablesReadTheirNamesBack) {
    const base::ObjectRef<ElementRun> run(new ElementRun("grid[1]", 0, 40, true));
    base::ObjectRef<Variable> element(new StateVariable(0, 0, 5, VariableName(run.get()), 3));
    element->setId(42);
    // Element names append the index to the array's own name, here grid[1], and id 42 with base 40
    // is element 2.
    EXPECT_EQ(element->getName(), "grid[1][2]");
    EXPECT_TRUE(element->hasName("grid[1][2]"));
    std::ostringstream line;
    line << *element;
    // Streaming a variable writes the same colon-separated line that printVariables uses.
    EXPECT_EQ(line.str(), "42:var:0:5:0:3:grid[1][2]");
}

TEST(VariableArena, ChunksComeAndGo) {
    constexpr size_t kObject = 64;
    const size_t before = variable_arena::chunkCount();
    // Three chunks' worth: the chunks before the current one go when their
    // last object does.
    std::vector<void*> objects(3 * variable_arena::kChunkBytes / kObject);
    for (void*& p : objects) p = variable_arena::allocate(kObject);
    EXPECT_GE(variable_arena::chunkCount(), before + 3);
    for (void* p : objects) {
        // Every object is 16-byte aligned and writable over its full size.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        std::memset(p, 0xab, kObject);
    }
    for (void* p : objects) variable_arena::release(p, kObject);
    // After all objects are released, at most one chunk remains beyond those there before.
    EXPECT_LE(variable_arena::chunkCount(), before + 1);

    // The object carved last gives its bytes back at once.
    void* a = variable_arena::allocate(48);
    void* b = variable_arena::allocate(48);
    variable_arena::release(b, 48);
    void* c = variable_arena::allocate(40);
    // A smaller request made afterwards starts at the same address.
    EXPECT_EQ(c, b);
    variable_arena::release(c, 40);
    variable_arena::release(a, 48);
    // Requests above kMaxObjectBytes throw std::logic_error.
    EXPECT_THROW(variable_arena::allocate(variable_arena::kMaxObjectBytes + 1), std::logic_error);
}

}  // namespace
