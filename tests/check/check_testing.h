// Shared fixtures of the query-checking tests.
//
// QueryModelTest loads a small model document through the real reader and
// type checker (every load error fails the test), fills the process-wide
// channel table by hand as the compiled model would (and empties it again
// afterwards), and parses query texts with a PropertyBuilder over the model.
// The model: clock x; int i; bool p, q; one process P of a template with two
// locations and a transition A -> B whose guard, synchronisation and extra
// declarations each case may set; charts may follow the template.
// CheckedModelTest compiles a whole document with a ModelChecker.
// Independent references: integer-time enumerations of Fischer's protocol and
// of the train-gate controller, random two-process networks
// (check_testing::network) and tiny one-clock automata (check_testing::tiny).
#pragma once

#include "check/job.h"
#include "check/job_status.h"
#include "check/model_checker.h"
#include "check/property_builder.h"
#include "check/property_entry.h"
#include "compiler/compiled_model.h"
#include "compiler/model_testing.h"
#include "explore/compiled_testing.h"
#include "explore/css.h"
#include "explore/css_passed_waiting_list.h"
#include "explore/delay_filter.h"
#include "explore/extrapolation_filter.h"
#include "explore/lazy_copy_filter.h"
#include "explore/lu_local_extrapolation_filter.h"
#include "explore/passed_waiting_list.h"
#include "explore/search_order.h"
#include "explore/search_testing.h"
#include "explore/successor_filter.h"
#include "explore/symbolic_css_state.h"
#include "explore/transition_filter.h"
#include "model/system.h"
#include "pipeline/compound_filter.h"
#include "pipeline/property_keys.h"
#include "pipeline/property_values.h"
#include "pipeline/stage_names.h"
#include "reader/load.h"
#include "runtime/channel_table.h"
#include "runtime/intern_table.h"
#include "runtime/process.h"
#include "runtime/symbolic_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

namespace check_testing {

struct ModelText {
    std::string globals;  // appended to the common globals
    std::string guard;    // guard of the transition A -> B, "" for none
    std::string sync;     // synchronisation of that transition, "" for none
    std::string charts;   // further elements (charts) after the template, as document text
};

// A model whose only addition is global declarations.
inline ModelText withGlobals(const std::string& globals) {
    ModelText model;
    model.globals = globals;
    return model;
}

using model_testing::xmlEscaped;

inline std::string label(const char* kind, const std::string& text) {
    if (text.empty()) return "";
    return std::string("<label kind=\"") + kind + "\">" + xmlEscaped(text) + "</label>";
}

inline std::string modelDocument(const ModelText& model) {
    return "<nta><declaration>" + xmlEscaped("clock x; int i; bool p, q; " + model.globals) +
           "</declaration><template><name>T</name><declaration>clock y;</declaration>"
           "<location id=\"a\"><name>A</name></location><location id=\"b\"><name>B</name></location>"
           "<init ref=\"a\"/><transition><source ref=\"a\"/><target ref=\"b\"/>" +
           label("guard", model.guard) + label("synchronisation", model.sync) + "</transition></template>" +
           model.charts + "<system>P = T(); system P;</system></nta>";
}

class QueryModelTest : public ::testing::Test {
protected:
    void TearDown() override { clearChannels(); }

    // Loads the model; channels become the channel table's entries in order
    // (the broadcast flag of each given by broadcast).
    void load(const ModelText& model = {}, const std::vector<std::pair<std::string, bool>>& channels = {}) {
        const std::string doc = modelDocument(model);
        ASSERT_EQ(VESK::loadXmlBuffer(doc.c_str(), system, true), 0);
        for (const VESK::diagnostic_t& d : system.errorList()) ADD_FAILURE() << d.message << " in " << doc;
        clearChannels();
        for (const auto& [name, broadcast] : channels) addChannel(false, broadcast, name);
        builder = std::make_unique<PropertyBuilder>(system);
    }

    // Parses the text with a fresh list; the diagnostics of earlier parses are dropped.
    const std::vector<PropertyEntry>& parse(const std::string& text) {
        system.discardErrors();
        system.discardWarnings();
        builder->parse(text.c_str());
        return builder->getProperties();
    }

    // The error messages of the parsed system, joined by "; ".
    std::string errors() const {
        std::string text;
        for (const VESK::diagnostic_t& d : system.errorList()) {
            if (!text.empty()) text += "; ";
            text += d.message;
        }
        return text;
    }

