// Types, variable declarations and allocation on models read through the
// real reader: defaults, ranges, sizes and offsets, channels, packed
// booleans, constants and the global-state flag; and the initial-value
// queue.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "compiled_model.h"
#include "compiler/initial_value_queue.h"
#include "runtime/channel_table.h"

namespace bytecode_testing {
namespace {

using namespace VESK;

// One row of the integer test: the global declarations to compile, the variable to look up, and
// the range and initial value it must get.
struct VariableRow {
    const char* globals;
    const char* name;
    int32_t min;
    int32_t max;
    int32_t initial;
};

// Each row compiles its own model, so rows share no state.
class IntegerVariables : public ::testing::TestWithParam<VariableRow> {};

// A variable declared without a value starts at 0 when 0 lies in its range and at its minimum
// otherwise: int[-5,-1] gives -5, int[2,9] gives 2, int[-3,3] gives 0.
TEST_P(IntegerVariables, RangeAndInitialValue) {
    const VariableRow& row = GetParam();
    CompiledModel m;
    m.globalsOnly(row.globals);
    m.compile();
    Variable* v = m.variable(row.name);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->getMin(), row.min);
    EXPECT_EQ(v->getMax(), row.max);
    EXPECT_EQ(v->getInitialValue(), row.initial);
}

// Plain int gets the range [-32767, 32767]; bool b = 5 is stored as 1; a constant bound such as K
// works in both the range and the value; a ranged meta int also starts at its minimum.
INSTANTIATE_TEST_SUITE_P(
    Rows, IntegerVariables,
    ::testing::Values(VariableRow{"int[-5,-1] d;", "d", -5, -1, -5}, VariableRow{"int[2,9] e;", "e", 2, 9, 2},
                      VariableRow{"int[-3,3] f;", "f", -3, 3, 0}, VariableRow{"int[3,3] g;", "g", 3, 3, 3},
                      VariableRow{"int u;", "u", -32767, 32767, 0}, VariableRow{"int v = -7;", "v", -32767, 32767, -7},
                      VariableRow{"bool b = 5;", "b", 0, 1, 1},
                      VariableRow{"const int K = 4; int[0,K] w = K;", "w", 0, 4, 4},
                      VariableRow{"meta int[1,4] m;", "m", 1, 4, 1}));

// struct { int a; int b[3]; } takes 1 + 3 = 4 words, so b sits at offset 1 with size 3, and an
// array of two such records takes 8.
TEST(VariableAllocation, RecordSizesAndOffsets) {
    CompiledModel m;
    m.globalsOnly("struct { int a; int b[3]; } r; struct { int a; int b[3]; } rs[2]; int after;");
    m.compile();
    Symbol* r = m.symbol("r");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getSize(), 4);
    Symbol* b = r->lookupById(1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getOffset(), 1);
    EXPECT_EQ(b->getSize(), 3);
    EXPECT_EQ(m.symbol("rs")->getSize(), 8);
    // The element node of rs carries the record's field layout, so field b is found at offset 1
    // inside it.
    EXPECT_EQ(m.symbol("rs")->getFirstChild()->getOffset(), 0) << "the element node sits at the array's start";
    EXPECT_EQ(m.symbol("rs")->getFirstChild()->lookupById(1)->getOffset(), 1);
    // Ids follow the layout: t(0), r.a, r.b[0..2], rs[0].a ... rs[1].b[2], after.
    EXPECT_EQ(m.variable("r.a")->getId(), r->getAbsoluteOffset());
    // r.a sits at r's offset and r.b[0..2] follow it, so r.b[2] is r.a + 3.
    EXPECT_EQ(m.variable("r.b[2]")->getId(), r->getAbsoluteOffset() + 3);
    // rs[1] starts 4 words into rs, and its b[0] is 1 word further: 4 + 1 = 5.
    EXPECT_EQ(m.variable("rs[1].b[0]")->getId(), m.symbol("rs")->getAbsoluteOffset() + 5);
    // Id 0 is clock t(0), then r takes 4 ids and rs 8, so after gets 1 + 4 + 8 = 13.
    EXPECT_EQ(m.variable("after")->getId(), 1 + 4 + 8);
}

