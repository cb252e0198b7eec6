// The successor chain as a search uses it (transition filter, copy stage,
// successor filter, delay filter) driving a small breadth-first reachability
// search on hand-built systems whose answers are worked out by hand.
#include "filter_testing.h"

#include "compiler/bytecode_testing.h"
#include "compiler/program_expression.h"
#include "compiler/system_code_context.h"
#include "explore/delay_filter.h"
#include "explore/successor_filter.h"
#include "explore/transition_filter.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace {

// Keeps every state it receives that no kept state includes.
class Explored : public pipeline::Sink<Successor> {
public:
    bool put(Successor* s) override {
        for (SymbolicState* known : passed) {
            const int32_t r = known->relation(*s->state);
            if (r == 1 || r == 3) {
                s->state->release();
                return false;
            }
        }
        passed.push_back(s->state);
        waiting.push_back(s->state);
        return true;
    }
    ~Explored() override {
        for (SymbolicState* s : passed) s->release();
    }
    std::vector<SymbolicState*> passed;
    std::deque<SymbolicState*> waiting;
};

struct Search {
    explicit Search(FilterModel& m) {
        for (pipeline::Connectable* c : {static_cast<pipeline::Connectable*>(transitions.get()),
                                         static_cast<pipeline::Connectable*>(successors.get()),
                                         static_cast<pipeline::Connectable*>(delay.get())}) {
            pipeline::send<pipeline::keys::kSystem>(*c, m.system.get());
            c->initialise();
        }
        transitions->connect(&copies);
        copies.connect(successors.get());
        successors->connect(delay.get());
        delay->connect(&explored);
        // The initial state enters as a successor without transition.
        Successor start(m.initial(), kEmptyTransition);
        delay->put(&start);
        while (!explored.waiting.empty()) {
            SymbolicState* s = explored.waiting.front();
            explored.waiting.pop_front();
            transitions->put(s->copy());
        }
    }
    // Whether a kept state has these locations.
    bool reached(std::vector<Location*> locations) const {
        for (SymbolicState* s : explored.passed) {
            if (std::vector<Location*>(s->getLocations(), s->getLocations() + s->getSlotCount()) == locations) {
                return true;
            }
        }
        return false;
    }

    Explored explored;
    std::unique_ptr<TransitionFilter> transitions{TransitionFilter::create()};
    CopyStage copies;
    std::unique_ptr<SuccessorFilter> successors{SuccessorFilter::create()};
    std::unique_ptr<DelayFilter> delay{DelayFilter::create()};
};

// P: A (x <= 5) --x >= 3, go!--> B; Q: A (y <= bound) --go?--> B. Both clocks
// start together, so the handshake needs bound >= 3.
class Handshake : public ::testing::TestWithParam<std::pair<int32_t, bool>> {};

TEST_P(Handshake, NeedsTheReceiverToWaitLongEnough) {
    FilterModel m;
    m.system->addClock("x", 0.0, false);
    m.system->addClock("y", 0.0, false);
    const int32_t go = m.channel("go");
    Process* p = m.addProcess("P", {"A", "B"});
    Process* q = m.addProcess("Q", {"A", "B"});
    m.at("P.A")->setInvariant(atMost(1, 5), "x <= 5");
    m.at("Q.A")->setInvariant(atMost(2, GetParam().first), "y <= bound");
    m.send(p, "A", "B", go, "go!")->setGuard(ExpressionRef(), atLeast(1, 3), "x >= 3");
    m.receive(q, "A", "B", go, "go?");
    m.finish();
    {
        Search search(m);
        EXPECT_EQ(search.reached({m.at("P.B"), m.at("Q.B")}), GetParam().second);
        EXPECT_TRUE(search.reached({m.at("P.A"), m.at("Q.A")}));
    }
    // Every state went back: the pool holds all that were made.
    const size_t pooled = m.system->getPoolSize();
    SymbolicState* probe = m.initial();
    EXPECT_EQ(m.system->getPoolSize(), pooled - 1);
    probe->release();
}

INSTANTIATE_TEST_SUITE_P(Bounds, Handshake,
                         ::testing::Values(std::pair{2, false}, std::pair{3, true}, std::pair{4, true}));

