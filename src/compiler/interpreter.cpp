// The interpreter: direct-threaded execution of a Program's code.
//
// Each handler word is the byte distance of its handler label from the first
// handler label, so dispatch is `goto *(base + *pc++)`: one load, one add, one
// indirect jump, no decoding. The run keeps in locals:
//   pc     the word after the current handler word (operands are pc[0..]),
//   sp     the slot of the integer top, whose value lives in `tos` and is
//          written to the slot only when another word is pushed over it,
//   dp     one past the double top, db the run's first double,
//   fp     the position of the current call frame,
//   flag   the double-activity flag;
// the run's bottom word (position 0, to which positions are relative) is at
// index ibIndex of the integer stack, and the variable lists are in vars_.
// Few locals keep pc, sp and tos in registers across the handlers.
// The stacks need no bound check on straight-line code (the emitter's depth
// estimates); at calls, returns and backward jumps the run checks that the
// room left covers the estimates and grows the stacks otherwise. Backward
// jumps also spend the loop budget of the outermost run: a model's loop that
// never ends fails as an evaluation error where it runs (at load, or as the
// error of the search that evaluates it) instead of keeping the engine busy
// for ever. A double
// operation that finds the double stack empty reads 0.0 (a symbolic state
// skips double pushes until an instruction sets the flag), so no run reads or
// writes outside the stacks.
#include "compiler/bytecode_arithmetic.h"
#include "compiler/no_state.h"
#include "compiler/program.h"
#include "runtime/expression.h"
#include "runtime/public_state.h"
#include "runtime/runtime_errors.h"
#include "runtime/variable.h"

#include <bit>
#include <cassert>
#include <cmath>
#include <string>
#include <vector>

using namespace bytecode;

namespace {

// Out of line so that the state's comparison, which the compiler could
// otherwise inline speculatively, does not weigh on the dispatch loop.
__attribute__((noinline)) bool compareClocksOf(PublicState& state, int32_t i, int32_t j, double bound,
                                               int32_t relation) {
    return state.compareClocks(i, j, bound, relation);
}

std::string assignmentMessage(int32_t value, const Variable& var) {
    return "Assignment of value '" + std::to_string(value) + "' to variable '" + var.getName() + "' is out of range";
}

std::string incrementMessage(const Variable& var) {
    return "Increment variable '" + var.getName() + "' is out of range";
}

std::string indexMessage(int32_t k, int32_t n, int32_t s) {
    return "Index value " + std::to_string(k) + " is out of range" + ". Array length = " + std::to_string(n) + ", " +
           "Element size = " + std::to_string(s);
}

double doubleOf(int32_t lo, int32_t hi) {
    return std::bit_cast<double>(static_cast<uint64_t>(static_cast<uint32_t>(lo)) |
                                 (static_cast<uint64_t>(static_cast<uint32_t>(hi)) << 32));
}

}  // namespace

// Moves the base of nested runs above the words of the suspended run for the
// lifetime of the object, also when the nested run throws.
class Program::NestedRun {
public:
    NestedRun(Program& program, int64_t ints, int64_t doubles) : program_(program), saved_(program.runBase_) {
        program.runBase_ = {ints, doubles};
    }
    ~NestedRun() { program_.runBase_ = saved_; }
    NestedRun(const NestedRun&) = delete;
    NestedRun& operator=(const NestedRun&) = delete;

private:
    Program& program_;
    StackBase saved_;
};

void Program::failAt(int32_t addr, const std::string& message) const {
    const CodePosition pos = addr >= 0 && addr < codeSize() ? positions_[addr] : CodePosition{0, kWholeText};
    throw CannotEvaluateExpression(message, pos.first, pos.second);
}

void Program::fail(const int32_t* handler, const std::string& message) const {
    failAt(static_cast<int32_t>(handler - code_.data()), message);
}

int32_t Program::execute(PublicState* state, int32_t start) {
    if (state == nullptr) {
        NoState none;
        return run(none, true, start);
    }
    return run(*state, state->asConcrete() != nullptr, start);
}