// Declaring first, c[3] and last in that order gives c[k] number 2 + k and last number 5, with
// urgent and broadcast kept per channel.
TEST(VariableAllocation, ChannelArraysGetConsecutiveNumbers) {
    CompiledModel m;
    m.globalsOnly("chan first; urgent chan c[3]; broadcast chan last;");
    System& s = m.compile();
    ASSERT_EQ(getChannelCount(), 5);
    for (int32_t k = 0; k < 3; ++k) {
        const ChannelEntry& entry = getChannel(2 + k);
        EXPECT_EQ(entry.name, "c[" + std::to_string(k) + "]");
        EXPECT_TRUE(entry.urgent);
        EXPECT_FALSE(entry.broadcast);
        // The channel's constant holds its number.
        const int32_t id = m.symbol("c")->getAbsoluteOffset() + k;
        // Each c[k] is a constant variable whose initial value is the channel number it names.
        EXPECT_EQ(s.getVariable(id)->getInitialValue(), 2 + k);
    }
    EXPECT_TRUE(getChannel(5).broadcast);
    EXPECT_FALSE(s.flags.globalState) << "channels hold no state";
}

// A bool initialiser of 7 is stored as 1; the three bits of p fit in a single state word.
TEST(VariableAllocation, BooleanArrays) {
    CompiledModel m;
    m.globalsOnly("bool p[3] = {0, 7, 0}; const bool q[3] = {1, 0, 1};");
    System& s = m.compile();
    EXPECT_EQ(m.variable("p[0]")->getInitialValue(), 0);
    EXPECT_EQ(m.variable("p[1]")->getInitialValue(), 1);
    EXPECT_EQ(m.variable("p[2]")->getInitialValue(), 0);
    EXPECT_EQ(s.getStateWords(), 1) << "three bits in one word";
    // The constant array becomes three integer constants.
    const int32_t q = m.symbol("q")->getAbsoluteOffset();
    // The constant array q takes three variable ids in a row, one per element.
    EXPECT_EQ(s.getVariable(q)->getInitialValue(), 1);
    EXPECT_EQ(s.getVariable(q + 1)->getInitialValue(), 0);
    EXPECT_EQ(s.getVariable(q + 2)->getInitialValue(), 1);
    EXPECT_EQ(m.symbol("q")->getSize(), 3);
}

// Constants, meta variables and channels leave globalState off; any clock, int, bool, double or
// packed bool array turns it on.
TEST(VariableAllocation, ClocksDoublesAndTheGlobalStateFlag) {
    struct Row {
        const char* globals;
        bool state;
    } rows[] = {
        {"const int N = 3; meta int m; chan c;", false},
        {"const double D = 1.5; meta double md;", false},
        {"clock z;", true},
        {"int i;", true},
        {"bool b;", true},
        {"double d = 2.5;", true},
        {"bool packed[2];", true},
    };
    for (const Row& row : rows) {
        CompiledModel m;
        m.globalsOnly(row.globals);
        EXPECT_EQ(m.compile().flags.globalState, row.state) << row.globals;
    }
    CompiledModel m;
    m.globalsOnly("clock z; double d = 2.5; const double D = 1.5;");
    System& s = m.compile();
    // The count of 2 includes clock t(0) besides z, and the static float count of 1 covers d but
    // not the constant D.
    EXPECT_EQ(s.getClockCount(), 2);
    EXPECT_FALSE(s.flags.nonZeroClockStart);
    EXPECT_EQ(s.getStaticFloats(), 1);
    std::ostringstream out;
    s.printVariables(out);
    // Variables print in id order as id:kind followed by the kind's own fields, ending with the
    // name where there is one.
    EXPECT_EQ(out.str(), "0:clock:0:t(0)\n1:clock:1:z\n2:fpvar:2.5:0:d\n3:const:1.5\n");
}

