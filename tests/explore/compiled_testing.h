// Fixtures of the end-to-end exploration tests: models written as document
// text, read, checked and compiled by the real reader, type checker and
// compiler (tests/compiler/compiled_model.h), then explored by the real
// filters.
//
// Network owns the compiled model (its processes finalised, as the model
// checker leaves them after a load) and names what the tests look at: an edge
// is "Process.target" (the target location's own name), a transition the
// names of its edges joined by spaces, the end-of-state marker "|"; a state
// is its locations "Process.location" in slot order, then "name=value" for
// the variables the test asks for, then its zone in brackets.
//
// Chain wires the successor chain a search uses: transition filter, a tap
// that records every transition it sees (markers included), the copy stage
// (lazy copy, or the priority filter, which copies too), the successor
// filter (plain, or the one that splits zones on guarded broadcast
// receivers) and the delay filter, into a Collector that records and
// releases every state. FullSearch adds extrapolation and a passed/waiting
// list over a store and drives the search the way the reachability check
// does (get, read, explore, release).
// fischer writes Fischer's protocol (also the check tests' standard model).
#pragma once

#include "compiler/compiled_model.h"
#include "search_testing.h"

#include "explore/broadcast_successor_filter.h"
#include "explore/css_passed_waiting_list.h"
#include "explore/delay_filter.h"
#include "explore/extrapolation_filter.h"
#include "explore/lazy_copy_filter.h"
#include "explore/priority_filter.h"
#include "explore/successor_filter.h"
#include "explore/transition_filter.h"

#include <memory>
#include <string>
#include <vector>