int32_t Program::evaluate(PublicState* state, int32_t start) {
    const int64_t base = runBase_.ints;
    const int32_t top = execute(state, start);
    return top == 0 ? 0 : intStack_[base + top];
}

__attribute__((noinline, noclone)) int32_t Program::run(PublicState& state, bool flag, int32_t start) {
    static const void* const kHandlers[kOpcodeCount] = {
        &&L_push,
        &&L_load,
        &&L_loadN,
        &&L_lid,
        &&L_plus,
        &&L_minus,
        &&L_mult,
        &&L_div,
        &&L_mod,
        &&L_band,
        &&L_bor,
        &&L_bxor,
        &&L_blsh,
        &&L_brsh,
        &&L_and,
        &&L_xor,
        &&L_lt,
        &&L_le,
        &&L_eq,
        &&L_min,
        &&L_max,
        &&L_store,
        &&L_storeN,
        &&L_storeI,
        &&L_storeIPop,
        &&L_assignN,
        &&L_increment,
        &&L_compareN,
        &&L_uminus,
        &&L_not,
        &&L_copy,
        &&L_pop,
        &&L_swap,
        &&L_clockLoad,
        &&L_clockStore,
        &&L_clockLoadN,
        &&L_clockStoreN,
        &&L_clockCopy,
        &&L_clockCopyN,
        &&L_cexpr,
        &&L_cexpri,
        &&L_array,
        &&L_jmp,
        &&L_jmpz,
        &&L_halt,
        &&L_call,
        &&L_return,
        &&L_assert,
        &&L_doublePush,
        &&L_doubleStore,
        &&L_doublePlus,
        &&L_doubleMinus,
        &&L_doubleMul,
        &&L_doubleDiv,
        &&L_doubleNeg,
        &&L_doubleLoad,
        &&L_int2Double,
        &&L_doubleRet,
        &&L_rational2Double,
        &&L_doubleCos,
        &&L_doubleSin,
        &&L_doubleExp,
        &&L_doubleLn,
        &&L_doubleLog,
        &&L_doubleSqrt,
        &&L_doubleRandom,
        &&L_opSpawn,
        &&L_opExit,
        &&L_opNumOf,
        &&L_opDynamicEval,
        &&L_opDynProcessIndex,
        &&L_doublePow,
        &&L_doubleInt,
        &&L_doubleFAbs,
        &&L_doubleCeil,
        &&L_doubleFloor,
        &&L_doubleEQ,
        &&L_doubleLT,
        &&L_doubleLE,
        &&L_doubleMin,
        &&L_doubleMax,
        &&L_doubleLoadN,
        &&L_doubleStoreN,
        &&L_doubleAssignN,
        &&L_nop,
        &&L_clockCompare,
    };
    const char* const base = static_cast<const char*>(kHandlers[0]);
    if (start < 0) {
        int32_t table[kOpcodeCount];
        for (int32_t op = 0; op < kOpcodeCount; ++op) {
            table[op] = static_cast<int32_t>(static_cast<const char*>(kHandlers[op]) - base);
        }
        loadOpcodeTable(table);
        return 0;
    }
    assert(start < codeSize());

    // Bases of this run; nested runs start above the suspended run's words.
    const int64_t ibIndex = runBase_.ints;
    const int64_t dbIndex = runBase_.doubles;
    if (ibIndex == 0) loopBudget_ = kLoopBudget;
    if (ibIndex + intEstimate_ > intCapacity_ || dbIndex + doubleEstimate_ > doubleCapacity_) {
        ensureRoom(ibIndex, dbIndex, start);
    }
    const int32_t* pc = code_.data() + start;
    int32_t* sp = intStack_.get() + ibIndex;
    int32_t tos = 0;
    double* db = doubleStack_.get() + dbIndex;
    double* dp = db;
    int32_t fp = 0;
    vars_ = context_->variables();
    int64_t spIndex = 0, dpIndex = 0, pcIndex = 0;

#define NEXT goto* const_cast<void*>(static_cast<const void*>(base + *pc++))
#define PUSH(v)                      \
    do {                             \
        const int32_t pushed_ = (v); \
        *sp = tos;                   \
        ++sp;                        \
        tos = pushed_;               \
    } while (0)
#define POP() (tos = *--sp)
#define BINARY(expr)             \
    do {                         \
        const int32_t b = tos;   \
        const int32_t a = *--sp; \
        tos = (expr);            \
    } while (0)
#define VAR(id) (vars_[(id)])
#define DPUSH(x) (*dp++ = (x))
#define DPOP() (dp != db ? *--dp : 0.0)
#define FAIL(message) fail(pc - 1, (message))
#define STASH() \
    (*sp = tos, spIndex = sp - intStack_.get(), dpIndex = dp - doubleStack_.get(), pcIndex = pc - code_.data())
#define RELOAD()                                                                                           \
    (sp = intStack_.get() + spIndex, db = doubleStack_.get() + dbIndex, dp = doubleStack_.get() + dpIndex, \
     pc = code_.data() + pcIndex)
// The run's bottom word; the stack may have moved since the run began.
#define IB (intStack_.get() + ibIndex)
// Grows the stacks when the room left does not cover the estimates (or when
// `also` holds, which takes the same slow path).
#define CHECK_ROOM_OR(also, addr)                                                         \
    do {                                                                                  \
        if ((also) || (sp - intStack_.get()) + intEstimate_ > intCapacity_ ||             \
            (dp - doubleStack_.get()) + doubleEstimate_ > doubleCapacity_) [[unlikely]] { \
            STASH();                                                                      \
            ensureRoom(spIndex, dpIndex, (addr));                                         \
            RELOAD();                                                                     \
        }                                                                                 \
    } while (0)
#define CHECK_ROOM(addr) CHECK_ROOM_OR(false, addr)
// At a backward jump the check also spends one unit of the loop budget: an
// exhausted budget takes the slow path, where ensureRoom fails the run.
#define CHECK_ROOM_SPENDING(addr) CHECK_ROOM_OR(--loopBudget_ == 0, addr)
// The double-precision handlers: operands x (and y, the top) come off the
// double stack only when the run computes doubles (flag); `bad` refuses them
// with `message` before the result is pushed. Comparisons push 0 or 1 on the
// integer stack (0 when doubles are not computed).
#define DOUBLE_BINARY_CHECKED(bad, message, expr) \
    do {                                          \
        if (flag) {                               \
            const double y = DPOP();              \
            const double x = DPOP();              \
            if (bad) FAIL(message);               \
            DPUSH(expr);                          \
        }                                         \
    } while (0)
#define DOUBLE_UNARY_CHECKED(bad, message, expr) \
    do {                                         \
        if (flag) {                              \
            const double x = DPOP();             \
            if (bad) FAIL(message);              \
            DPUSH(expr);                         \
        }                                        \
    } while (0)
#define DOUBLE_BINARY(expr) DOUBLE_BINARY_CHECKED(false, "", expr)
#define DOUBLE_UNARY(expr) DOUBLE_UNARY_CHECKED(false, "", expr)
// Jumps to the operand address; a backward jump can repeat code, so it checks
// the room left on the stacks.
#define JUMP()                                                            \
    do {                                                                  \
        const int32_t here = static_cast<int32_t>(pc - 1 - code_.data()); \
        const int32_t* target = code_.data() + pc[0];                     \
        const bool backward = target < pc;                                \
        pc = target;                                                      \
        if (backward) CHECK_ROOM_SPENDING(here);                          \
    } while (0)
// Stores the top pc[0] doubles, deepest first, as element `slot` of the
// destination with value x (0.0 for doubles the stack does not hold), and
// pops them.
#define STORE_TOP_DOUBLES(store)                                   \
    do {                                                           \
        const int64_t n = pc[0] > 0 ? pc[0] : 0;                   \
        const int64_t held = dp - db;                              \
        for (int64_t i = 0; i < n; ++i) {                          \
            const int64_t fromTop = n - i;                         \
            const double x = fromTop <= held ? dp[-fromTop] : 0.0; \
            const int32_t slot = static_cast<int32_t>(i);          \
            store;                                                 \
        }                                                          \
        dp -= n < held ? n : held;                                 \
    } while (0)
#define DOUBLE_COMPARE(expr)         \
    do {                             \
        if (flag) {                  \
            const double y = DPOP(); \
            const double x = DPOP(); \
            PUSH((expr) ? 1 : 0);    \
        } else {                     \
            PUSH(0);                 \
        }                            \
    } while (0)

    NEXT;

L_push:
    PUSH(pc[0]);
    pc += 1;
    NEXT;
L_load:
    tos = VAR(tos)->evaluate(state);
    NEXT;
L_loadN : {
    const int32_t n = pc[0];
    const int32_t id = tos;
    if (n <= 0) {
        POP();
    } else {
        tos = VAR(id)->evaluate(state);
        for (int32_t i = 1; i < n; ++i) PUSH(VAR(addInt(id, i))->evaluate(state));
    }
    pc += 1;
    NEXT;
}
L_lid:
    PUSH(VAR(pc[0])->evaluate(state));
    pc += 1;
    NEXT;
L_plus:
    BINARY(addInt(a, b));
    NEXT;
L_minus:
    BINARY(subInt(a, b));
    NEXT;
L_mult:
    BINARY(mulInt(a, b));
    NEXT;
L_div:
    if (tos == 0) FAIL("Division by zero");
    BINARY(divInt(a, b));
    NEXT;
L_mod:
    if (tos == 0) FAIL("Division by zero");
    BINARY(modInt(a, b));
    NEXT;
L_band:
    BINARY(a & b);
    NEXT;
L_bor:
    BINARY(a | b);
    NEXT;
L_bxor:
    BINARY(a ^ b);
    NEXT;
L_blsh:
    if (tos < 0) FAIL("Left shift count is negative");
    BINARY(shiftLeft(a, b));
    NEXT;
L_brsh:
    if (tos < 0) FAIL("Right shift count is negative");
    BINARY(shiftRight(a, b));
    NEXT;
L_and:
    BINARY(andInt(a, b));
    NEXT;
L_xor:
    BINARY(xorInt(a, b));
    NEXT;
L_lt:
    BINARY(a < b ? 1 : 0);
    NEXT;
L_le:
    BINARY(a <= b ? 1 : 0);
    NEXT;
L_eq:
    BINARY(a == b ? 1 : 0);
    NEXT;
L_min:
    BINARY(minInt(a, b));
    NEXT;
L_max:
    BINARY(maxInt(a, b));
    NEXT;
L_store : {
    const int32_t v = tos;
    Variable* var = VAR(sp[-1]);
    if (!var->setValue(state, v)) FAIL(assignmentMessage(v, *var));
    POP();
    NEXT;
}
L_storeN : {
    const int32_t n = pc[0] > 0 ? pc[0] : 0;
    if (n > 0) {
        *sp = tos;
        int32_t* values = sp - (n - 1);
        const int32_t id = values[-1];
        for (int32_t i = 0; i < n; ++i) {
            Variable* var = VAR(addInt(id, i));
            if (!var->setValue(state, values[i])) FAIL(assignmentMessage(values[i], *var));
        }
        sp -= n;
        tos = id;
    }
    pc += 1;
    NEXT;
}
L_storeI : {
    const int32_t id = pc[0], v = pc[1];
    PUSH(id);
    Variable* var = VAR(id);
    if (!var->setValue(state, v)) FAIL(assignmentMessage(v, *var));
    pc += 2;
    NEXT;
}
L_storeIPop : {
    Variable* var = VAR(pc[0]);
    if (!var->setValue(state, pc[1])) FAIL(assignmentMessage(pc[1], *var));
    pc += 2;
    NEXT;
}
L_assignN : {
    const int32_t n = pc[0];
    const int32_t src = tos;
    POP();
    for (int32_t i = 0; i < n; ++i) {
        const int32_t v = VAR(addInt(src, i))->evaluate(state);
        Variable* var = VAR(addInt(tos, i));
        if (!var->setValue(state, v)) FAIL(assignmentMessage(v, *var));
    }
    pc += 1;
    NEXT;
}
L_increment : {
    const int32_t d = tos;
    POP();
    Variable* var = VAR(tos);
    if (!var->addValue(state, d)) FAIL(incrementMessage(*var));
    NEXT;
}
L_compareN : {
    const int32_t n = pc[0];
    const int32_t b = tos;
    POP();
    int32_t equal = 1;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t vb = VAR(addInt(b, i))->evaluate(state);
        if (VAR(addInt(tos, i))->evaluate(state) != vb) {
            equal = 0;
            break;
        }
    }
    tos = equal;
    pc += 1;
    NEXT;
}
L_uminus:
    tos = negInt(tos);
    NEXT;