// A committed location takes its move before time passes and before others
// move: R can only see Q's flag value 1 if it reads before Q resets it.
TEST(SuccessorChain, CommittedLocationMovesFirst) {
    FilterModel m;
    Variable* v = m.system->addStateVariable("v", 0, 2, 0, false);
    Process* q = m.addProcess("Q", {"a", "c", "d"}, {"c"});
    Process* r = m.addProcess("R", {"a", "seen"});
    m.internal(q, "a", "c", "set")->setUpdate(ExpressionRef(new SetVar(v, 1)), "v = 1");
    m.internal(q, "c", "d", "reset")->setUpdate(ExpressionRef(new SetVar(v, 0)), "v = 0");
    m.internal(r, "a", "seen", "look")->setGuard(ExpressionRef(new VarEquals(v, 1)), ExpressionRef(), "v == 1");
    m.finish();
    Search search(m);
    EXPECT_TRUE(search.reached({m.at("Q.d"), m.at("R.a")}));
    EXPECT_FALSE(search.reached({m.at("Q.c"), m.at("R.seen")}));
    EXPECT_FALSE(search.reached({m.at("Q.d"), m.at("R.seen")}));
}

// Guards and updates as the compiler makes them: a bytecode data guard whose
// clock comparison only asks whether the zone can satisfy it, the clock
// constraint as the clock guard, and a bytecode update writing a variable
// and resetting the clock.
TEST(SuccessorChain, BytecodeGuardsAndUpdates) {
    using namespace bytecode_testing;
    FilterModel m;
    Variable* x = m.system->addClock("x", 0.0, false);
    Variable* v = m.system->addStateVariable("v", 0, 9, 1, false);
    Process* p = m.addProcess("P", {"a", "b"});
    Edge* go = m.internal(p, "a", "b", "go");
    m.finish();
    base::ObjectRef<SystemCodeContext> context(new SystemCodeContext(*m.system));
    ProgramRef program(new Program(context));
    program->setOptimiserEnabled(false);
    auto compile = [&](std::vector<Insn> code, const VariableSet& reads, const VariableSet& writes) {
        const int32_t start = program->codeSize();
        code.push_back({kHalt});
        emitAll(*program, code);
        return program->makeExpression(start, reads, writes);
    };
    // x >= 3 && v == 1
    go->setGuard(compile({{kCexpri, 0, 1, dbm::boundLe(-3)}, {kLid, v->getId()}, {kPush, 1}, {kEq}, {kAnd}},
                         {x->getId(), v->getId()}, {}),
                 atLeast(1, 3), "x >= 3 && v == 1");
    // v = 2, x = 0
    go->setUpdate(
        compile({{kPush, v->getId()}, {kPush, 2}, {kStore}, {kPop}, {kPush, x->getId()}, {kPush, 0}, {kStore}, {kPop}},
                {}, {x->getId(), v->getId()}),
        "v = 2, x = 0");

    std::unique_ptr<TransitionFilter> transitions(TransitionFilter::create());
    std::unique_ptr<SuccessorFilter> successors(SuccessorFilter::create());
    std::unique_ptr<DelayFilter> delay(DelayFilter::create());
    CopyStage copies;
    Recorder recorder(m);
    for (pipeline::Connectable* c :
         {static_cast<pipeline::Connectable*>(transitions.get()), static_cast<pipeline::Connectable*>(successors.get()),
          static_cast<pipeline::Connectable*>(delay.get())}) {
        pipeline::send<pipeline::keys::kSystem>(*c, m.system.get());
        c->initialise();
    }
    SymbolicState* source = m.initial();
    pipeline::send<pipeline::keys::kRecordSource>(*successors, source);
    transitions->connect(&copies);
    copies.connect(successors.get());
    successors->connect(delay.get());
    delay->connect(&recorder);

    // x in [0, 2]: x >= 3 cannot hold, nothing is enabled.
    SymbolicState* early = m.initial();
    early->delay();
    early->zone.restrictBound(1, 0, dbm::boundLe(2));
    transitions->put(early);
    EXPECT_TRUE(recorder.entries.empty());

    SymbolicState* late = m.initial();
    late->delay();
    late->zone.restrictBound(1, 0, dbm::boundLe(5));
    transitions->put(late);
    ASSERT_EQ(recorder.entries.size(), 1u);
    const Recorder::Entry& e = recorder.entries[0];
    EXPECT_EQ(e.locations, (std::vector<Location*>{m.at("P.b")}));
    EXPECT_EQ(v->getValue(*e.state), 2);
    EXPECT_TRUE(holdsAt(e.zone, 0));
    EXPECT_TRUE(holdsAt(e.zone, 12));
    // The source as the clock guard left it: x in [3, 5].
    EXPECT_EQ(v->getValue(*source), 1);
    EXPECT_FALSE(holdsAt(source->zone, 2.5));
    EXPECT_TRUE(holdsAt(source->zone, 3));
    EXPECT_TRUE(holdsAt(source->zone, 5));
    EXPECT_FALSE(holdsAt(source->zone, 5.5));
    recorder.releaseStates();
    source->release();
}

}  // namespace