    VESK::TimedAutomataSystem system;
    std::unique_ptr<PropertyBuilder> builder;
};

// A model checker over a whole model document, initialised (compiled) at
// once; every load or compile error fails the test. The process-wide tables
// the compiled model filled are emptied afterwards.
// A job that counts the progress calls of a search and can run a hook on
// each (to stop the search, say); errors are kept, not thrown.
class CountingJob : public AbstractJob {
public:
    explicit CountingJob(const PropertyEntry& entry) : AbstractJob(entry) {}
    void finished() override {}
    void progress() override {
        ++calls;
        if (onProgress) onProgress();
    }
    void error(const std::string& message) override { errors.push_back(message); }
    int calls = 0;
    std::function<void()> onProgress;
    std::vector<std::string> errors;
};

class CheckedModelTest : public ::testing::Test {
protected:
    void TearDown() override {
        checker.reset();
        clearChannels();
        clearInternTable();
        SymbolicState::resetSettings();
    }

    // Loads the document into a fresh parsed system (an earlier checker and
    // model are dropped first) and makes its checker.
    ModelChecker& check(const std::string& document, const VerifierOptions& options = {}) {
        checker.reset();
        clearChannels();
        clearInternTable();
        SymbolicState::resetSettings();
        parsedModel = std::make_unique<VESK::TimedAutomataSystem>();
        EXPECT_EQ(VESK::loadXmlBuffer(document.c_str(), parsed(), true), 0);
        for (const VESK::diagnostic_t& d : parsed().errorList()) ADD_FAILURE() << d.message << " in " << document;
        checker = ModelCheckerRef(new ModelChecker(parsed(), options, switches));
        checker->initialise();
        for (const VESK::diagnostic_t& d : parsed().errorList()) ADD_FAILURE() << d.message << " in " << document;
        return *checker;
    }

    VESK::TimedAutomataSystem& parsed() { return *parsedModel; }

    // The one property of the query text.
    PropertyEntry property(const std::string& query) {
        base::ObjectRef<PropertyBuilder> builder = checker->createPropertyBuilder();
        builder->parse(query.c_str());
        for (const VESK::diagnostic_t& d : parsed().errorList()) ADD_FAILURE() << d.message << " in " << query;
        EXPECT_EQ(builder->getProperties().size(), 1u) << query;
        if (builder->getProperties().empty()) throw std::runtime_error("no property in " + query);
        return builder->getProperties().front();
    }

    // Runs the one property of the query text as a new job (the checker made
    // by check before); answers the job, whose status and traces the test reads.
    base::ObjectRef<Job> run(const std::string& query) {
        base::ObjectRef<Job> job(new Job(property(query), progress));
        checker->run(*job);
        return job;
    }
    // The reply letter of the query's verdict ('-' when the run left no final status).
    char verdict(const std::string& query) {
        base::ObjectRef<Job> job = run(query);
        return job->getStatus() >= JOB_SATISFIED ? statusLetter(job->getStatus()) : '-';
    }

    // A state of the compiled model at the given locations (one per process,
    // by local index) with the given zone; the caller releases it.
    SymbolicState* stateAt(const std::vector<int32_t>& locations, const dbm::fed_t& zone) {
        System& system = *checker->system();
        SymbolicState* state = system.makeInitialSymbolicState();
        for (size_t p = 0; p < locations.size(); ++p) {
            const ProcessRef& process = system.getProcesses()[p];
            state->setLocation(process->getNumber(), process->getLocations()[static_cast<size_t>(locations[p])]);
        }
        state->zone = zone;
        return state;
    }