// A constant bound is kept in full: the range and the value both reach 100000.
TEST(VariableAllocation, ConstantsKeepTheirWholeRange) {
    CompiledModel m;
    m.globalsOnly("const int BIG = 100000; int[0,BIG] x = BIG;");
    m.compile();
    EXPECT_EQ(m.variable("x")->getMax(), 100000);
    EXPECT_EQ(m.variable("x")->getInitialValue(), 100000);
}

// The default of an array of records is a list with one entry per element, and each entry lists
// its fields' defaults: -4 and 1 (minimums, since 0 is out of range) and 0 for the bool.
TEST(VariableAllocation, DefaultInitialisersFollowTheLayout) {
    CompiledModel m;
    m.globalsOnly("struct { int[-4,-2] a; int[1,3] c; bool b; } r[2];");
    m.compile();
    const expression_t init = m.compiler->defaultInitialiser(m.symbol("r"));
    EXPECT_EQ(init.nodeKind(), NK_LIST);
    ASSERT_EQ(init.operandCount(), 2u);
    const expression_t& element = init.operandAt(0);
    ASSERT_EQ(element.operandCount(), 3u);
    EXPECT_EQ(element.operandAt(0).intValue(), -4);
    EXPECT_EQ(element.operandAt(1).intValue(), 1);
    EXPECT_EQ(element.operandAt(2).intValue(), 0);
    // The built initialiser carries no source span.
    EXPECT_EQ(init.span(), NO_SPAN);
    EXPECT_EQ(m.variable("r[1].a")->getInitialValue(), -4);
    EXPECT_EQ(m.variable("r[1].c")->getInitialValue(), 1);
    CompiledModel doubles;
    doubles.globalsOnly("double d; clock z;");
    doubles.compile();
    for (const char* name : {"d", "z"}) {
        // Both a double and a clock default to a 0.0 of double kind.
        const expression_t zero = doubles.compiler->defaultInitialiser(doubles.symbol(name));
        EXPECT_TRUE(zero.typeOf().hasKind(NK_DOUBLE)) << name;
        EXPECT_EQ(zero.realValue(), 0.0) << name;
    }
}

// Declaring five symbols under the prefix "f." adds six variables, because arr has two elements.
TEST(VariableAllocation, DeclareVariableMakesMetaVariables) {
    CompiledModel m;
    m.globalsOnly("int plain; int[2,5] ranged; bool flag; double d; int arr[2]; clock z;");
    System& s = m.compile();
    Compiler& c = *m.compiler;
    const int32_t before = s.getVariableCount();
    for (const char* name : {"plain", "ranged", "flag", "d", "arr"}) c.declareVariable("f.", m.symbol(name), false);
    EXPECT_EQ(s.getVariableCount(), before + 6);
    Variable* plain = s.findVariable("f.plain");
    ASSERT_NE(plain, nullptr);
    // A plain int declared this way starts at its minimum -32767, not at the 0 the global got.
    EXPECT_EQ(plain->getMin(), -32767);
    EXPECT_EQ(plain->getInitialValue(), -32767);
    EXPECT_EQ(s.findVariable("f.ranged")->getInitialValue(), 2);
    EXPECT_NE(s.findVariable("f.arr[1]"), nullptr);
    EXPECT_EQ(m.symbol("arr")->getSize(), 2);
    // Declaring a clock by value is refused with a CompileError.
    try {
        c.declareVariable("f.", m.symbol("z"), false);
        ADD_FAILURE() << "a clock by value";
    } catch (const CompileError& e) {
        EXPECT_STREQ(e.what(), "$Clock_type_not_allowed,_please_use_a_reference");
    }
}

