// A Program: the code store and the stack machine of one compiled model.
//
// Representation:
//   code_         signed 32-bit words; an instruction is its handler word
//                 followed by its operand words (opcode.h). A handler word is
//                 the distance in bytes of the interpreter's handler from the
//                 interpreter's first handler, so dispatch is one add and one
//                 indirect jump (direct threading); handlerTable_ maps opcode
//                 to word and opcodeMap_ back. A doublePush operand is the
//                 IEEE 754 double as two words, low word first.
//   positions_    one source position pair per code word, kept in step.
//   intStack_     32-bit words; a run puts a bottom word 0 at its base and
//                 reports positions relative to it (0: nothing was left).
//   doubleStack_  doubles, empty at the start of a run.
//   estimates     upper bounds on the words all code ever emitted can push
//                 (start 1); a stack is regrown to twice its estimate when
//                 the estimate passes its capacity, so straight-line code
//                 never needs a bound check. Runs check the room left at the
//                 points where code can repeat (calls, returns, backward
//                 jumps) and at nested runs, and grow the stacks there.
//   window_       start addresses of the instructions emitted since the
//                 current block began: the constant folder's view.
//   savedWindows_ windows pushed by mark() and popped by truncate().
//   runBase_      where the next run puts its bottom words: 0, or above the
//                 words of a suspended outer run (nested runs never overwrite
//                 the outer run's words).
//   loopBudget_   the backward jumps the current outermost run (with its
//                 nested runs) may still take; code repeats only through
//                 them (recursion is refused when compiling), so a run that
//                 exhausts it fails instead of running for ever.
// The CodeContext (the System's variable and process lists) is shared; the
// ProcessSpawner (the model compiler) is a plain pointer set after creation.
#pragma once

#include "base/environment_switches.h"
#include "base/object.h"
#include "base/random_stream.h"
#include "compiler/code_context.h"
#include "compiler/opcode.h"
#include "runtime/expression.h"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <span>
#include <utility>
#include <vector>

class PublicState;

// Start and end character position of the source of a code word.
using CodePosition = std::pair<int32_t, int32_t>;

class Program : public base::Object {
public:
    static constexpr int32_t kInitialIntCapacity = 1024;
    static constexpr int32_t kInitialDoubleCapacity = 512;
    static constexpr int32_t kReservedCode = 4000;
    // Runs whose stacks would outgrow these are refused ("Stack overflow").
    static constexpr int64_t kMaxIntCapacity = int64_t{1} << 24;
    static constexpr int64_t kMaxDoubleCapacity = int64_t{1} << 23;
    // Backward jumps one outermost run may take (with its nested runs): far
    // beyond any loop of a real model; a run that long takes about a second.
    static constexpr uint32_t kLoopBudget = uint32_t{1} << 27;

    // The optimiser (constant folder) is on unless switches.disableOptimiser.
    explicit Program(base::ObjectRef<CodeContext> context,
                     const base::EnvironmentSwitches& switches = base::EnvironmentSwitches{});
    ~Program() override;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // ---- code store ----
    // Installs the interpreter's handler words, in opcode order.
    void loadOpcodeTable(const int32_t* table);
    static int32_t operandCount(int32_t opcode) { return bytecode::operandCount(opcode); }
    // Opcode of the handler word at addr; -1 when the word is no handler word.
    int32_t opcodeAt(int32_t addr) const;
    int32_t* codeAt(int32_t addr) { return code_.data() + addr; }
    int32_t handlerWord(int32_t opcode) const { return handlerTable_[opcode]; }
    int32_t codeSize() const { return static_cast<int32_t>(code_.size()); }
    CodePosition positionAt(int32_t addr) const { return positions_[addr]; }
    CodeContext& context() { return *context_; }
    void setSpawner(ProcessSpawner* spawner) { spawner_ = spawner; }
    ProcessSpawner* spawner() const { return spawner_; }

