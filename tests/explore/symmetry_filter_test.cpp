// The symmetry filter on compiled scalar-set models: exchanges of two
// elements, sorted states left alone, unions split into canonical pieces, the
// stage registration, and a whole search of a Fischer-like protocol over a
// scalar set of three process ids, checked against a search without the
// filter whose states are canonicalised by brute force over all 3! id
// permutations.
#include "explore/symmetry_filter.h"

#include "search_testing.h"

#include "check/default_stage_factories.h"
#include "compiler/compiled_model.h"
#include "pipeline/stage_names.h"
#include "runtime/clock_variable.h"
#include "runtime/location.h"
#include "runtime/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using bytecode_testing::automaton;
using bytecode_testing::location;
using bytecode_testing::nta;
using bytecode_testing::transition;

// Fischer's protocol for the ids of scalar set pid_t: id holds the last
// writer, taken says whether id is claimed, done[i] that i was in cs.
std::string fischer(int32_t n, const std::string& extra = "") {
    // Location A comes first and req second in each process's list; req has the invariant x <= 2.
    const std::string body = location("A") + location("req", "x <= 2") + location("wait") + location("cs") +
                             "<init ref=\"A\"/>" +
                             transition("A", "req", {{"guard", "!taken"}, {"assignment", "x = 0"}}) +
                             transition("req", "wait", {{"assignment", "id = i, taken = true, x = 0"}}) +
                             transition("wait", "req", {{"guard", "!taken"}, {"assignment", "x = 0"}}) +
                             transition("wait", "cs",
                                        {{"guard", "x > 2 && id == i"}, {"assignment", "done[i] = true"}}) +
                             transition("cs", "A", {{"assignment", "taken = false"}});
    // The template's const pid_t parameter makes "system P;" yield one process per element of the
    // set; the tests index these as processes 0 to n-1.
    return nta("typedef scalar[" + std::to_string(n) + "] pid_t; pid_t id; bool taken; bool done[pid_t];" + extra,
               automaton("P", "const pid_t i", "clock x;", body), "system P;");
}

// A compiled model with its symmetry filter wired to a collecting sink.
struct SymmetryModel {
    // The order is fixed: compile and finalise first, then give the filter the scalar-set info and
    // the system before initialise, and connect the sink last.
    explicit SymmetryModel(int32_t n, const std::string& extra = "") {
        model.document(fischer(n, extra));
        model.compile().finaliseProcesses();
        filter.reset(SymmetryFilter::create());
        pipeline::send<pipeline::keys::kScalarsetInfo>(*filter, model.compiler->getScalarsetInfo());
        pipeline::send<pipeline::keys::kSystem>(*filter, model.system.get());
        filter->initialise();
        filter->connect(&sink);
    }
    // Releases every state the filter passed on to the sink.
    ~SymmetryModel() {
        for (SymbolicState* s : sink.states) s->release();
    }
    // Linear search by name. When nothing matches, it records a test failure and returns nullptr.
    Location* at(int32_t process, const std::string& name) const {
        for (Location* l : model.system->getProcess(process)->getLocations()) {
            if (l->getName() == name) return l;
        }
        ADD_FAILURE() << name;
        return nullptr;
    }
    // The process's first clock. Its index is the DBM coordinate used in bounds.
    uint32_t clockOf(int32_t process) const {
        const auto* clock = dynamic_cast<ClockVariable*>(model.system->getProcess(process)->clocks.at(0));
        EXPECT_NE(clock, nullptr);
        return clock != nullptr ? uint32_t(clock->getIndex()) : 0;
    }
    std::string locationName(const SymbolicState& s, int32_t process) const {
        // const_cast is needed only because getLocation is non-const.
        return const_cast<SymbolicState&>(s).getLocation(process)->getName();
    }

    struct Collect : pipeline::Sink<Successor> {
        bool put(Successor* s) override {
            states.push_back(s->state);
            transitions.push_back(s->transition);
            return true;
        }
        std::vector<SymbolicState*> states;
        std::vector<Transition> transitions;
    };

