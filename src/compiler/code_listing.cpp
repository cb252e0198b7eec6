// The code listing: one line per instruction. The head is the address, ": ",
// the opcode number and " ", then every operand word as a signed integer and
// " "; tabs then bring the mnemonic to column 24 (tab stops every 8), or, for
// a head longer than 23 characters, a line break and three tabs do. The
// mnemonic is followed by its operands as the instruction means them (a
// doublePush shows its double in the stream's default format).
#include "compiler/program.h"

#include "runtime/runtime_errors.h"

#include <ostream>
#include <string>

using namespace bytecode;

void Program::disassemble(std::ostream& out, int32_t addr) const {
    const int32_t op = opcodeAt(addr);
    const int32_t count = operandCount(op);
    std::string head = std::to_string(addr) + ": " + std::to_string(op) + " ";
    for (int32_t k = 0; k < count; ++k) head += std::to_string(operand(addr, k)) + " ";
    const size_t length = head.size();
    out << head;
    if (length <= 23) {
        out << std::string((23 - length) / 8 + 1, '\t');
    } else {
        out << "\n\t\t\t";
    }
    out << opcodeName(op);
    switch (op) {
    case kCall: out << ' '; break;
    case kDoublePush: out << ' ' << doubleOperand(addr); break;
    default:
        for (int32_t k = 0; k < count; ++k) out << ' ' << operand(addr, k);
        break;
    }
    out << '\n';
}

void Program::print(std::ostream& out) const {
    for (int32_t addr = 0; addr < codeSize(); addr += 1 + operandCount(opcodeAt(addr))) {
        disassemble(out, addr);
    }
}
