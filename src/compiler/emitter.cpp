// The emitter: appending instructions, blocks, placeholders, temporary code,
// and keeping the stacks as large as the code can need.
//
// Depth estimates count every word that emitted code can push: push, lid,
// storeI, copy, cexpri, call, doubleEQ/LT/LE (+1 integer), loadN n (+n);
// clockLoad, doublePush, doubleLoad, int2Double, rational2Double (+1 double),
// clockLoadN n, doubleLoadN n (+n). They only grow, so they bound the depth of
// any straight-line stretch of the current code.
#include "compiler/program.h"

#include "runtime/runtime_errors.h"

#include <algorithm>
#include <bit>
#include <cassert>

using namespace bytecode;

// window_ keeps the start address of each instruction emitted since the block began, and every
// word, opcode or operand, gets its own entry in positions_. After a halt or return the window is
// emptied, so foldConstants, which runs only when optimising, never combines code across them.
void Program::emit(CodePosition pos, int32_t opcode, int32_t a, int32_t b, int32_t c) {
    const int32_t count = operandCount(opcode);
    window_.push_back(codeSize());
    positions_.push_back(pos);
    code_.push_back(handlerTable_[opcode]);
    const int32_t operands[3] = {a, b, c};
    for (int32_t k = 0; k < count; ++k) {
        positions_.push_back(pos);
        code_.push_back(operands[k]);
    }
    countPushes(opcode, a);
    ensureEstimatesFit();
    if (opcode == kHalt || opcode == kReturn) {
        window_.clear();
        return;
    }
    if (optimise_) foldConstants();
}

// The value's 64 bits are split into two operands, low half first; for example, 1.0 has bits
// 0x3FF0000000000000, giving a = 0 and b = 0x3FF00000.
void Program::emitDoublePush(CodePosition pos, double value) {
    const uint64_t w = std::bit_cast<uint64_t>(value);
    emit(pos, kDoublePush, static_cast<int32_t>(static_cast<uint32_t>(w)),
         static_cast<int32_t>(static_cast<uint32_t>(w >> 32)));
}

void Program::countPushes(int32_t opcode, int32_t operand) {
    // A negative count adds nothing, and the sum is widened to 64 bits.
    const int64_t n = std::max<int64_t>(operand, 0);
    switch (opcode) {
    case kPush:
    case kLid:
    case kStoreI:
    case kCopy:
    case kCexpri:
    case kCall:
    case kDoubleEQ:
    case kDoubleLT:
    case kDoubleLE: ++intEstimate_; break;
    case kLoadN: intEstimate_ += n; break;
    case kClockLoad:
    case kDoublePush:
    case kDoubleLoad:
    case kInt2Double:
    case kRational2Double: ++doubleEstimate_; break;
    case kClockLoadN:
    case kDoubleLoadN: doubleEstimate_ += n; break;
    default: break;
    }
}

// Growth goes to twice the estimate: an estimate of 5 over a capacity of 4 gives a capacity of 10.
void Program::ensureEstimatesFit() {
    if (intEstimate_ > intCapacity_) growIntStack(2 * intEstimate_);
    if (doubleEstimate_ > doubleCapacity_) growDoubleStack(2 * doubleEstimate_);
}

void Program::growIntStack(int64_t capacity) {
    // The old words are copied and the new ones start at zero, so the capacity passed in must not
    // be below the current one.
    std::unique_ptr<int32_t[]> grown(new int32_t[capacity]());
    std::copy(intStack_.get(), intStack_.get() + intCapacity_, grown.get());
    intStack_ = std::move(grown);
    intCapacity_ = capacity;
}

void Program::growDoubleStack(int64_t capacity) {
    std::unique_ptr<double[]> grown(new double[capacity]());
    std::copy(doubleStack_.get(), doubleStack_.get() + doubleCapacity_, grown.get());
    doubleStack_ = std::move(grown);
    doubleCapacity_ = capacity;
}

// Run before executing code from stack tops intTop and doubleTop. An exhausted loop budget or a
// need above the maximum fails at faultAddr. Otherwise the stack grows to at least double, capped
// at the maximum: capacity 64, top 60 and estimate 10 need 70, so it grows to 128.
void Program::ensureRoom(int64_t intTop, int64_t doubleTop, int32_t faultAddr) {
    if (loopBudget_ == 0) {
        failAt(faultAddr, "The code does not finish: a loop repeated " + std::to_string(kLoopBudget) + " times");
    }
    const int64_t ints = intTop + intEstimate_;
    const int64_t doubles = doubleTop + doubleEstimate_;
    if (ints > kMaxIntCapacity || doubles > kMaxDoubleCapacity) failAt(faultAddr, "Stack overflow");
    if (ints > intCapacity_) growIntStack(std::min(std::max(2 * intCapacity_, ints), kMaxIntCapacity));
    if (doubles > doubleCapacity_) {
        growDoubleStack(std::min(std::max(2 * doubleCapacity_, doubles), kMaxDoubleCapacity));
    }
}

int32_t Program::startBlock() {
    window_.clear();
    return codeSize();
}

// Window entries that now fall on the new opcode's operand words no longer start instructions, so
// they are dropped. The word after addr is counted as the operand, or 0 at the end of the code.
void Program::patchOpcode(int32_t addr, int32_t opcode) {
    code_[addr] = handlerTable_[opcode];
    const int32_t operandEnd = addr + operandCount(opcode);
    std::erase_if(window_, [&](int32_t a) { return a > addr && a <= operandEnd; });
    const int32_t next = addr + 1 < codeSize() ? code_[addr + 1] : 0;
    countPushes(opcode, next);
    ensureEstimatesFit();
}

int32_t Program::emitNops(CodePosition pos, int32_t count) {
    // Returns the address of the first nop.
    window_.clear();
    const int32_t first = codeSize();
    for (int32_t k = 0; k < count; ++k) emit(pos, kNop);
    return first;
}

// Saved windows form a stack, so mark and truncate pairs nest.
int32_t Program::mark() {
    savedWindows_.push_back(window_);
    window_.clear();
    return codeSize();
}

// The code, its positions and later window entries are cut, but the estimates are left as they
// are.
void Program::resetTo(int32_t addr) {
    assert(addr >= 0 && addr <= codeSize());
    code_.resize(addr);
    positions_.resize(addr);
    while (!window_.empty() && window_.back() >= addr) window_.pop_back();
}

void Program::truncate(int32_t addr) {
    // Restores the window saved by the most recent mark before cutting back to addr.
    if (savedWindows_.empty()) throw Bug("Program::truncate without a matching mark");
    window_ = std::move(savedWindows_.back());
    savedWindows_.pop_back();
    resetTo(addr);
}