    bytecode_testing::CompiledModel model;
    std::unique_ptr<SymmetryFilter> filter;
    Collect sink;
};

TEST(SymmetryFilter, ExchangesProcessesVariablesAndClocksIntoOrder) {
    SymmetryModel m(2);
    // There is one record for the single scalar set pid_t.
    ASSERT_EQ(m.filter->recordCount(), 1u);
    EXPECT_TRUE(m.filter->isUsable(0));
    Variable* id = m.model.variable("id");
    Variable* done0 = m.model.variable("done[0]");
    Variable* done1 = m.model.variable("done[1]");
    const uint32_t x0 = m.clockOf(0);
    const uint32_t x1 = m.clockOf(1);

    // Element 0 sits at a later location than element 1, so the filter must exchange the two.
    SymbolicState* s = m.model.system->makeInitialSymbolicState();
    s->setLocation(0, m.at(0, "req"));  // second location
    s->setLocation(1, m.at(1, "A"));    // first location
    id->setValue(*s, 1);
    done0->setValue(*s, 1);
    s->zone.resetToUnconstrained();
    s->zone.restrictBound(x0, 0, dbm::boundLe(1));  // x0 <= 1, x1 >= 5
    s->zone.restrictBound(0, x1, dbm::boundLe(-5));
    Successor successor(s, kEmptyTransition);
    // The exchange moves locations, renames the value in id from 1 to 0, swaps done[0] and
    // done[1], and swaps the clocks.
    EXPECT_TRUE(m.filter->put(&successor));

    ASSERT_EQ(m.sink.states.size(), 1u);
    SymbolicState& out = *m.sink.states[0];
    EXPECT_EQ(m.locationName(out, 0), "A");
    EXPECT_EQ(m.locationName(out, 1), "req");
    EXPECT_EQ(id->getValue(out), 0);
    EXPECT_EQ(done0->getValue(out), 0);
    EXPECT_EQ(done1->getValue(out), 1);
    const dbm::zoneref_t& z = out.zone.firstZone();
    // The old bound x0 <= 1 is now the bound on x1, and x1 >= 5 becomes x0 >= 5.
    EXPECT_EQ(z.at(x1, 0), dbm::boundLe(1));
    EXPECT_EQ(z.at(0, x0), dbm::boundLe(-5));
}

TEST(SymmetryFilter, ElementOrderCriteriaInTurn) {
    SymmetryModel m(3);
    Variable* id = m.model.variable("id");
    Variable* done2 = m.model.variable("done[2]");
    SymbolicState* s = m.model.system->makeInitialSymbolicState();
    s->zone.resetToUnconstrained();
    // id (declared before done[]) names element 0: element 0 first.
    EXPECT_EQ(m.filter->compareElements(0, 0, 1, *s), -1);
    // Once id names element 1, element 1 sorts before element 0, while elements 1 and 2 still
    // compare as before.
    id->setValue(*s, 1);
    EXPECT_EQ(m.filter->compareElements(0, 0, 1, *s), 1);
    EXPECT_EQ(m.filter->compareElements(0, 1, 2, *s), -1);
    // Locations decide before the variables.
    s->setLocation(1, m.at(1, "wait"));
    // Process 1 at wait, past A, now sorts element 1 after element 2.
    EXPECT_EQ(m.filter->compareElements(0, 1, 2, *s), 1);
    EXPECT_EQ(m.filter->compareElements(0, 2, 1, *s), -1);
    // id names neither: the elements' own variables, then their clocks.
    s->setLocation(1, m.at(1, "A"));
    id->setValue(*s, 0);
    done2->setValue(*s, 1);
    // With done[2] set, element 2 sorts after element 1.
    EXPECT_EQ(m.filter->compareElements(0, 1, 2, *s), -1);
    done2->setValue(*s, 0);
    EXPECT_EQ(m.filter->compareElements(0, 1, 2, *s), 0);
    s->zone.restrictBound(m.clockOf(2), m.clockOf(1), dbm::boundLe(0));  // x2 <= x1: not strict everywhere
    // x2 <= x1 allows equality, so the clocks do not yet decide.
    EXPECT_EQ(m.filter->compareElements(0, 1, 2, *s), 0);
    s->zone.restrictBound(m.clockOf(2), m.clockOf(1), dbm::boundLt(0));  // x2 < x1
    // Only the strict x2 < x1, true everywhere in the zone, places element 1 after element 2.
    EXPECT_EQ(m.filter->compareElements(0, 1, 2, *s), 1);
    EXPECT_EQ(m.filter->compareElements(0, 2, 1, *s), -1);
    // An exchange renames the element values.
    id->setValue(*s, 1);
    // Exchanging 1 and 2 maps the value 1 held in id to 2.
    m.filter->exchangeElements(0, 1, 2, *s);
    EXPECT_EQ(id->getValue(*s), 2);
    s->release();
}