L_not:
    tos = tos == 0 ? 1 : 0;
    NEXT;
L_copy:
    PUSH(tos);
    NEXT;
L_pop:
    POP();
    NEXT;
L_swap : {
    const int32_t below = sp[-1];
    sp[-1] = tos;
    tos = below;
    NEXT;
}
L_clockLoad : {
    double x = 0.0;
    state.getClockValue(tos, x);
    POP();
    DPUSH(x);
    NEXT;
}
L_clockStore : {
    const int32_t clock = VAR(tos)->evaluate(state);
    state.setClockValue(clock, DPOP());
    flag = true;
    NEXT;
}
L_clockLoadN : {
    const int32_t n = pc[0];
    const int32_t c = tos;
    POP();
    for (int32_t i = 0; i < n; ++i) {
        double x = 0.0;
        state.getClockValue(addInt(c, i), x);
        DPUSH(x);
    }
    flag = true;
    pc += 1;
    NEXT;
}
L_clockStoreN:
    STORE_TOP_DOUBLES(state.setClockValue(VAR(addInt(tos, slot))->evaluate(state), x));
    pc += 1;
    NEXT;
L_clockCopy : {
    const int32_t src = tos;
    POP();
    state.copyClock(VAR(tos)->evaluate(state), src);
    NEXT;
}
L_clockCopyN : {
    const int32_t n = pc[0];
    const int32_t src = tos;
    POP();
    for (int32_t i = 0; i < n; ++i) {
        const int32_t from = VAR(addInt(src, i))->evaluate(state);
        state.copyClock(VAR(addInt(tos, i))->evaluate(state), from);
    }
    pc += 1;
    NEXT;
}
L_cexpr : {
    const int32_t bound = encodeBound(tos, pc[0]);
    const int32_t j = sp[-1];
    const int32_t i = sp[-2];
    sp -= 2;
    tos = state.satisfies(i, j, bound) ? 1 : 0;
    pc += 1;
    NEXT;
}
L_cexpri:
    PUSH(state.satisfies(pc[0], pc[1], pc[2]) ? 1 : 0);
    pc += 3;
    NEXT;