    std::unique_ptr<VESK::TimedAutomataSystem> parsedModel = std::make_unique<VESK::TimedAutomataSystem>();
    ModelCheckerRef checker;
    base::EnvironmentSwitches switches;  // given to the checkers check makes
    std::ostringstream progress;         // progress records of the jobs
};

// One automaton P with locations A (initial) and B and a transition A -> B,
// over the given global declarations, the invariant of A and the guard.
inline std::string automatonModel(const std::string& globals, const std::string& invariantA, const std::string& guard,
                                  const std::string& extra = "") {
    return "<nta><declaration>" + xmlEscaped(globals) +
           "</declaration><template><name>T</name>"
           "<location id=\"a\"><name>A</name>" +
           label("invariant", invariantA) +
           "</location>"
           "<location id=\"b\"><name>B</name></location><init ref=\"a\"/>"
           "<transition><source ref=\"a\"/><target ref=\"b\"/>" +
           label("guard", guard) + "</transition>" + extra + "</template><system>P = T(); system P;</system></nta>";
}

// Fischer's protocol (see compiled_testing.h).
using compiled_testing::fischer;

// A discrete state as the cross-checks compare them: the local location
// index of every process, then every state variable.
using DiscreteKey = std::vector<int32_t>;

// Passes the discrete part of every state a search stores on to a set, then
// releases the state.
class DiscreteCollector : public pipeline::Sink<Successor> {
public:
    explicit DiscreteCollector(std::set<DiscreteKey>& keys) : keys_(keys) {}
    bool put(Successor* s) override {
        if (s == nullptr) return true;
        const SymbolicState& state = *s->state;
        DiscreteKey key;
        for (int32_t p = 0; p < state.getStaticCount(); ++p) key.push_back(state.getLocations()[p]->getLocalIndex());
        key.insert(key.end(), state.getVariables(), state.getVariables() + state.getVariableCount());
        keys_.insert(key);
        s->state->release();
        return true;
    }

private:
    std::set<DiscreteKey>& keys_;
};

struct ZoneSearchResult {
    std::set<DiscreteKey> discrete;  // discrete parts of the stored states
    uint32_t stored = 0;             // symbolic states the passed/waiting list holds at the end
};

// The whole breadth-first zone search of a compiled system with the chain a
// reachability check uses: transitions, lazy copy, successors, delay,
// extrapolation (by lower/upper constants per location, or by maximal
// constants) and the inclusion-checking passed/waiting list.
inline ZoneSearchResult zoneSearch(System& system, bool lowerUpper, bool compact = false) {
    ZoneSearchResult result;
    SearchChain chain(system, CSSPassedWaitingList::create(), StateOrderKind::Queue, compact, {},
                      lowerUpper ? Extrapolation::LowerUpper : Extrapolation::Global);
    DiscreteCollector sink(result.discrete);
    chain.explore(system, system.makeInitialSymbolicState(), sink);
    result.stored = chain.list->stateCount();
    return result;
}

// Breadth-first enumeration of the states of an integer-time reference:
// successors(state, visit) calls visit on every successor (delay by one
// time unit included); returns every state reached from start.
template <typename S, typename F>
std::set<S> enumerate(const S& start, F successors) {
    std::set<S> seen{start};
    std::deque<S> queue{start};
    while (!queue.empty()) {
        const S s = queue.front();
        queue.pop_front();
        successors(s, [&](const S& t) {
            if (seen.insert(t).second) queue.push_back(t);
        });
    }
    return seen;
}

// Fischer's protocol as above, with closed guards ("x >= entry"), by
// integer-time enumeration: the discrete states (location of each process
// 0 A, 1 req, 2 wait, 3 cs, then id) in the layout of DiscreteKey.
inline std::set<DiscreteKey> fischerDiscreteStates(int n, int k, int entry) {
    struct D {
        std::vector<int> loc, x;
        int id = 0;
        bool operator<(const D& o) const { return std::tie(loc, x, id) < std::tie(o.loc, o.x, o.id); }
    };
    const int cap = std::max(k, entry) + 1;
    const D start{std::vector<int>(n, 0), std::vector<int>(n, 0), 0};
    const std::set<D> states = enumerate(start, [&](const D& d, auto visit) {
        bool canDelay = true;
        for (int i = 0; i < n; ++i) canDelay = canDelay && !(d.loc[i] == 1 && d.x[i] + 1 > k);
        if (canDelay) {
            D t = d;
            for (int& x : t.x) x = std::min(x + 1, cap);
            visit(t);
        }
        auto step = [&](int i, int loc, bool reset, int id) {
            D t = d;
            t.loc[i] = loc;
            if (reset) t.x[i] = 0;
            t.id = id;
            visit(t);
        };
        for (int i = 0; i < n; ++i) {
            if (d.loc[i] == 0 && d.id == 0) step(i, 1, true, d.id);
            if (d.loc[i] == 1 && d.x[i] <= k) step(i, 2, true, i + 1);
            if (d.loc[i] == 2 && d.id == 0) step(i, 1, true, d.id);
            if (d.loc[i] == 2 && d.x[i] >= entry && d.id == i + 1) step(i, 3, false, d.id);
            if (d.loc[i] == 3) step(i, 0, false, 0);
        }
    });
    std::set<DiscreteKey> keys;
    for (const D& d : states) {
        DiscreteKey key(d.loc.begin(), d.loc.end());
        key.push_back(d.id);
        keys.insert(key);
    }
    return keys;
}

// The train-gate controller with n trains: trains Safe -appr[id]!, x = 0->
// Appr (x <= 20) -x >= 10, x = 0-> Cross (x <= 5) -x >= 3, leave[id]!-> Safe,
// Appr -x <= 10, stop[id]?-> Stop -go[id]?, x = 0-> Start (x <= 15)
// -x >= 7, x = 0-> Cross; the gate Free/Occ/C (committed) keeps a FIFO
// queue list[0..len) of the approaching trains, stops a train that comes
// while the bridge is taken and lets the front one go (urgent channel go)
// once the bridge is free. Closed: every constraint is non-strict.
inline std::string trainGate(int n) {
    using namespace bytecode_testing;
    const std::string train = location("Safe") + location("Appr", "x <= 20") + location("Stop") +
                              location("Start", "x <= 15") + location("Cross", "x <= 5") + "<init ref=\"Safe\"/>" +
                              transition("Safe", "Appr", {{"synchronisation", "appr[id]!"}, {"assignment", "x = 0"}}) +
                              transition("Appr", "Cross", {{"guard", "x >= 10"}, {"assignment", "x = 0"}}) +
                              transition("Appr", "Stop", {{"guard", "x <= 10"}, {"synchronisation", "stop[id]?"}}) +
                              transition("Stop", "Start", {{"synchronisation", "go[id]?"}, {"assignment", "x = 0"}}) +
                              transition("Start", "Cross", {{"guard", "x >= 7"}, {"assignment", "x = 0"}}) +
                              transition("Cross", "Safe", {{"guard", "x >= 3"}, {"synchronisation", "leave[id]!"}});
    const std::string gateDeclarations =
        "id_t list[N + 1]; int[0,N] len;"
        "void enqueue(id_t element) { list[len++] = element; }"
        "void dequeue() { int i = 0; len -= 1; while (i < len) { list[i] = list[i + 1]; i++; } list[i] = 0; }"
        "id_t front() { return list[0]; }"
        "id_t tail() { return list[len - 1]; }";
    const std::string gate = location("Free") + location("Occ") + location("C", "", "committed") +
                             "<init ref=\"Free\"/>" +
                             transition("Free", "Occ", {{"guard", "len > 0"}, {"synchronisation", "go[front()]!"}}) +
                             transition("Free", "Occ",
                                        {{"select", "e : id_t"},
                                         {"guard", "len == 0"},
                                         {"synchronisation", "appr[e]?"},
                                         {"assignment", "enqueue(e)"}}) +
                             transition("Occ", "Free",
                                        {{"select", "e : id_t"},
                                         {"guard", "e == front()"},
                                         {"synchronisation", "leave[e]?"},
                                         {"assignment", "dequeue()"}}) +
                             transition("Occ", "C",
                                        {{"select", "e : id_t"},
                                         {"synchronisation", "appr[e]?"},
                                         {"assignment", "enqueue(e)"}}) +
                             transition("C", "Occ", {{"synchronisation", "stop[tail()]!"}});
    std::string system, list;
    for (int i = 0; i < n; ++i) {
        system += "Train" + std::to_string(i) + " = Train(" + std::to_string(i) + "); ";
        list += "Train" + std::to_string(i) + ", ";
    }
    return nta("const int N = " + std::to_string(n) +
                   "; typedef int[0,N-1] id_t; chan appr[N], stop[N], leave[N]; urgent chan go[N];",
               automaton("Train", "const id_t id", "clock x;", train) + automaton("Gate", "", gateDeclarations, gate),
               system + "system " + list + "Gate;");
}

// Locations of trainGate's templates by local index.
enum TrainLocation { kSafe, kAppr, kStop, kStart, kCross };
enum GateLocation { kFree, kOcc, kC };

// The train-gate controller with n <= 5 trains by integer-time enumeration:
// its discrete states in the layout of DiscreteKey: the n trains' locations,
// the gate's, list[0..n], len. A train's clock is kept at 0 in Safe and
// Stop, where it is never read before it is reset; elsewhere invariants bound
// it (Appr 20, Start 15, Cross 5), so no cap is needed. A state is packed in
// 64 bits: per train 3 bits of location and 5 of clock, the gate's location,
// 3 bits per queue entry and len.
inline std::set<DiscreteKey> trainGateDiscreteStates(int n) {
    struct D {
        int train[5] = {}, x[5] = {}, list[6] = {};
        int gate = kFree, len = 0;
    };
    auto pack = [n](const D& d) {
        uint64_t code = 0;
        for (int i = 0; i < n; ++i) code = code << 8 | uint64_t(d.train[i] << 5 | d.x[i]);
        code = code << 2 | uint64_t(d.gate);
        for (int i = 0; i <= n; ++i) code = code << 3 | uint64_t(d.list[i]);
        return code << 3 | uint64_t(d.len);
    };
    auto unpack = [n](uint64_t code) {
        D d;
        d.len = int(code & 7);
        code >>= 3;
        for (int i = n; i >= 0; --i, code >>= 3) d.list[i] = int(code & 7);
        d.gate = int(code & 3);
        code >>= 2;
        for (int i = n - 1; i >= 0; --i, code >>= 8) {
            d.train[i] = int(code >> 5 & 7);
            d.x[i] = int(code & 31);
        }
        return d;
    };
    std::unordered_set<uint64_t> seen;
    std::vector<uint64_t> work;
    auto visit = [&](const D& d) {
        const uint64_t code = pack(d);
        if (seen.insert(code).second) work.push_back(code);
    };
    visit(D{});
    while (!work.empty()) {
        const D d = unpack(work.back());
        work.pop_back();
        const bool committed = d.gate == kC;
        const bool goEnabled = d.gate == kFree && d.len > 0 && d.train[d.list[0]] == kStop;
        if (!committed && !goEnabled) {
            const int bound[] = {0, 20, 0, 15, 5};  // 0: the clock stays 0
            bool canDelay = true;
            for (int i = 0; i < n; ++i)
                canDelay = canDelay && (bound[d.train[i]] == 0 || d.x[i] + 1 <= bound[d.train[i]]);
            if (canDelay) {
                D t = d;
                for (int i = 0; i < n; ++i) t.x[i] += bound[d.train[i]] == 0 ? 0 : 1;
                visit(t);
            }
        }
        if (committed) {  // only the gate's stop[tail()]! may move
            const int i = d.list[d.len - 1];
            if (d.train[i] == kAppr && d.x[i] <= 10) {
                D t = d;
                t.train[i] = kStop;
                t.x[i] = 0;
                t.gate = kOcc;
                visit(t);
            }
            continue;
        }
        for (int i = 0; i < n; ++i) {
            D t = d;
            switch (d.train[i]) {
            case kSafe:  // appr[i]! with the gate receiving, enqueue(i)
                if (d.gate == kFree && d.len == 0) {
                    t.gate = kOcc;
                } else if (d.gate == kOcc) {
                    t.gate = kC;
                } else {
                    break;
                }
                t.train[i] = kAppr;
                t.x[i] = 0;
                t.list[t.len++] = i;
                visit(t);
                break;
            case kAppr:
                if (d.x[i] >= 10) {
                    t.train[i] = kCross;
                    t.x[i] = 0;
                    visit(t);
                }
                break;
            case kStop:  // go[i]? from the gate when i is at the front
                if (d.gate == kFree && d.len > 0 && d.list[0] == i) {
                    t.train[i] = kStart;
                    t.x[i] = 0;
                    t.gate = kOcc;
                    visit(t);
                }
                break;
            case kStart:
                if (d.x[i] >= 7) {
                    t.train[i] = kCross;
                    t.x[i] = 0;
                    visit(t);
                }
                break;
            case kCross:  // leave[i]! to the gate when i is at the front, dequeue()
                if (d.x[i] >= 3 && d.gate == kOcc && d.len > 0 && d.list[0] == i) {
                    t.train[i] = kSafe;
                    t.x[i] = 0;
                    t.gate = kFree;
                    t.len -= 1;
                    int j = 0;
                    for (; j < t.len; ++j) t.list[j] = t.list[j + 1];
                    t.list[j] = 0;
                    visit(t);
                }
                break;
            }
        }
    }
    std::set<DiscreteKey> keys;
    for (const uint64_t code : seen) {
        const D d = unpack(code);
        DiscreteKey key(d.train, d.train + n);
        key.push_back(d.gate);
        key.insert(key.end(), d.list, d.list + n + 1);
        key.push_back(d.len);
        keys.insert(key);
    }
    return keys;
}

// Independent reference for closed Fischer (integer constants, non-strict
// constraints only, so integer delays reach every discrete state that real
// delays reach): the most processes ever in cs together.
inline int mostInCriticalSection(int n, int k, int entry) {
    int most = 0;
    for (const DiscreteKey& key : fischerDiscreteStates(n, k, entry)) {
        most = std::max(most, static_cast<int>(std::count(key.begin(), key.begin() + n, 3)));
    }
    return most;
}

// The condition "some two of the n processes are in cs together".
inline std::string twoInCriticalSection(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) {
        for (int j = i + 1; j <= n; ++j) {
            if (!text.empty()) text += " or ";
            text += "(P" + std::to_string(i) + ".cs and P" + std::to_string(j) + ".cs)";
        }
    }
    return text;
}