TEST(SymmetryFilter, SortedStateIsPassedOnUnchanged) {
    SymmetryModel m(3);
    // Element 0 at A, element 1 at req and element 2 at wait, with id = 0, are already in order.
    SymbolicState* s = m.model.system->makeInitialSymbolicState();
    s->setLocation(1, m.at(1, "req"));
    s->setLocation(2, m.at(2, "wait"));
    m.model.variable("id")->setValue(*s, 0);
    // The copy is taken before put because the filter works on s itself.
    SymbolicState* before = s->copy();
    Successor successor(s, kEmptyTransition);
    m.filter->put(&successor);
    ASSERT_EQ(m.sink.states.size(), 1u);
    EXPECT_TRUE(m.sink.states[0]->equalsDiscrete(*before));
    EXPECT_EQ(m.sink.states[0]->relation(*before), dbm::Equal);
    before->release();
}

TEST(SymmetryFilter, UnionLeavesAsOneCanonicalStatePerZone) {
    SymmetryModel m(3);
    const uint32_t x1 = m.clockOf(1);
    const uint32_t x2 = m.clockOf(2);
    const uint32_t n = uint32_t(m.model.system->getClockCount());
    SymbolicState* s = m.model.system->makeInitialSymbolicState();
    s->setLocation(1, m.at(1, "wait"));
    s->setLocation(2, m.at(2, "wait"));
    m.model.variable("taken")->setValue(*s, 1);
    m.model.variable("id")->setValue(*s, 0);
    // Elements 1 and 2 differ only in their clocks. Three zones, listed in
    // this order: x2 < x1 (elements exchanged), x1 < x2 (kept), x1 == x2 (undecided).
    dbm::fed_t zones(n);
    // The pieces are added in reverse of the intended listing; the asserts below confirm the
    // federation lists x2 < x1 first.
    for (int32_t piece : {2, 1, 0}) {
        dbm::fed_t f(n);
        f.resetToUnconstrained();
        if (piece == 0) f.restrictBound(x2, x1, dbm::boundLt(0));
        if (piece == 1) f.restrictBound(x1, x2, dbm::boundLt(0));
        if (piece == 2) {
            f.restrictBound(x1, x2, dbm::boundLe(0));
            f.restrictBound(x2, x1, dbm::boundLe(0));
        }
        zones.addAll(f);
    }
    ASSERT_EQ(zones.size(), 3u);
    ASSERT_EQ(zones.firstZone().at(x2, x1), dbm::boundLt(0));
    s->zone = zones;
    // Any edge works here because the filter only passes the transition through; each output must
    // keep the same one.
    const Edge* edge = m.model.system->getProcess(1)->getEdges().at(0).get();
    const Edge* const transition[] = {edge, nullptr};
    Successor successor(s, transition);
    m.filter->put(&successor);
    // Each zone leaves as its own state: the later zones come first in their listed order, and s,
    // with the first zone exchanged, comes last.
    ASSERT_EQ(m.sink.states.size(), 3u);
    EXPECT_EQ(m.sink.states.back(), s);  // the state itself comes last, with the first zone
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(m.sink.transitions[k], transition);
        EXPECT_EQ(m.sink.states[k]->zone.size(), 1u);
        EXPECT_EQ(m.locationName(*m.sink.states[k], 1), "wait");
        EXPECT_EQ(m.locationName(*m.sink.states[k], 2), "wait");
        // Exchanging elements 1 and 2 never touches the value 0 in id.
        EXPECT_EQ(m.model.variable("id")->getValue(*m.sink.states[k]), 0);
    }
    EXPECT_EQ(m.sink.states[0]->zone.firstZone().at(x1, x2), dbm::boundLt(0));
    EXPECT_EQ(m.sink.states[1]->zone.firstZone().at(x1, x2), dbm::boundLe(0));
    EXPECT_EQ(m.sink.states[1]->zone.firstZone().at(x2, x1), dbm::boundLe(0));
    EXPECT_EQ(m.sink.states[2]->zone.firstZone().at(x1, x2), dbm::boundLt(0));  // exchanged
}