L_array : {
    const int32_t n = pc[0], s = pc[1];
    const int32_t k = tos;
    if (k < 0 || k >= n) FAIL(indexMessage(k, n, s));
    POP();
    tos = addInt(tos, mulInt(k, s));
    pc += 2;
    NEXT;
}
L_jmp:
    JUMP();
    NEXT;
L_jmpz : {
    const int32_t c = tos;
    POP();
    if (c != 0) {
        pc += 1;
        NEXT;
    }
    JUMP();
    NEXT;
}
L_halt:
    *sp = tos;
    savedDoubleTop_ = dp - db;
    return static_cast<int32_t>(sp - IB);
L_call : {
    const int32_t target = VAR(tos)->evaluate(state);
    assert(target >= 0 && target < codeSize());
    tos = static_cast<int32_t>(pc - code_.data());
    PUSH(fp);
    fp = static_cast<int32_t>(sp - IB);
    pc = code_.data() + target;
    CHECK_ROOM(target);
    NEXT;
}
L_return : {
    *sp = tos;
    const int32_t frame = fp;
    int32_t* const ib = IB;
    pc = code_.data() + ib[frame - 1];
    fp = ib[frame];
    sp = ib + frame - 2;
    tos = *sp;
    CHECK_ROOM(static_cast<int32_t>(pc - code_.data()));
    NEXT;
}
L_assert:
    if (tos == 0) FAIL("Assertion failure");
    POP();
    NEXT;
