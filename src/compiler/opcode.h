// The instruction set of the bytecode machine.
//
// Every instruction is one handler word followed by 0 to 3 operand words; the
// Opcode numbers below (0 to 85) are the stable names of the instructions, the
// handler words are private to the interpreter (see program.h). operandCount
// gives the number of operand words of each opcode; opcodeName its mnemonic.
#pragma once

#include <cstdint>

namespace bytecode {

enum Opcode : int32_t {
    kPush = 0,
    kLoad,
    kLoadN,
    kLid,
    kPlus,
    kMinus,
    kMult,
    kDiv,
    kMod,
    kBand,
    kBor,
    kBxor,
    kBlsh,
    kBrsh,
    kAnd,
    kXor,
    kLt,
    kLe,
    kEq,
    kMin,
    kMax,
    kStore,
    kStoreN,
    kStoreI,
    kStoreIPop,
    kAssignN,
    kIncrement,
    kCompareN,
    kUminus,
    kNot,
    kCopy,
    kPop,
    kSwap,
    kClockLoad,
    kClockStore,
    kClockLoadN,
    kClockStoreN,
    kClockCopy,
    kClockCopyN,
    kCexpr,
    kCexpri,
    kArray,
    kJmp,
    kJmpz,
    kHalt,
    kCall,
    kReturn,
    kAssert,
    kDoublePush,
    kDoubleStore,
    kDoublePlus,
    kDoubleMinus,
    kDoubleMul,
    kDoubleDiv,
    kDoubleNeg,
    kDoubleLoad,
    kInt2Double,
    kDoubleRet,
    kRational2Double,
    kDoubleCos,
    kDoubleSin,
    kDoubleExp,
    kDoubleLn,
    kDoubleLog,
    kDoubleSqrt,
    kDoubleRandom,
    kOpSpawn,
    kOpExit,
    kOpNumOf,
    kOpDynamicEval,
    kOpDynProcessIndex,
    kDoublePow,
    kDoubleInt,
    kDoubleFAbs,
    kDoubleCeil,
    kDoubleFloor,
    kDoubleEQ,
    kDoubleLT,
    kDoubleLE,
    kDoubleMin,
    kDoubleMax,
    kDoubleLoadN,
    kDoubleStoreN,
    kDoubleAssignN,
    kNop,
    // i j | bound -> whether clock value and bound stand in the operand's
    // relation (runtime/clock_comparison.h), asked of the state.
    kClockCompare,
};

constexpr int32_t kOpcodeCount = 86;

// Number of operand words of the opcode. Throws Bug "Unsupported operation"
// for a number outside 0..85.
int32_t operandCount(int32_t opcode);

// The mnemonic ("push", "doubleFAbs", ...). Pre: 0 <= opcode < kOpcodeCount.
const char* opcodeName(int32_t opcode);

}  // namespace bytecode