// A matrix over the set twice: its cells are listed for both indices, and an
// exchange renames rows and columns alike.
TEST(SymmetryFilter, ExchangeRenamesBothIndicesOfAMatrix) {
    // The extra declaration adds a 3x3 matrix indexed by pid_t in both dimensions.
    SymmetryModel m(3, " int[0,9] link[pid_t][pid_t];");
    ASSERT_EQ(m.filter->recordCount(), 1u);
    EXPECT_TRUE(m.filter->isUsable(0));
    auto cell = [&m](int32_t i, int32_t j) {
        return m.model.variable("link[" + std::to_string(i) + "][" + std::to_string(j) + "]");
    };
    SymbolicState* s = m.model.system->makeInitialSymbolicState();
    int32_t value = 0;
    // The cells are filled with 1 to 9 in row-major order, so each cell's original position can be
    // recognised.
    for (int32_t i = 0; i < 3; ++i) {
        for (int32_t j = 0; j < 3; ++j) cell(i, j)->setValue(*s, ++value);
    }
    // Exchanging 0 and 2 is the permutation tau; the original cell (i, j) must now be found at
    // (tau[i], tau[j]).
    m.filter->exchangeElements(0, 0, 2, *s);
    const int32_t tau[] = {2, 1, 0};
    value = 0;
    for (int32_t i = 0; i < 3; ++i) {
        for (int32_t j = 0; j < 3; ++j) EXPECT_EQ(cell(tau[i], tau[j])->getValue(*s), ++value) << i << j;
    }
    s->release();
}

TEST(SymmetryFilter, RegisteredOnlyForScalarsetsUnlessSwitchedOff) {
    struct Case {
        bool scalarsets;
        bool disabled;
        bool made;
    };
    // Only the first case, with scalar sets and no switch, should yield a SymmetryFilter.
    for (const Case& c : {Case{true, false, true}, Case{true, true, false}, Case{false, false, false}}) {
        FilterConfiguration registry;
        registerSymmetryStage(registry, true, {});  // an earlier configuration is replaced
        base::EnvironmentSwitches switches;
        switches.disableSymmetry = c.disabled;
        registerSymmetryStage(registry, c.scalarsets, switches);
        // Any stage that is created must not be a SymmetryFilter when the stage is switched off or
        // there are no scalar sets.
        std::unique_ptr<pipeline::Connectable> stage(registry.create(stage::kSymmetryFilter));
        EXPECT_EQ(dynamic_cast<SymmetryFilter*>(stage.get()) != nullptr, c.made) << c.scalarsets << c.disabled;
    }
}

// --- whole search ------------------------------------------------------------------------

// The discrete part of a Fischer state: location of P(0..2), id, taken, done[0..2].
using Discrete = std::array<int32_t, 8>;