L_doublePush:
    if (flag) DPUSH(doubleOf(pc[0], pc[1]));
    pc += 2;
    NEXT;
L_doubleStore:
    if (flag) {
        const double x = DPOP();
        VAR(tos)->setDoubleValue(state, x);
    }
    NEXT;
L_doublePlus:
    DOUBLE_BINARY(x + y);
    NEXT;
L_doubleMinus:
    DOUBLE_BINARY(x - y);
    NEXT;
L_doubleMul:
    DOUBLE_BINARY(x * y);
    NEXT;
L_doubleDiv:
    DOUBLE_BINARY_CHECKED(tinyDivisor(y), "Division by zero", x / y);
    NEXT;
L_doubleNeg:
    DOUBLE_UNARY(-x);
    NEXT;
L_doubleLoad:
    if (flag) {
        const double x = VAR(tos)->getDoubleValue(state);
        DPUSH(x);
    }
    POP();
    NEXT;
L_int2Double:
    DPUSH(static_cast<double>(tos));
    POP();
    flag = true;
    NEXT;
L_doubleRet:
    state.doubleRet = DPOP();
    flag = true;
    NEXT;
L_rational2Double:
    if (flag) {
        const int32_t b = tos;
        if (b == 0) FAIL("Division by zero");
        POP();
        const int32_t a = tos;
        POP();
        DPUSH(static_cast<double>(a) / static_cast<double>(b));
    } else {
        POP();
        POP();
    }
    NEXT;