// The locations L0, L1, ... of a generated template, each with the invariant
// x <= c when its entry c is not `none`, then L0 as the initial location.
template <size_t N>
std::string generatedLocations(const std::array<int, N>& invariant, int none) {
    std::string text;
    for (size_t l = 0; l < N; ++l) {
        text += bytecode_testing::location("L" + std::to_string(l),
                                           invariant[l] == none ? "" : "x <= " + std::to_string(invariant[l]));
    }
    return text + "<init ref=\"L0\"/>";
}

}  // namespace check_testing

// Random closed networks of two one-clock processes for the reference tests
// of reachability and of optimal traces. Each model: processes P1 and P2 of
// templates T1 and T2, each with its own clock x and locations L0 (initial),
// L1, L2; random edges with guards x >= a, x <= b or both, an optional reset
// of x, and in a quarter of the cases a handshake on channel c (P1 sends, P2
// receives); random invariants x <= c. Every constraint is non-strict with an
// integer constant, so the runs with integer delays reach the same location
// pairs as the runs with real delays, at the same least times and in the same
// least numbers of steps; clock values above the largest constant are one
// value, kCap. integerSteps enumerates those runs' steps.
namespace check_testing::network {

constexpr int kLocations = 3;
constexpr int kMaxConstant = 5;
constexpr int kCap = kMaxConstant + 1;
constexpr int kNone = -1;

struct Edge {
    int source, target;
    int lower = kNone, upper = kNone;  // x >= lower, x <= upper
    bool reset = false;
    bool sync = false;  // c! in P1, c? in P2
};

struct Process {
    std::array<int, kLocations> invariant{kNone, kNone, kNone};  // x <= invariant
    std::vector<Edge> edges;
};

struct Network {
    std::array<Process, 2> processes;
};

inline Network randomNetwork(std::mt19937& random) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    Network m;
    for (Process& p : m.processes) {
        for (int& inv : p.invariant) inv = pick(0, 2) == 0 ? pick(1, kMaxConstant) : kNone;
        const int count = pick(3, 7);
        for (int e = 0; e < count; ++e) {
            Edge edge{pick(0, kLocations - 1), pick(0, kLocations - 1)};
            const int kind = pick(0, 3);
            if (kind == 1 || kind == 3) edge.lower = pick(0, kMaxConstant);
            if (kind == 2 || kind == 3) edge.upper = pick(0, kMaxConstant);
            edge.reset = pick(0, 1) == 1;
            edge.sync = pick(0, 3) == 0;
            p.edges.push_back(edge);
        }
    }
    return m;
}

