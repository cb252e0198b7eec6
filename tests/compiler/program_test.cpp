/*
 * Checks how Program records bytecode: the per-opcode handler words, operand counts, the two-word
 * layout of double pushes and the text listing. Tests switch the optimiser off before emitting, so
 * each emit appends exactly one opcode word and its operands and code addresses stay predictable.
 * The listing tests pin both the numeric head of each line and the tab padding that lines the
 * mnemonic up after it.
 */
#include "bytecode_testing.h"

#include <gtest/gtest.h>

#include <bit>
#include <set>
#include <sstream>

using namespace bytecode_testing;

namespace {

class ProgramRecord : public ::testing::Test {
protected:
    ProgramRecord() : context(new TestContext), program(new Program(context)) {}
    base::ObjectRef<TestContext> context;
    ProgramRef program;
};

TEST_F(ProgramRecord, FreshProgramHasAnInvertibleHandlerTable) {
    EXPECT_EQ(program->codeSize(), 0);
    EXPECT_EQ(program->intCapacity(), 1024);
    EXPECT_EQ(program->doubleCapacity(), 512);
    EXPECT_EQ(program->intEstimate(), 1);
    EXPECT_EQ(program->doubleEstimate(), 1);
    std::set<int32_t> words;
    // Each opcode must get its own handler word; a set size equal to kOpcodeCount shows that no
    // two collide.
    for (int32_t op = 0; op < kOpcodeCount; ++op) words.insert(program->handlerWord(op));
    EXPECT_EQ(words.size(), static_cast<size_t>(kOpcodeCount));
    program->setOptimiserEnabled(false);
    for (int32_t op = 0; op < kOpcodeCount; ++op) {
        const int32_t at = program->codeSize();
        // emit is given three trailing operands whatever the opcode; the code size shows that only
        // operandCount of them are stored.
        program->emit({op, op}, op, 1, 2, 3);
        // opcodeAt maps the stored handler word back to its opcode, which is what makes the table
        // invertible.
        EXPECT_EQ(program->opcodeAt(at), op);
        EXPECT_EQ(program->codeSize(), at + 1 + Program::operandCount(op));
    }
}

TEST_F(ProgramRecord, OperandCounts) {
    const std::set<int32_t> one = {kPush,        kLoadN,        kLid,           kStoreN,      kAssignN, kCompareN,
                                   kClockLoadN,  kClockStoreN,  kClockCopyN,    kCexpr,       kJmp,     kJmpz,
                                   kDoubleLoadN, kDoubleStoreN, kDoubleAssignN, kClockCompare};
    const std::set<int32_t> two = {kStoreI, kStoreIPop, kArray, kDoublePush};
    for (int32_t op = 0; op < kOpcodeCount; ++op) {
        // kCexpri is the only opcode with three operands; every opcode outside the two listed sets
        // takes none.
        const int32_t expected = op == kCexpri ? 3 : two.count(op) ? 2 : one.count(op) ? 1 : 0;
        EXPECT_EQ(Program::operandCount(op), expected) << opcodeName(op);
    }
    // kOpcodeCount itself, negative codes and large codes all lie outside the table and must raise
    // Bug.
    for (int32_t bad : {kOpcodeCount, -1, 1000}) {
        try {
            Program::operandCount(bad);
            ADD_FAILURE() << bad;
        } catch (const Bug& e) {
            EXPECT_STREQ(e.what(), "Unsupported operation");
        }
    }
}

TEST_F(ProgramRecord, DoublePushStoresLowWordFirst) {
    program->emitDoublePush({1, 2}, 1.5);
    ASSERT_EQ(program->codeSize(), 3);
    // The low 32 bits of 1.5's bit pattern are zero, so the first operand word is 0 and the second
    // carries the high 32 bits.
    const uint64_t bits = std::bit_cast<uint64_t>(1.5);
    EXPECT_EQ(*program->codeAt(1), 0);
    EXPECT_EQ(static_cast<uint32_t>(*program->codeAt(2)), static_cast<uint32_t>(bits >> 32));
    // All three words, the opcode and both halves, map back to the emitting position.
    for (int32_t a = 0; a < 3; ++a) EXPECT_EQ(program->positionAt(a), (CodePosition{1, 2}));
}

// Collects the full listing of a program as one string.
std::string listing(Program& program) {
    std::ostringstream out;
    program.print(out);
    return out.str();
}

TEST_F(ProgramRecord, ListingLines) {
    program->setOptimiserEnabled(false);
    program->emit({0, 0}, kHalt);
    // A line holds the address, a colon, the opcode word and its operands, then tabs and the
    // mnemonic.
    EXPECT_EQ(listing(*program), "0: 44 \t\t\thalt\n");

    program = ProgramRef(new Program(context));
    program->setOptimiserEnabled(false);
    // Twelve nops put the push at address 12, so disassemble can be asked for that single line.
    program->emitNops({0, 0}, 12);
    program->emit({0, 0}, kPush, 5);
    std::ostringstream line;
    program->disassemble(line, 12);
    EXPECT_EQ(line.str(), "12: 0 5 \t\tpush 5\n");

    program = ProgramRef(new Program(context));
    program->setOptimiserEnabled(false);
    program->emitNops({0, 0}, 1234);
    program->emit({0, 0}, kCexpri, 1, 2, 2147483647);
    line.str("");
    program->disassemble(line, 1234);
    // The head "1234: 40 1 2 2147483647 " is 24 characters long, so the mnemonic moves to a new
    // line indented by three tabs.
    EXPECT_EQ(line.str(), "1234: 40 1 2 2147483647 \n\t\t\tcexpri 1 2 2147483647\n");
}

TEST_F(ProgramRecord, ListingOfEveryForm) {
    program->setOptimiserEnabled(false);
    program->emit({0, 0}, kCall);
    program->emit({0, 0}, kStoreI, 3, -4);
    program->emit({0, 0}, kArray, 4, 2);
    program->emitDoublePush({0, 0}, 0.1);
    program->emitDoublePush({0, 0}, 1e20);
    program->emit({0, 0}, kJmpz, 0);
    program->emit({0, 0}, kOpDynProcessIndex);
    const uint64_t tenth = std::bit_cast<uint64_t>(0.1);
    const uint64_t big = std::bit_cast<uint64_t>(1e20);
    const auto words = [](uint64_t w) {
        // Each half of the double is printed as a signed 32-bit number, low word first, as the
        // listing shows it.
        return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(w))) + " " +
               std::to_string(static_cast<int32_t>(static_cast<uint32_t>(w >> 32))) + " ";
    };
    // Addresses advance by one plus the operand count: call at 0 takes none, storeI and array take
    // two each (1, 4), each doublePush takes two (7, 10) and jmpz takes one (13), which leaves
    // opDynProcessIndex at 15.
    const std::string expected =
        "0: 45 \t\t\tcall \n"
        "1: 23 3 -4 \t\tstoreI 3 -4\n"
        "4: 41 4 2 \t\tarray 4 2\n"
        "7: 48 " +
        words(tenth) +
        "\n\t\t\tdoublePush 0.1\n"
        "10: 48 " +
        words(big) +
        "\n\t\t\tdoublePush 1e+20\n"
        "13: 43 0 \t\tjmpz 0\n"
        "15: 70 \t\t\topDynProcessIndex\n";
    EXPECT_EQ(listing(*program), expected);
}

TEST_F(ProgramRecord, ListingOfAHeadOfSixteenCharacters) {
    program->setOptimiserEnabled(false);
    program->emitNops({0, 0}, 100);
    program->emit({0, 0}, kStoreI, 1000, 20);  // "100: 23 1000 20 " has 16 characters
    std::ostringstream line;
    program->disassemble(line, 100);
    // A 16-character head leaves room for one tab only; the six-character head of halt got three
    // tabs and the eight-character head of push got two.
    EXPECT_EQ(line.str(), "100: 23 1000 20 \tstoreI 1000 20\n");
}

}  // namespace