// next() throws Bug on an empty queue, after its last value has been read, and after reset().
TEST(InitialValueQueue, NeverReadsPastItsEnd) {
    InitialValueQueue<int32_t> queue;
    EXPECT_THROW(queue.next(), Bug);
    // push takes the value and then its start and end.
    queue.push(4, 1, 2);
    queue.push(5, 1, 2);
    EXPECT_EQ(queue.next().value, 4);
    EXPECT_EQ(queue.next().value, 5);
    EXPECT_THROW(queue.next(), Bug);
    queue.reset();
    EXPECT_THROW(queue.next(), Bug);
}

}  // namespace
}  // namespace bytecode_testing

namespace bytecode_testing {
namespace {

// Double arrays take ids between the two ints, in initialiser order; the field after each value
// counts float slots 0 to 2 for a and state words 0 and 1 for i and j, each apart from the ids.
TEST(VariableAllocation, DoubleArraysTakeTheirValuesInOrder) {
    CompiledModel m;
    m.globalsOnly("int[0,9] i = 4; double a[3] = {1.5, 2.5, -0.5}; int[0,9] j = 5;");
    m.compile();
    std::ostringstream out;
    m.system->printVariables(out);
    EXPECT_EQ(out.str(),
              "0:clock:0:t(0)\n1:var:0:9:4:0:i\n2:fpvar:1.5:0:a[0]\n3:fpvar:2.5:1:a[1]\n4:fpvar:-0.5:2:a[2]\n"
              "5:var:0:9:5:1:j\n");
}

}  // namespace
}  // namespace bytecode_testing

namespace bytecode_testing {
namespace {

// The scalar-set record learns, per element, the variables and clocks
// declared for it, and which variables hold values of the scalar set.
TEST(VariableAllocation, ScalarsetRecordIsFilled) {
    // S has size 3, and who is its only variable holding S values.
    CompiledModel m;
    m.globalsOnly("typedef scalar[3] S; S who; int[0,2] v[S]; clock cs[S]; bool flags[S]; int plain[2];");
    m.compile();
    ASSERT_TRUE(m.compiler->hasScalarsets());
    const auto& records = m.compiler->getScalarsetInfo()->records();
    ASSERT_EQ(records.size(), 1u);
    const ScalarsetInfo::Scalarset& s = records[0];
    EXPECT_EQ(s.size, 3);
    ASSERT_EQ(s.valued.size(), 1u);
    EXPECT_EQ(s.valued[0]->getName(), "who");
    ASSERT_EQ(s.elements.size(), 3u);
    for (int32_t k = 0; k < 3; ++k) {
        const ScalarsetInfo::Element& e = s.elements[static_cast<size_t>(k)];
        // Each element k records v[k] and flags[k] but not plain, which is not indexed by S.
        ASSERT_EQ(e.variables.size(), 2u) << k;
        EXPECT_EQ(e.variables[0]->getName(), "v[" + std::to_string(k) + "]");
        EXPECT_EQ(e.variables[1]->getName(), "flags[" + std::to_string(k) + "]");
        ASSERT_EQ(e.clocks.size(), 1u);
        // Clock cs[k] has index 1 + k because clock 0 is t(0).
        EXPECT_EQ(e.clocks[0], 1 + k) << "clock 0 is t(0)";
    }

    // Without a scalar typedef no scalar-set record is made.
    CompiledModel none;
    none.globalsOnly("int a[3]; clock z;");
    none.compile();
    EXPECT_FALSE(none.compiler->hasScalarsets());
}

}  // namespace
}  // namespace bytecode_testing