L_doubleCos:
    DOUBLE_UNARY(std::cos(x));
    NEXT;
L_doubleSin:
    DOUBLE_UNARY(std::sin(x));
    NEXT;
L_doubleExp:
    DOUBLE_UNARY(std::exp(x));
    NEXT;
L_doubleLn:
    DOUBLE_UNARY_CHECKED(x <= 0, "Log of non-positive number", std::log(x));
    NEXT;
L_doubleLog:
    DOUBLE_UNARY_CHECKED(x <= 0, "Log of non-positive number", log10Of(x));
    NEXT;
L_doubleSqrt:
    DOUBLE_UNARY_CHECKED(x < 0, "Sqrt of negative number", std::sqrt(x));
    NEXT;
L_doubleRandom:
    DOUBLE_UNARY(x * random_.unit());
    NEXT;
L_opSpawn : {
    if (state.asConcrete() == nullptr) FAIL("Spawn is supported only in SMC");
    if (spawner_ == nullptr) {
        FAIL("Spawn needs the model compiler, which is not attached to this program");
    }
    const int32_t dynamicTemplate = tos;
    const int32_t k = spawner_->parameterCount(dynamicTemplate);
    assert(k >= 0 && sp - k > IB);
    *sp = tos;
    int32_t result = 0;
    {
        // Objects with destructors must end before the next dispatch: a
        // computed goto leaves a scope without running them.
        const std::vector<int32_t> arguments(sp - k, sp);
        sp -= k;  // the result takes the place of the first argument
        STASH();
        NestedRun nested(*this, spIndex + 1, dpIndex);
        result = spawner_->spawnProcess(dynamicTemplate, arguments, state);
    }
    RELOAD();
    vars_ = context_->variables();
    tos = result;
    CHECK_ROOM(static_cast<int32_t>(pc - code_.data()) - 1);
    NEXT;
}
L_opExit:
    if (state.asConcrete() == nullptr) FAIL("Exit is supported only in SMC");
    context_->removeInstance(state, tos);
    tos = 0;
    NEXT;
L_opNumOf:
    if (state.asConcrete() == nullptr) FAIL("NumOf is supported only in SMC");
    tos = static_cast<int32_t>(state.getLiveInstances(tos).size());
    NEXT;
