// Throughput of the bytecode interpreter, in instructions per second:
//   Guard     a guard-like sequence (two variable tests and a clock test,
//             folded as the compiler would emit it) run through its
//             ProgramExpression on a concrete test state;
//   Loop      a function with a counting loop (integer arithmetic, variable
//             reads and writes, a conditional and a backward jump per round),
//             called once per iteration with the round count as argument.
#include "../tests/compiler/bytecode_testing.h"

#include "compiler/program_expression.h"

#include <benchmark/benchmark.h>

using namespace bytecode_testing;

namespace {

int32_t instructionsBetween(Program& program, int32_t from, int32_t to) {
    int32_t count = 0;
    for (int32_t addr = from; addr < to; addr += 1 + operandCount(program.opcodeAt(addr))) ++count;
    return count;
}

void Guard(benchmark::State& bench) {
    base::ObjectRef<TestContext> context(new TestContext);
    const int32_t a = context->addInt("a", 0, 10, 0);
    const int32_t b = context->addInt("b", 0, 10, 1);
    ProgramRef program(new Program(context));
    const int32_t start = program->startBlock();
    emitAll(*program, {{kPush, a},
                       {kLoad},
                       {kPush, 3},
                       {kLt},
                       {kPush, b},
                       {kLoad},
                       {kPush, 0},
                       {kEq},
                       {kAnd},
                       {kPush, 1},
                       {kPush, 2},
                       {kPush, 5},
                       {kCexpr, 0},
                       {kAnd},
                       {kHalt}});
    const int32_t insns = instructionsBetween(*program, start, program->codeSize());
    ExpressionRef guard = program->makeExpression(start, {a, b}, {});
    TestState state;
    state.vars[0] = 2;
    state.clocks = {0.0, 4.0, 1.0, 0.0};
    int64_t total = 0;
    for (auto _ : bench) {
        state.asked.clear();
        benchmark::DoNotOptimize(guard->evaluate(state));
        total += insns;
    }
    bench.counters["insns"] = insns;
    bench.counters["insn/s"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
}
BENCHMARK(Guard);

// s = 0; i = 0; while (i < n) { s = s + i * i % 7; i = i + 1 } return s
void Loop(benchmark::State& bench) {
    const int32_t rounds = static_cast<int32_t>(bench.range(0));
    base::ObjectRef<TestContext> context(new TestContext);
    const int32_t i = context->addInt("i", 0, 1 << 30, 0);
    const int32_t n = context->addInt("n", 0, 1 << 30, 1);
    const int32_t s = context->addInt("s", INT32_MIN, INT32_MAX, 2);
    ProgramRef program(new Program(context));
    const int32_t body = program->startBlock();
    const int32_t f = context->addConstant(body);
    emitAll(*program, {{kStoreIPop, i, 0}, {kStoreIPop, s, 0}});
    const int32_t head = program->startBlock();
    emitAll(*program, {{kLid, i}, {kLid, n}, {kLt}});
    const int32_t exitJump = program->emitNops({0, 0}, 2);
    program->patchOpcode(exitJump, kJmpz);
    emitAll(*program, {{kPush, s},
                       {kLid, s},
                       {kLid, i},
                       {kLid, i},
                       {kMult},
                       {kPush, 7},
                       {kMod},
                       {kPlus},
                       {kStore},
                       {kPop},
                       {kPush, i},
                       {kPush, 1},
                       {kIncrement},
                       {kPop},
                       {kJmp, head}});
    const int32_t tail = program->startBlock();
    program->patch(exitJump + 1, tail);
    emitAll(*program, {{kLid, s}, {kReturn}});
    const int32_t main = program->startBlock();
    emitAll(*program, {{kStoreIPop, n, rounds}, {kPush, f}, {kCall}, {kHalt}});

    const int64_t perRound = instructionsBetween(*program, head, tail);
    const int64_t once = instructionsBetween(*program, body, head) + 4 + instructionsBetween(*program, tail, main) +
                         instructionsBetween(*program, main, program->codeSize());
    TestState state;
    int64_t total = 0;
    for (auto _ : bench) {
        benchmark::DoNotOptimize(program->execute(&state, main));
        total += perRound * rounds + once;
    }
    bench.counters["insns/round"] = static_cast<double>(perRound);
    bench.counters["insn/s"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
}
BENCHMARK(Loop)->Arg(1000)->Arg(100000);

}  // namespace