// d with the ids renamed by sigma: process i becomes sigma[i], and so do the
// id it holds and its done flag.
Discrete renamedDiscrete(const Discrete& d, const std::array<int32_t, 3>& sigma) {
    // Indices 0 to 2 hold locations and 5 to 7 hold the done flags; both move to position
    // sigma[i]. Index 3 (id) is mapped through sigma, and index 4 (taken) is kept. For example,
    // sigma {1,2,0} moves d[0] to r[1].
    Discrete r = d;
    for (int32_t i = 0; i < 3; ++i) {
        r[size_t(sigma[size_t(i)])] = d[size_t(i)];
        r[size_t(5 + sigma[size_t(i)])] = d[size_t(5 + i)];
    }
    r[3] = sigma[size_t(d[3])];
    return r;
}

// The least of the 3! renamings of the ids (brute force, independent of the filter).
Discrete canonical(const Discrete& d) {
    // The permutations start from the sorted identity so that next_permutation visits all six. The
    // minimum is the lexicographic least array.
    std::array<int32_t, 3> sigma = {0, 1, 2};
    Discrete best = d;
    do {
        best = std::min(best, renamedDiscrete(d, sigma));
    } while (std::next_permutation(sigma.begin(), sigma.end()));
    return best;
}

struct FischerSearch {
    // Every stage gets the system and is initialised before any connection. Only the symmetry
    // filter also needs the scalar-set info, and it is sent before its initialise.
    explicit FischerSearch(bool symmetry) {
        model.document(fischer(3));
        model.compile().finaliseProcesses();  // as the model checker does after compiling
        System* system = model.system.get();
        const std::string names[] = {"id", "taken", "done[0]", "done[1]", "done[2]"};
        for (const std::string& name : names) variables.push_back(model.variable(name));
        list.reset(CSSPassedWaitingList::create());
        store = createCSS(*system, false);
        const int32_t order = static_cast<int32_t>(StateOrderKind::Queue);
        pipeline::send<pipeline::keys::kStateOrder>(*list, &order);
        pipeline::send<pipeline::keys::kColorStateSet>(*list, store.get());
        pipeline::send<pipeline::keys::kScalarsetInfo>(*symmetryFilter, model.compiler->getScalarsetInfo());
        for (pipeline::Connectable* c : std::initializer_list<pipeline::Connectable*>{
                 transitions.get(), copies.get(), successors.get(), delay.get(), extrapolation.get(),
                 symmetryFilter.get(), list.get()}) {
            pipeline::send<pipeline::keys::kSystem>(*c, system);
            c->initialise();
        }
        transitions->connect(copies.get());
        copies->connect(successors.get());
        successors->connect(delay.get());
        delay->connect(extrapolation.get());
        // The two searches differ only in whether the symmetry filter sits between extrapolation
        // and the list.
        if (symmetry) {
            extrapolation->connect(symmetryFilter.get());
            symmetryFilter->connect(list.get());
        } else {
            extrapolation->connect(list.get());
        }
        list->connect(&passedOn);

        // The initial state enters at the delay filter, so it is delayed and extrapolated like any
        // successor before it is stored.
        SymbolicState* initial = system->makeInitialSymbolicState();
        initial->mark = 1;
        Successor start(initial, kEmptyTransition);
        delay->put(&start);
        SymbolicStateReference* reference = nullptr;
        // The list hands out references until the waiting part is empty. Each reference is read
        // into a pooled state, recorded, and then expanded through the transition filter.
        while (list->get(reference)) {
            SymbolicState* s = system->takeState();
            reference->readState(*s);
            const Discrete d = discrete(*s);
            // For a new discrete part, try_emplace creates an empty federation of the right
            // dimension. Zones of the same discrete part are unioned.
            states.try_emplace(d, s->zone.getDimension()).first->second.addAll(s->zone);
            // The mark is read before s is handed on, so the release decision does not depend on
            // what the chain does to s.
            const bool drop = s->mark == 0;
            transitions->put(s);
            reference->release(drop);
        }
    }
    Discrete discrete(SymbolicState& s) const {
        Discrete d{};
        // Local location indices follow the declaration order: A, req, wait, cs.
        for (int32_t p = 0; p < 3; ++p) d[size_t(p)] = s.getLocation(p)->getLocalIndex();
        for (size_t k = 0; k < variables.size(); ++k) d[3 + k] = variables[k]->getValue(s);
        return d;
    }
    uint32_t clock(int32_t process) const {
        return uint32_t(dynamic_cast<ClockVariable*>(model.system->getProcess(process)->clocks.at(0))->getIndex());
    }
    // The zone with the clock of process i moved to process sigma[i].
    dbm::fed_t renamed(dbm::fed_t zone, const std::array<int32_t, 3>& sigma) const {
        // Each target position is filled with the clock of the process sigma sends there by
        // swapping. For example, sigma {1,2,0} swaps positions 0 and 2, then 1 and 2, which leaves
        // held = {2,0,1}.
        std::array<int32_t, 3> held = {0, 1, 2};  // held[p]: whose clock position p holds now
        for (int32_t target = 0; target < 3; ++target) {
            const int32_t wanted = int32_t(std::find(sigma.begin(), sigma.end(), target) - sigma.begin());
            const int32_t from = int32_t(std::find(held.begin(), held.end(), wanted) - held.begin());
            if (from == target) continue;
            zone.exchangeClocks(clock(target), clock(from));
            std::swap(held[size_t(target)], held[size_t(from)]);
        }
        return zone;
    }