inline bool guardHolds(const Edge& e, int x) {
    return (e.lower == kNone || x >= e.lower) && (e.upper == kNone || x <= e.upper);
}
inline bool invariantHolds(const Process& p, int location, int x) {
    return p.invariant[location] == kNone || x <= p.invariant[location];
}

// The guard text the document gives the edge ("" for none).
inline std::string guardText(const Edge& e) {
    std::string guard;
    if (e.lower != kNone) guard = "x >= " + std::to_string(e.lower);
    if (e.upper != kNone) guard += (guard.empty() ? "" : " && ") + std::string("x <= ") + std::to_string(e.upper);
    return guard;
}

inline std::string documentOf(const Network& m) {
    using namespace bytecode_testing;
    std::string templates;
    for (int i = 0; i < 2; ++i) {
        const Process& p = m.processes[i];
        std::string body = generatedLocations(p.invariant, kNone);
        for (const Edge& e : p.edges) {
            std::vector<std::pair<std::string, std::string>> labels;
            const std::string guard = guardText(e);
            if (!guard.empty()) labels.push_back({"guard", guard});
            if (e.sync) labels.push_back({"synchronisation", i == 0 ? "c!" : "c?"});
            if (e.reset) labels.push_back({"assignment", "x = 0"});
            body += transition("L" + std::to_string(e.source), "L" + std::to_string(e.target), labels);
        }
        templates += automaton("T" + std::to_string(i + 1), "", "clock x;", body);
    }
    return nta("chan c;", templates, "P1 = T1(); P2 = T2(); system P1, P2;");
}

