// The Program record: construction, the handler table and the code store.
#include "compiler/program.h"

#include "runtime/runtime_errors.h"

#include <bit>
#include <cassert>

Program::Program(base::ObjectRef<CodeContext> context, const base::EnvironmentSwitches& switches)
    : context_(std::move(context)),
      intStack_(new int32_t[kInitialIntCapacity]()),
      doubleStack_(new double[kInitialDoubleCapacity]()),
      optimise_(!switches.disableOptimiser) {
    // A negative start runs no code and only installs the interpreter's handler table, so later
    // emits get their handler words.
    execute(nullptr, -1);
    code_.reserve(kReservedCode);
    positions_.reserve(kReservedCode);
}

Program::~Program() = default;

void Program::loadOpcodeTable(const int32_t* table) {
    opcodeMap_.clear();
    for (int32_t op = 0; op < bytecode::kOpcodeCount; ++op) {
        handlerTable_[op] = table[op];
        // The reverse map gives opcodeAt its answer; clearing it first drops the words of an
        // earlier table.
        opcodeMap_[table[op]] = op;
    }
}

int32_t Program::opcodeAt(int32_t addr) const {
    assert(addr >= 0 && addr < codeSize());
    const auto it = opcodeMap_.find(code_[addr]);
    // Operand words that equal no handler word answer -1.
    return it == opcodeMap_.end() ? -1 : it->second;
}

double Program::doubleOperand(int32_t addr) const {
    // Going through uint32_t keeps a negative low word from sign-extending into the high half.
    const uint64_t lo = static_cast<uint32_t>(code_[addr + 1]);
    const uint64_t hi = static_cast<uint32_t>(code_[addr + 2]);
    return std::bit_cast<double>(lo | (hi << 32));
}

std::span<const double> Program::doubleResults() const {
    // Starts at the current run base and covers savedDoubleTop_ doubles.
    return {doubleStack_.get() + runBase_.doubles, static_cast<size_t>(savedDoubleTop_)};
}