    // ---- emitter (emitter.cpp) ----
    // Appends one instruction (as many operands as operandCount gives; a
    // doublePush takes the low word, then the high word), keeps the stacks
    // large enough and folds constants unless the optimiser is off.
    void emit(CodePosition pos, int32_t opcode, int32_t a = 0, int32_t b = 0, int32_t c = 0);
    void emitDoublePush(CodePosition pos, double value);
    int32_t startBlock();
    void patch(int32_t addr, int32_t word) { code_[addr] = word; }
    // Also drops the words that become operands from the folding window.
    void patchOpcode(int32_t addr, int32_t opcode);
    int32_t emitNops(CodePosition pos, int32_t count);
    int32_t mark();
    void resetTo(int32_t addr);
    void truncate(int32_t addr);
    bool optimiserEnabled() const { return optimise_; }
    void setOptimiserEnabled(bool on) { optimise_ = on; }
    const std::vector<int32_t>& foldingWindow() const { return window_; }
    int64_t intCapacity() const { return intCapacity_; }
    int64_t doubleCapacity() const { return doubleCapacity_; }
    int64_t intEstimate() const { return intEstimate_; }
    int64_t doubleEstimate() const { return doubleEstimate_; }

    // ---- interpreter (interpreter.cpp) ----
    // Runs from `start` on the state (null: no state) until halt; answers the
    // position of the integer top relative to the run's bottom word (0: the
    // code left nothing). With a negative start it only installs the handler
    // table and answers 0. Throws CannotEvaluateExpression for run-time faults.
    int32_t execute(PublicState* state, int32_t start);
    // Runs and answers the top word, 0 when the code left none.
    int32_t evaluate(PublicState* state, int32_t start);
    // Integer word at a position of the last top-level run (1 .. result).
    int32_t intResult(int32_t position) const { return intStack_[runBase_.ints + position]; }
    // Doubles the last run left on the double stack, deepest first.
    std::span<const double> doubleResults() const;

    // ---- expressions and listing (program_expression.cpp, code_listing.cpp) ----
    ExpressionRef makeExpression(int32_t start, const VariableSet& reads, const VariableSet& writes);
    void disassemble(std::ostream& out, int32_t addr) const;
    void print(std::ostream& out) const;

private:
    struct StackBase {
        int64_t ints = 0;
        int64_t doubles = 0;
    };
    class NestedRun;
    enum class Fold { kNone, kDone, kAgain };

    // emitter
    void countPushes(int32_t opcode, int32_t operand);
    void ensureEstimatesFit();
    void growIntStack(int64_t capacity);
    void growDoubleStack(int64_t capacity);
    // Grows the stacks so that the estimates fit above the given absolute
    // tops; throws "Stack overflow" (at faultAddr) beyond the limits, and
    // fails the run there when the loop budget is spent.
    void ensureRoom(int64_t intTop, int64_t doubleTop, int32_t faultAddr);

    // constant folder (constant_folder.cpp)
    void foldConstants();
    Fold foldFour();
    Fold foldThree();
    Fold foldIntegerPair(int32_t a, int32_t b, int32_t c);
    Fold foldDoublePair(int32_t a, int32_t b, int32_t c);
    Fold foldDoubleIdentity(int32_t a, int32_t b, int32_t c);
    Fold foldTwo();
    Fold foldDoubleFunction(int32_t b, int32_t c);
    Fold foldOne();
    void mergeInPlace(int32_t b, int32_t opcode, int32_t operand);
    int32_t operand(int32_t addr, int32_t k) const { return code_[addr + 1 + k]; }
    double doubleOperand(int32_t addr) const;

    // interpreter
    int32_t run(PublicState& state, bool doubles, int32_t start);
    [[noreturn]] void fail(const int32_t* handler, const std::string& message) const;
    [[noreturn]] void failAt(int32_t addr, const std::string& message) const;

    int32_t handlerTable_[bytecode::kOpcodeCount] = {};
    std::map<int32_t, int32_t> opcodeMap_;
    base::ObjectRef<CodeContext> context_;
    std::vector<int32_t> code_;
    std::vector<CodePosition> positions_;
    std::unique_ptr<int32_t[]> intStack_;
    std::unique_ptr<double[]> doubleStack_;
    int64_t savedDoubleTop_ = 0;
    int64_t intCapacity_ = kInitialIntCapacity;
    int64_t doubleCapacity_ = kInitialDoubleCapacity;
    int64_t intEstimate_ = 1;
    int64_t doubleEstimate_ = 1;
    std::vector<int32_t> window_;
    std::vector<std::vector<int32_t>> savedWindows_;
    RandomStream random_;
    ProcessSpawner* spawner_ = nullptr;
    bool optimise_;
    StackBase runBase_;
    uint32_t loopBudget_ = kLoopBudget;
    VariableLists vars_;  // the context's lists, as of the latest run start or spawn
};

using ProgramRef = base::ObjectRef<Program>;