namespace bytecode_testing {
namespace {

// The values a Symbol without initialiser queues are those its default
// initialiser leaves when it is compiled and run on the bytecode machine
// (the reference), in the same order on the same queues.
TEST(VariableAllocation, DefaultValuesAreThoseOfTheDefaultInitialiser) {
    // The declarations cover scalars, arrays, nested records, scalar sets, meta and constants, so
    // the default path meets every layout.
    CompiledModel m;
    m.globalsOnly(
        "int plain; int[2,9] low; int[-5,-1] neg; int[-3,3] mid; bool flag; double d; clock z; chan c[2];"
        "int a[4]; int[1,3] ranged[3]; bool b[2][3]; double ds[2][2];"
        "struct { int[4,6] x; bool f[2]; int[-2,-1] w[2]; } r[3];"
        "struct { struct { int[7,8] p; bool q; } inner[2]; int[1,1] last; } nest[2];"
        "struct { int a; struct { int b; } r[2]; } zeros; struct { bool u; struct { int[0,1] v; bool f; } w[3]; } falses;"
        "typedef scalar[3] S; S who; int[0,2] per[S]; meta int[5,6] m[3]; const int[3,4] k = 4;");
    m.compile();
    Compiler& c = *m.compiler;
    int checked = 0;
    // Each symbol's queue is drained before the next symbol queues its values, so a mismatch
    // points to that symbol.
    for (Symbol* s = c.getRootSymbol()->getFirstChild(); s != nullptr; s = s->getNextSibling()) {
        // Symbols with an initialiser and references are skipped; only default values are
        // compared.
        if (!s->getInitialiser().isNull() || s->isReference()) continue;
        std::vector<int32_t> ints;
        std::vector<double> doubles;
        // The values the default initialiser gives on the bytecode machine are the reference to
        // compare against.
        c.evaluateValues(c.defaultInitialiser(s), ints, doubles, false);
        c.evaluateInitialValues(s, false);
        for (size_t k = 0; k < ints.size(); ++k) {
            const auto entry = c.nextQueuedInt();
            EXPECT_EQ(entry.value, ints[k]) << s->getName() << " int " << k;
            EXPECT_EQ(entry.start, 0);
            // Every queued integer here spans the whole range, from 0 to 0x7fffffff.
            EXPECT_EQ(entry.end, 0x7fffffff);
        }
        EXPECT_THROW(c.nextQueuedInt(), Bug) << s->getName() << ": no more integers";
        for (size_t k = 0; k < doubles.size(); ++k) {
            EXPECT_EQ(c.nextQueuedDouble().value, doubles[k]) << s->getName() << " double " << k;
        }
        EXPECT_THROW(c.nextQueuedDouble(), Bug) << s->getName() << ": no more doubles";
        ++checked;
    }
    // At least 20 symbols must be compared, so the skip rule cannot quietly leave the loop empty.
    EXPECT_GE(checked, 20);
}

TEST(InitialValueQueue, RunsHoldRepeatedValues) {
    InitialValueQueue<int32_t> queue;
    // pushRun takes the value, its count, then start and end.
    queue.pushRun(7, 3, 0, 9);
    // Value 7 with the same span merges into the run of three, making four.
    queue.push(7, 0, 9);        // lengthens the run
    queue.push(7, 1, 9);        // another span: a run of its own
    queue.pushRun(8, 0, 0, 9);  // nothing
    queue.push(-1, 0, 9);
    // Six values in three runs: 7 four times, 7 with start 1, and -1; the run of count 0 adds
    // nothing.
    EXPECT_EQ(queue.size(), 6u);
    EXPECT_EQ(queue.runCount(), 3u);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(queue.next().value, 7) << k;
    EXPECT_EQ(queue.next().start, 1);
    EXPECT_EQ(queue.remaining(), 1u);
    EXPECT_EQ(queue.next().value, -1);
    EXPECT_THROW(queue.next(), Bug);
    // rewind moves the read position back to the start and keeps the contents.
    queue.rewind();
    EXPECT_EQ(queue.remaining(), 6u);
    EXPECT_EQ(queue.next().value, 7);

    // repeatFrom copies what followed the mark: {1, 2, 2} three times.
    InitialValueQueue<int32_t> block;
    block.push(0, 0, 1);
    // The mark is the run count after the leading 0, so only what follows it is repeated.
    const size_t mark = block.runCount();
    block.push(1, 0, 1);
    block.pushRun(2, 2, 0, 1);
    // A count of 3 leaves the block {1, 2, 2} three times in all: 1 + 3 × 3 = 10 values.
    block.repeatFrom(mark, 3);
    std::vector<int32_t> values;
    while (block.remaining() > 0) values.push_back(block.next().value);
    EXPECT_EQ(values, (std::vector<int32_t>{0, 1, 2, 2, 1, 2, 2, 1, 2, 2}));

    // A value pushed after a mark starts a run of its own, even when it
    // equals the one before: the block repeated is {0, 5}, not {5}.
    InitialValueQueue<int32_t> sealed;
    sealed.push(0, 0, 1);
    // mark() also seals the last run, so the 0 pushed next is not merged into the 0 before it.
    const size_t before = sealed.mark();
    sealed.push(0, 0, 1);
    sealed.push(5, 0, 1);
    sealed.repeatFrom(before, 2);
    values.clear();
    while (sealed.remaining() > 0) values.push_back(sealed.next().value);
    EXPECT_EQ(values, (std::vector<int32_t>{0, 0, 5, 0, 5}));

    // A double run keeps -0.0 apart from 0.0.
    InitialValueQueue<double> doubles;
    // -0.0 equals 0.0 under ==, yet it starts a run of its own.
    doubles.push(0.0, 0, 1);
    doubles.push(-0.0, 0, 1);
    doubles.pushRun(0.0, 1000000, 0, 1);
    EXPECT_EQ(doubles.runCount(), 3u);
    // One million and two values are held as three runs.
    EXPECT_EQ(doubles.size(), 1000002u);
    EXPECT_FALSE(std::signbit(doubles.next().value));
    EXPECT_TRUE(std::signbit(doubles.next().value));
}

// Elements of arrays are named "array[index]", cut to 254 characters, with
// consecutive ids, whether they share a name record or not; packed boolean
// arrays are not cut; lookups by name find them.
TEST(VariableAllocation, ElementNamesAreExact) {
    // The 252 characters plus "[0]" make 255, which is cut to 254 and so loses the closing
    // bracket; the bool array name with "b[1]" is 256 and stays whole.
    const std::string longName(252, 'n');
    CompiledModel m;
    m.globalsOnly(
        "typedef int[-1,1] Idx; int[0,3] a[Idx]; int grid[2][2]; struct { int x; int y[2]; } r[2]; meta int m[2]; double d[2];"
        "clock c[2]; int " +
        longName + "[2]; bool " + longName + "b[2];");
    System& s = m.compile();
    const std::vector<std::string> expected = {"a[-1]",      "a[0]",       "a[1]",      "grid[0][0]", "grid[0][1]",
                                               "grid[1][0]", "grid[1][1]", "r[0].x",    "r[0].y[0]",  "r[0].y[1]",
                                               "r[1].x",     "r[1].y[0]",  "r[1].y[1]", "m[0]",       "m[1]",
                                               "d[0]",       "d[1]",       "c[0]",      "c[1]"};
    // The ids run on through ints, meta, doubles and clocks, so the 19 names are read by offset
    // from a[-1].
    const int32_t first = m.variable("a[-1]")->getId();
    for (size_t k = 0; k < expected.size(); ++k) {
        Variable* v = s.getVariable(first + static_cast<int32_t>(k));
        EXPECT_EQ(v->getName(), expected[k]) << k;
        EXPECT_TRUE(v->hasName(expected[k]));
        EXPECT_EQ(s.findVariable(expected[k]), v);
    }
    // The cut name is stored and looked up exactly as cut.
    const std::string cut = (longName + "[0]").substr(0, 254);
    ASSERT_NE(s.findVariable(cut), nullptr);
    EXPECT_EQ(s.findVariable(cut)->getName(), cut) << "cut to 254 characters";
    EXPECT_NE(s.findVariable(longName + "b[1]"), nullptr) << "packed booleans are not cut";
    // Index 2 is outside Idx, and the bare array name names no variable.
    EXPECT_EQ(s.findVariable("a[2]"), nullptr);
    EXPECT_EQ(s.findVariable("a"), nullptr);
}

}  // namespace
}  // namespace bytecode_testing