L_opDynamicEval : {
    if (state.asConcrete() == nullptr) FAIL("Dynamic processes are supported only in SMC");
    const int32_t process = tos;
    const int32_t member = sp[-1];
    Expression* expr = context_->memberExpression(process, member);
    if (expr == nullptr) {
        FAIL("Process " + std::to_string(process) + " has no member expression " + std::to_string(member));
    }
    STASH();
    int32_t value = 0;
    {
        NestedRun nested(*this, spIndex + 1, dpIndex);
        value = expr->evaluate(state);
    }
    RELOAD();
    vars_ = context_->variables();
    POP();
    tos = value;
    CHECK_ROOM(static_cast<int32_t>(pc - code_.data()) - 1);
    NEXT;
}
L_opDynProcessIndex : {
    if (state.asConcrete() == nullptr) FAIL("Dynamic processes are supported only in SMC");
    const int32_t dynamicTemplate = tos;
    POP();
    const std::span<const int32_t> live = state.getLiveInstances(dynamicTemplate);
    tos = static_cast<uint32_t>(tos) < live.size() ? live[static_cast<uint32_t>(tos)] : -1;
    NEXT;
}
L_doublePow:
    DOUBLE_BINARY_CHECKED(badPow(x, y), "Bad values for pow", std::pow(x, y));
    NEXT;
L_doubleInt:
    if (flag) {
        const int32_t n = tos;
        POP();
        const double x = DPOP();
        DPUSH(powInt(x, n));
    } else {
        POP();
    }
    NEXT;
L_doubleFAbs:
    DOUBLE_UNARY(std::fabs(x));
    NEXT;
L_doubleCeil:
    DOUBLE_UNARY(std::ceil(x));
    NEXT;
L_doubleFloor:
    DOUBLE_UNARY(std::floor(x));
    NEXT;
L_doubleEQ:
    DOUBLE_COMPARE(x == y);
    NEXT;
L_doubleLT:
    DOUBLE_COMPARE(x < y);
    NEXT;
L_doubleLE:
    DOUBLE_COMPARE(x <= y);
    NEXT;
L_doubleMin:
    DOUBLE_BINARY(minDouble(x, y));
    NEXT;
L_doubleMax:
    DOUBLE_BINARY(maxDouble(x, y));
    NEXT;
L_doubleLoadN:
    if (flag) {
        const int32_t id = tos;
        for (int32_t i = 0; i < pc[0]; ++i) DPUSH(VAR(addInt(id, i))->getDoubleValue(state));
    }
    POP();
    pc += 1;
    NEXT;
L_doubleStoreN:
    if (flag) STORE_TOP_DOUBLES(VAR(addInt(tos, slot))->setDoubleValue(state, x));
    pc += 1;
    NEXT;
L_doubleAssignN:
    if (flag) {
        const int32_t src = tos;
        const int32_t dst = sp[-1];
        for (int32_t i = 0; i < pc[0]; ++i) {
            const double x = VAR(addInt(src, i))->getDoubleValue(state);
            VAR(addInt(dst, i))->setDoubleValue(state, x);
        }
    }
    POP();
    pc += 1;
    NEXT;
L_nop:
    NEXT;
    // Marked cold: a handler this rare must not change the layout, and with
    // it the speed, of the dispatch loop's common paths.
L_clockCompare:
    __attribute__((cold));
    {
        // The bound is on the double stack only when the run computes doubles.
        const double bound = flag ? DPOP() : 0.0;
        const int32_t j = tos;
        POP();
        tos = compareClocksOf(state, tos, j, bound, pc[0]) ? 1 : 0;
        pc += 1;
        NEXT;
    }

#undef NEXT
#undef PUSH
#undef POP
#undef BINARY
#undef VAR
#undef DPUSH
#undef DPOP
#undef FAIL
#undef STASH
#undef RELOAD
#undef CHECK_ROOM_OR
#undef CHECK_ROOM
#undef CHECK_ROOM_SPENDING
#undef IB
#undef DOUBLE_BINARY
#undef DOUBLE_UNARY
#undef DOUBLE_BINARY_CHECKED
#undef DOUBLE_UNARY_CHECKED
#undef DOUBLE_COMPARE
#undef JUMP
#undef STORE_TOP_DOUBLES
}