namespace compiled_testing {

using bytecode_testing::automaton;
using bytecode_testing::location;
using bytecode_testing::nta;
using bytecode_testing::transition;

// Fischer's protocol with n processes P1..Pn: A -id == 0, x = 0-> req
// (x <= k) -x <= k, x = 0, id = pid-> wait -id == 0, x = 0-> req,
// wait -enter-> cs -id = 0-> A, with enter "x > k && id == pid" (strict) or
// "x >= entry && id == pid" (closed).
inline std::string fischer(int n, int k, bool strict, int entry = 0) {
    const std::string enter = strict ? "x > k && id == pid" : "x >= " + std::to_string(entry) + " && id == pid";
    const std::string body = location("A") + location("req", "x <= k") + location("wait") + location("cs") +
                             "<init ref=\"A\"/>" +
                             transition("A", "req", {{"guard", "id == 0"}, {"assignment", "x = 0"}}) +
                             transition("req", "wait", {{"guard", "x <= k"}, {"assignment", "x = 0, id = pid"}}) +
                             transition("wait", "req", {{"guard", "id == 0"}, {"assignment", "x = 0"}}) +
                             transition("wait", "cs", {{"guard", enter}}) +
                             transition("cs", "A", {{"assignment", "id = 0"}});
    std::string system, list;
    for (int i = 1; i <= n; ++i) {
        system += "P" + std::to_string(i) + " = P(" + std::to_string(i) + "); ";
        list += (i > 1 ? ", P" : "P") + std::to_string(i);
    }
    return nta("const int N = " + std::to_string(n) + "; const int k = " + std::to_string(k) + "; int[0,N] id;",
               automaton("P", "const int pid", "clock x;", body), system + "system " + list + ";");
}

// A location's own name (compiled names may carry the process as prefix).
inline std::string ownName(const Location& l) {
    const std::string& name = l.getName();
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

struct Network {
    explicit Network(const std::string& xml) {
        model.document(xml);
        system = &model.compile();
        // As the model checker does right after compiling.
        system->finaliseProcesses();
    }

    std::string text(Transition t) const {
        if (t == nullptr) return "null";
        if (*t == nullptr) return "|";
        std::string s;
        for (; *t != nullptr; ++t) {
            if (!s.empty()) s += ' ';
            s += (*t)->getProcess()->getName() + "." + ownName(*(*t)->getTarget());
        }
        return s;
    }
    std::string locations(SymbolicState& state) const {
        std::string s;
        for (int32_t p = 0; p < state.getSlotCount(); ++p) {
            if (!s.empty()) s += ' ';
            const Location* l = state.getLocation(p);
            s += system->getProcess(p)->getName() + "." + (l != nullptr ? ownName(*l) : "-");
        }
        return s;
    }
    // Locations, the named variables' values and the zone.
    std::string describe(SymbolicState& state, const std::vector<std::string>& variables = {}) const {
        std::string s = locations(state);
        for (const std::string& name : variables) {
            s += " " + name + "=" + std::to_string(system->findVariable(name)->getValue(state));
        }
        return s + " [" + zoneText(state) + "]";
    }
    Variable* variable(const std::string& name) const { return model.variable(name); }
    SymbolicState* initial() const { return system->makeInitialSymbolicState(); }

    bytecode_testing::CompiledModel model;
    System* system = nullptr;
};

// Records the transition of every successor (the marker as "|") and passes
// it on unchanged.
class Tap : public pipeline::AbstractFilter<Successor, Successor> {
public:
    explicit Tap(const Network& network) : network_(network) {}
    bool put(Successor* s) override {
        texts.push_back(s == nullptr ? "null" : network_.text(s->transition));
        return sink_->put(s);
    }
    std::vector<std::string> texts;

private:
    const Network& network_;
};

// Records "transition: state" for every state it receives and releases it.
class Collector : public pipeline::Sink<Successor> {
public:
    explicit Collector(const Network& network, std::vector<std::string> variables = {})
        : network_(network), variables_(std::move(variables)) {}
    bool put(Successor* s) override {
        if (s == nullptr) {
            texts.push_back("null");
            return true;
        }
        texts.push_back(network_.text(s->transition) + ": " + network_.describe(*s->state, variables_));
        s->state->release();
        return true;
    }
    std::vector<std::string> texts;

private:
    const Network& network_;
    std::vector<std::string> variables_;
};

enum class Copying { Lazy, Priority };
enum class Successors { Plain, Broadcast };

inline void wire(System& system, std::initializer_list<pipeline::Connectable*> stages) {
    for (pipeline::Connectable* c : stages) {
        pipeline::send<pipeline::keys::kSystem>(*c, &system);
        c->initialise();
    }
}

struct Chain {
    explicit Chain(Network& n, Copying copying = Copying::Lazy, Successors kind = Successors::Plain,
                   std::vector<std::string> variables = {})
        : network(n), tap(n), out(n, std::move(variables)) {
        if (copying == Copying::Lazy) {
            copies.reset(LazyCopyFilter::create());
        } else {
            copies.reset(PriorityFilter::create());
        }
        if (kind == Successors::Plain) {
            successors.reset(SuccessorFilter::create());
        } else {
            successors.reset(SuccessorFilterBroadcast::create());
        }
        wire(*n.system, {transitions.get(), copies.get(), successors.get(), delay.get()});
        transitions->connect(&tap);
        tap.connect(copies.get());
        copies->connect(successors.get());
        successors->connect(delay.get());
        delay->connect(&out);
    }
    // The successors of the state (the chain takes it).
    std::vector<std::string> run(SymbolicState* state) {
        tap.texts.clear();
        out.texts.clear();
        transitions->put(state);
        return out.texts;
    }
    // The successors of the initial state after its delay.
    std::vector<std::string> runInitial() {
        SymbolicState* s = network.initial();
        Successor start(s, kEmptyTransition);
        SymbolicState* delayed = nullptr;
        class Keep : public pipeline::Sink<Successor> {
        public:
            explicit Keep(SymbolicState*& kept) : kept_(kept) {}
            bool put(Successor* s) override {
                kept_ = s->state;
                return true;
            }

        private:
            SymbolicState*& kept_;
        } keep(delayed);
        delay->connect(&keep);
        delay->put(&start);
        delay->connect(&out);
        if (delayed == nullptr) return {"initial state dropped"};
        return run(delayed);
    }

    Network& network;
    std::unique_ptr<TransitionFilter> transitions{TransitionFilter::create()};
    Tap tap;
    std::unique_ptr<pipeline::AbstractFilter<Successor, Successor>> copies;
    std::unique_ptr<SuccessorFilter> successors;
    std::unique_ptr<DelayFilter> delay{DelayFilter::create()};
    Collector out;
};

// Records the description of every state the list accepts and releases it.
class Visits : public pipeline::Sink<Successor> {
public:
    Visits(const Network& network, std::vector<std::string> variables)
        : network_(network), variables_(std::move(variables)) {}
    bool put(Successor* s) override {
        texts.push_back(network_.describe(*s->state, variables_));
        s->state->release();
        return true;
    }
    std::vector<std::string> texts;

private:
    const Network& network_;
    std::vector<std::string> variables_;
};

// A whole search over the inclusion-checking list (search_testing.h), the
// accepted states described by the network.
struct FullSearch : SearchChain {
    FullSearch(Network& n, std::vector<std::string> variables, StateOrderKind order = StateOrderKind::Queue,
               bool compact = false, Extrapolation extrapolation = Extrapolation::Global)
        : SearchChain(*n.system, CSSPassedWaitingList::create(), order, compact, {}, extrapolation),
          visits(n, std::move(variables)) {
        explore(*n.system, n.initial(), visits);
    }

    Visits visits;
};

}  // namespace compiled_testing