// An integer-time state: the locations of P1 and P2, then their clocks (at most kCap).
using State = std::array<int, 4>;
inline constexpr State kInitial{0, 0, 0, 0};

// Calls step(t, delay) for every successor t of s: the delay by one time
// unit (delay 1) when the invariants allow it, then the edges of one process
// alone and the handshakes on c (delay 0).
template <typename F>
void integerSteps(const Network& m, const State& s, F step) {
    const State delayed{s[0], s[1], std::min(s[2] + 1, kCap), std::min(s[3] + 1, kCap)};
    if (invariantHolds(m.processes[0], s[0], delayed[2]) && invariantHolds(m.processes[1], s[1], delayed[3])) {
        step(delayed, 1);
    }
    for (int i = 0; i < 2; ++i) {
        for (const Edge& e : m.processes[i].edges) {
            if (e.sync || e.source != s[i] || !guardHolds(e, s[2 + i])) continue;
            State t = s;
            t[i] = e.target;
            if (e.reset) t[2 + i] = 0;
            if (invariantHolds(m.processes[i], t[i], t[2 + i])) step(t, 0);
        }
    }
    for (const Edge& send : m.processes[0].edges) {
        if (!send.sync || send.source != s[0] || !guardHolds(send, s[2])) continue;
        for (const Edge& receive : m.processes[1].edges) {
            if (!receive.sync || receive.source != s[1] || !guardHolds(receive, s[3])) continue;
            State t{send.target, receive.target, send.reset ? 0 : s[2], receive.reset ? 0 : s[3]};
            if (invariantHolds(m.processes[0], t[0], t[2]) && invariantHolds(m.processes[1], t[1], t[3])) step(t, 0);
        }
    }
}

}  // namespace check_testing::network

