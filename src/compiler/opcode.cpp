// Mnemonics and operand counts of the 86 instructions.
#include "compiler/opcode.h"

#include "runtime/runtime_errors.h"

#include <cassert>

namespace bytecode {

namespace {

// Entry i is the mnemonic of opcode i, so the list must follow the opcode numbering. The array is
// sized by kOpcodeCount, and any entries without an initialiser would be null.
constexpr const char* kNames[kOpcodeCount] = {
    "push",
    "load",
    "loadN",
    "lid",
    "plus",
    "minus",
    "mult",
    "div",
    "mod",
    "band",
    "bor",
    "bxor",
    "blsh",
    "brsh",
    "and",
    "xor",
    "lt",
    "le",
    "eq",
    "min",
    "max",
    "store",
    "storeN",
    "storeI",
    "storeIPop",
    "assignN",
    "increment",
    "compareN",
    "uminus",
    "not",
    "copy",
    "pop",
    "swap",
    "clockLoad",
    "clockStore",
    "clockLoadN",
    "clockStoreN",
    "clockCopy",
    "clockCopyN",
    "cexpr",
    "cexpri",
    "array",
    "jmp",
    "jmpz",
    "halt",
    "call",
    "return",
    "assert",
    "doublePush",
    "doubleStore",
    "doublePlus",
    "doubleMinus",
    "doubleMul",
    "doubleDiv",
    "doubleNeg",
    "doubleLoad",
    "int2Double",
    "doubleRet",
    "rational2Double",
    "doubleCos",
    "doubleSin",
    "doubleExp",
    "doubleLn",
    "doubleLog",
    "doubleSqrt",
    "doubleRandom",
    "opSpawn",
    "opExit",
    "opNumOf",
    "opDynamicEval",
    "opDynProcessIndex",
    "doublePow",
    "doubleInt",
    "doubleFAbs",
    "doubleCeil",
    "doubleFloor",
    "doubleEQ",
    "doubleLT",
    "doubleLE",
    "doubleMin",
    "doubleMax",
    "doubleLoadN",
    "doubleStoreN",
    "doubleAssignN",
    "nop",
    "clockCompare",
};

}  // namespace

int32_t operandCount(int32_t opcode) {
    // Immediate operands per opcode: one for push, the N forms, lid, cexpr, clockCompare and the
    // jumps; two for storeI, storeIPop, array and doublePush; three for cexpri; zero otherwise.
    switch (opcode) {
    case kPush:
    case kLoadN:
    case kLid:
    case kStoreN:
    case kAssignN:
    case kCompareN:
    case kClockLoadN:
    case kClockStoreN:
    case kClockCopyN:
    case kCexpr:
    case kClockCompare:
    case kJmp:
    case kJmpz:
    case kDoubleLoadN:
    case kDoubleStoreN:
    case kDoubleAssignN: return 1;
    case kStoreI:
    case kStoreIPop:
    case kArray:
    case kDoublePush: return 2;
    case kCexpri: return 3;
    default:
        // The unsigned cast turns a negative opcode into a large value, so a single comparison
        // throws Bug for both negative and too-large opcodes.
        if (static_cast<uint32_t>(opcode) >= static_cast<uint32_t>(kOpcodeCount)) {
            throw Bug("Unsupported operation");
        }
        return 0;
    }
}

const char* opcodeName(int32_t opcode) {
    // The range is checked only by the assert. Unlike operandCount, nothing here throws when that
    // check is compiled out.
    assert(opcode >= 0 && opcode < kOpcodeCount);
    return kNames[opcode];
}

}  // namespace bytecode