    bytecode_testing::CompiledModel model;
    std::vector<Variable*> variables;
    // The stages are built in member initialisers; only the list is created in the constructor,
    // because it needs its order and store sent first.
    std::unique_ptr<TransitionFilter> transitions{TransitionFilter::create()};
    std::unique_ptr<LazyCopyFilter> copies{LazyCopyFilter::create()};
    std::unique_ptr<SuccessorFilter> successors{SuccessorFilter::create()};
    std::unique_ptr<DelayFilter> delay{DelayFilter::create()};
    std::unique_ptr<ExtrapolationFilter> extrapolation{ExtrapolationFilter::create()};
    std::unique_ptr<SymmetryFilter> symmetryFilter{SymmetryFilter::create()};
    std::unique_ptr<CSSPassedWaitingList> list;
    base::ObjectRef<CSS> store;
    Visits passedOn{{}};
    std::map<Discrete, dbm::fed_t> states;  // explored discrete parts with the union of their zones
};

TEST(SymmetrySearch, FischerOverThreeIdsStoresOneStatePerClass) {
    FischerSearch reference(false);
    FischerSearch reduced(true);

    std::set<Discrete> classes;
    // Both searches must reach the same set of symmetry classes, canonicalised by brute force
    // without the filter.
    for (const auto& [d, zone] : reference.states) classes.insert(canonical(d));
    std::set<Discrete> reducedClasses;
    for (const auto& [d, zone] : reduced.states) reducedClasses.insert(canonical(d));
    EXPECT_EQ(reducedClasses, classes);
    // Every class is stored in one discrete state only.
    EXPECT_EQ(reduced.states.size(), classes.size());
    // Roughly one in 3! (states fixed by some renaming have fewer images).
    EXPECT_LT(reduced.states.size() * 4, reference.states.size());
    // At least one sixth, since a class has at most 3! members.
    EXPECT_GE(reduced.states.size() * 6, reference.states.size());
    RecordProperty("reference", int(reference.states.size()));
    RecordProperty("reduced", int(reduced.states.size()));
    std::cout << "discrete states: " << reference.states.size() << " without symmetry, " << reduced.states.size()
              << " with it\n";

    // No reduced state holds a valuation the reference search never reached.
    for (const auto& [d, zone] : reduced.states) {
        // A reduced state counts as covered when some renaming of its discrete part was reached by
        // the reference search and its renamed zone lies within that part's union of zones. The
        // search stops at the first sigma that works.
        bool covered = false;
        std::array<int32_t, 3> sigma = {0, 1, 2};
        do {
            const auto found = reference.states.find(renamedDiscrete(d, sigma));
            covered = found != reference.states.end() && reduced.renamed(zone, sigma).isIncludedIn(found->second);
        } while (!covered && std::next_permutation(sigma.begin(), sigma.end()));
        EXPECT_TRUE(covered);
    }
}

}  // namespace