// Tiny one-clock automata for the liveness, leads-to and robust checker
// tests, with an independent reference: the explicit integer-time graph of
// the automaton. One process P of template T, one clock x; every location
// has an optional invariant x <= bound, every edge an optional closed guard
// lower <= x <= upper and an optional reset x = 0. With closed constraints
// and integer constants, the runs with integer delays decide the same
// reachability, deadlock and lasso questions as the runs with real delays.
// Clock values above the largest constant are one value, cap.
namespace check_testing::tiny {

constexpr int32_t kNone = -1;

struct Edge {
    int32_t from;
    int32_t to;
    int32_t lower = kNone;  // x >= lower
    int32_t upper = kNone;  // x <= upper
    bool reset = false;
};

struct Automaton {
    std::vector<std::string> names;   // location 0 is initial
    std::vector<int32_t> invariants;  // x <= bound, kNone for none
    std::vector<Edge> edges;

    std::string document() const {
        std::string body;
        for (size_t l = 0; l < names.size(); ++l) {
            body += "<location id=\"l" + std::to_string(l) + "\"><name>" + names[l] + "</name>" +
                    (invariants[l] != kNone ? label("invariant", "x <= " + std::to_string(invariants[l])) : "") +
                    "</location>";
        }
        body += "<init ref=\"l0\"/>";
        for (const Edge& e : edges) {
            std::string guard;
            if (e.lower != kNone) guard = "x >= " + std::to_string(e.lower);
            if (e.upper != kNone)
                guard += (guard.empty() ? "" : " && ") + std::string("x <= ") + std::to_string(e.upper);
            body += "<transition><source ref=\"l" + std::to_string(e.from) + "\"/><target ref=\"l" +
                    std::to_string(e.to) + "\"/>" + label("guard", guard) +
                    (e.reset ? label("assignment", "x = 0") : "") + "</transition>";
        }
        return "<nta><declaration>clock x;</declaration><template><name>T</name>" + body +
               "</template><system>P = T(); system P;</system></nta>";
    }
};

// A state predicate of the reference: location and clock value.
using Predicate = std::function<bool(int32_t location, int32_t x)>;

inline Predicate at(int32_t location) {
    return [location](int32_t l, int32_t) { return l == location; };
}
inline Predicate negated(Predicate p) {
    return [p](int32_t l, int32_t x) { return !p(l, x); };
}

// The explicit graph over (location, x) with x in 0..cap.
class Reference {
public:
    explicit Reference(const Automaton& a) : a_(a) {
        cap_ = 0;
        for (int32_t b : a.invariants) cap_ = std::max(cap_, b);
        for (const Edge& e : a.edges) cap_ = std::max({cap_, e.lower, e.upper});
        ++cap_;
    }

    int32_t states() const { return static_cast<int32_t>(a_.names.size()) * (cap_ + 1); }
    int32_t location(int32_t s) const { return s / (cap_ + 1); }
    int32_t clock(int32_t s) const { return s % (cap_ + 1); }

    std::vector<int32_t> successors(int32_t s) const {
        std::vector<int32_t> out;
        const int32_t l = location(s), x = clock(s);
        const int32_t later = std::min(x + 1, cap_);
        if (allows(l, later)) out.push_back(index(l, later));
        for (const Edge& e : a_.edges) {
            if (e.from != l || (e.lower != kNone && x < e.lower) || (e.upper != kNone && x > e.upper)) continue;
            const int32_t y = e.reset ? 0 : x;
            if (allows(e.to, y)) out.push_back(index(e.to, y));
        }
        return out;
    }

    // Some reachable state satisfies p.
    bool reaches(const Predicate& p) const {
        std::vector<bool> seen = reachable();
        for (int32_t s = 0; s < states(); ++s) {
            if (seen[s] && p(location(s), clock(s))) return true;
        }
        return false;
    }

    // From state s, a maximal run (ending in a dead state or going on for
    // ever) whose states all satisfy p.
    bool avoids(int32_t s, const Predicate& p) const {
        std::vector<bool> inside(static_cast<size_t>(states()));
        for (int32_t t = 0; t < states(); ++t) inside[t] = p(location(t), clock(t));
        if (!inside[s]) return false;
        // The p-states from which p can hold for ever: the greatest set whose
        // members are dead or have a successor in the set.
        std::vector<bool> keep = inside;
        for (bool changed = true; changed;) {
            changed = false;
            for (int32_t t = 0; t < states(); ++t) {
                if (!keep[t]) continue;
                std::vector<int32_t> next = successors(t);
                bool ok = next.empty();
                for (int32_t u : next) ok = ok || keep[u];
                if (!ok) {
                    keep[t] = false;
                    changed = true;
                }
            }
        }
        // Reachable from s through p-states.
        std::vector<bool> seen(static_cast<size_t>(states()));
        std::vector<int32_t> todo{s};
        seen[s] = true;
        while (!todo.empty()) {
            const int32_t t = todo.back();
            todo.pop_back();
            if (keep[t]) return true;
            for (int32_t u : successors(t)) {
                if (inside[u] && !seen[u]) {
                    seen[u] = true;
                    todo.push_back(u);
                }
            }
        }
        return false;
    }

    bool existsAlways(const Predicate& p) const { return avoids(0, p); }
    // p --> q: no reachable p-state avoids q for ever.
    bool leadsTo(const Predicate& p, const Predicate& q) const {
        std::vector<bool> seen = reachable();
        for (int32_t s = 0; s < states(); ++s) {
            if (seen[s] && p(location(s), clock(s)) && avoids(s, negated(q))) return false;
        }
        return true;
    }

private:
    bool allows(int32_t l, int32_t x) const { return a_.invariants[l] == kNone || x <= a_.invariants[l]; }
    int32_t index(int32_t l, int32_t x) const { return l * (cap_ + 1) + x; }
    std::vector<bool> reachable() const {
        std::vector<bool> seen(static_cast<size_t>(states()));
        std::vector<int32_t> todo{0};
        seen[0] = true;
        while (!todo.empty()) {
            const int32_t s = todo.back();
            todo.pop_back();
            for (int32_t t : successors(s)) {
                if (!seen[t]) {
                    seen[t] = true;
                    todo.push_back(t);
                }
            }
        }
        return seen;
    }

    Automaton a_;
    int32_t cap_;
};

}  // namespace check_testing::tiny

namespace check_testing {

// The premise search of the leads-to tests where the model checker has no
// reachability stage: a breadth-first search over the registry's transition,
// copy, successor, trace-store, delay and extrapolation stages into its
// passed/waiting list, whose new states go through the query stage (the
// expression given with "verifier:EXPRESSION") to the next sink. It stops
// on "verifier:STOP" and forwards every key to its stages.
class PremiseSearch : public pipeline::CompoundFilter<Successor, Successor> {
public:
    explicit PremiseSearch(pipeline::StageRegistry& registry) {
        using Step = pipeline::Filter<Successor, Successor>;
        transitions_ = addMember(made<pipeline::Filter<SymbolicState, Successor>>(registry, stage::kTransitionFilter));
        copies_ = addMember(made<Step>(registry, stage::kCopyFilter));
        successors_ = addMember(made<Step>(registry, stage::kSuccessorFilter));
        traces_ = addMember(made<Step>(registry, stage::kTraceStoreFilter));
        delay_ = addMember(made<Step>(registry, stage::kDelayFilter));
        extrapolation_ = addMember(made<Step>(registry, stage::kExtrapolationFilter));
        list_ = addMember(made<PassedWaitingList>(registry, stage::kPassedWaitingList));
        query_ = addMember(made<Step>(registry, stage::kQueryFilter));
        const int32_t breadthFirst = 0;
        pipeline::send<pipeline::keys::kStateOrder>(*list_, &breadthFirst);
    }

    void setProperty(const char* key, void* value) override {
        if (key == pipeline::keys::kStop) stopped_ = true;
        if (key == pipeline::keys::kTraceStore) traced_ = value != nullptr;
        if (key == pipeline::keys::kSystem) system_ = pipeline::read<pipeline::keys::kSystem>(value);
        CompoundFilter::setProperty(key, value);
    }

    bool put(Successor* start) override {
        stopped_ = false;
        start->state->mark = 1;
        delay_->put(start);
        SymbolicStateReference* reference = nullptr;
        while (!stopped_ && list_->get(reference)) {
            SymbolicState* s = system_->takeState();
            reference->readState(*s);
            const bool drop = s->mark == 0;
            transitions_->put(s);
            reference->release(drop);
        }
        return true;
    }

    void clear() override {
        list_->clear();
        CompoundFilter::clear();
    }

protected:
    void connectMembers() override {
        transitions_->connect(copies_);
        copies_->connect(successors_);
        if (traced_) {
            successors_->connect(traces_);
            traces_->connect(delay_);
        } else {
            successors_->connect(delay_);
        }
        delay_->connect(extrapolation_);
        extrapolation_->connect(list_);
        list_->connect(query_);
        query_->connect(sink_);
    }

private:
    template <typename Stage>
    static Stage* made(pipeline::StageRegistry& registry, const char* name) {
        std::unique_ptr<pipeline::Connectable> made(registry.create(name));
        auto* stage = dynamic_cast<Stage*>(made.get());
        if (stage == nullptr) throw std::logic_error(std::string("no stage ") + name);
        made.release();
        return stage;
    }

    pipeline::Filter<SymbolicState, Successor>* transitions_;
    pipeline::Filter<Successor, Successor>* copies_;
    pipeline::Filter<Successor, Successor>* successors_;
    pipeline::Filter<Successor, Successor>* traces_;
    pipeline::Filter<Successor, Successor>* delay_;
    pipeline::Filter<Successor, Successor>* extrapolation_;
    PassedWaitingList* list_;
    pipeline::Filter<Successor, Successor>* query_;
    System* system_ = nullptr;
    bool stopped_ = false;
    bool traced_ = false;
};

}  // namespace check_testing
