// The approximating representations with diagnostic traces, end to end.
//
// A table of small models (Fischer's protocol with 2 to 6 processes and a
// broken variant, a train-gate controller, urgent, committed and broadcast
// models, clock mixes) and of reachability and safety queries is checked by
// the engine binary under representation 0 without a trace (the exact
// answers), then under representations 2 (bit-state hashing) and 3 (convex
// hull) with trace modes 1, 2 and 3. Every session must end normally and
// answer every query; a definite verdict (T or F) must be the exact one; and
// every E<> that holds and every A[] that fails must come with a trace that
// the reference below replays on the model.
//
// Independent reference: every model is written here as a table (locations
// with invariants and kinds, edges with clock and integer guards,
// synchronisations, resets and integer assignments), from which both the
// document and the reference semantics come. The reference replays the edges
// of a reply's trace symbolically with its own difference bound matrices:
// from the initial state, each step intersects the guards, applies resets
// and assignments, the target invariants, lets time pass unless a location is
// urgent or committed, and keeps every result that is not empty (two edges
// with the same source and target are both tried); the trace is accepted when
// some last state satisfies the goal. It checks that a transition from a
// committed state moves a committed process; it does not check that a
// broadcast reaches every enabled receiver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"

namespace approximate_trace_suite {

// --- the models as tables ----------------------------------------------------------------

struct ClockCond {
    int clock;  // 1-based index into Model::clocks
    std::string op;
    int value;
};
struct IntCond {
    int var;
    std::string op;
    int value;
};
struct Assign {
    int var;
    int value;
    bool add = false;  // var = var + value, else var = value
};
struct Location {
    std::string name;
    std::vector<ClockCond> invariant;
    char kind = 'n';  // 'n' normal, 'u' urgent, 'c' committed
};
struct Edge {
    std::string source, target;
    std::vector<ClockCond> clockGuard;
    std::vector<IntCond> intGuard;
    std::string sync;  // "chan!" or "chan?" or empty
    std::vector<int> resets;
    std::vector<Assign> assigns;
};
struct Process {
    std::string name;
    std::vector<Location> locations;  // the first is initial
    std::vector<Edge> edges;
};
struct Goal {
    std::vector<std::pair<int, std::string>> at;  // (process, location)
    std::vector<IntCond> ints;
    std::vector<ClockCond> clocks;
};
struct Model {
    std::string name;
    std::vector<std::string> clocks;
    std::vector<std::pair<std::string, int>> vars;  // name, initial value
    std::vector<std::string> channels, broadcastChannels;
    std::vector<Process> processes;
    std::vector<Goal> goals;
};

std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '&') {
            out += "&amp;";
        } else {
            out += c;
        }
    }
    return out;
}

std::string clockText(const Model& m, const ClockCond& c) {
    return m.clocks[c.clock - 1] + " " + c.op + " " + std::to_string(c.value);
}
std::string intText(const Model& m, const IntCond& c) {
    return m.vars[c.var].first + " " + c.op + " " + std::to_string(c.value);
}

std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : separator) + p;
    return out;
}

std::string label(const char* kind, const std::string& text) {
    return text.empty() ? "" : std::string("<label kind=\"") + kind + "\">" + escaped(text) + "</label>";
}

std::string document(const Model& m) {
    std::ostringstream d;
    d << "<nta><declaration>";
    if (!m.clocks.empty()) d << "clock " << joined(m.clocks, ", ") << ";\n";
    for (const auto& [name, value] : m.vars) d << "int " << name << " = " << value << ";\n";
    if (!m.channels.empty()) d << "chan " << joined(m.channels, ", ") << ";\n";
    if (!m.broadcastChannels.empty()) d << "broadcast chan " << joined(m.broadcastChannels, ", ") << ";\n";
    d << "</declaration>";
    std::vector<std::string> names;
    for (const Process& p : m.processes) {
        names.push_back(p.name);
        d << "<template><name>" << p.name << "</name>";
        for (const Location& l : p.locations) {
            std::vector<std::string> inv;
            for (const ClockCond& c : l.invariant) inv.push_back(clockText(m, c));
            d << "<location id=\"" << p.name << "_" << l.name << "\"><name>" << l.name << "</name>"
              << label("invariant", joined(inv, " && ")) << (l.kind == 'u' ? "<urgent/>" : "")
              << (l.kind == 'c' ? "<committed/>" : "") << "</location>";
        }
        d << "<init ref=\"" << p.name << "_" << p.locations.front().name << "\"/>";
        for (const Edge& e : p.edges) {
            std::vector<std::string> guard, update;
            for (const ClockCond& c : e.clockGuard) guard.push_back(clockText(m, c));
            for (const IntCond& c : e.intGuard) guard.push_back(intText(m, c));
            for (int r : e.resets) update.push_back(m.clocks[r - 1] + " = 0");
            for (const Assign& a : e.assigns) {
                const std::string& v = m.vars[a.var].first;
                update.push_back(v + " = " + (a.add ? v + " + " : "") + std::to_string(a.value));
            }
            d << "<transition><source ref=\"" << p.name << "_" << e.source << "\"/><target ref=\"" << p.name << "_"
              << e.target << "\"/>" << label("guard", joined(guard, " && ")) << label("synchronisation", e.sync)
              << label("assignment", joined(update, ", ")) << "</transition>";
        }
        d << "</template>";
    }
    d << "<system>system " << joined(names, ", ") << ";</system></nta>";
    return d.str();
}

std::string goalText(const Model& m, const Goal& g) {
    std::vector<std::string> parts;
    for (const auto& [p, l] : g.at) parts.push_back(m.processes[p].name + "." + l);
    for (const IntCond& c : g.ints) parts.push_back(intText(m, c));
    for (const ClockCond& c : g.clocks) parts.push_back(clockText(m, c));
    return joined(parts, " && ");
}

// --- the reference: zones as difference bound matrices ------------------------------------

// A bound is 2 * value + 1 for <= and 2 * value for <; kInf means none.
constexpr int32_t kInf = INT32_MAX;
int32_t le(int v) { return 2 * v + 1; }
int32_t lt(int v) { return 2 * v; }
int32_t plus(int32_t a, int32_t b) {
    if (a == kInf || b == kInf) return kInf;
    return ((a >> 1) + (b >> 1)) * 2 + (a & b & 1);
}

class Zone {
public:
    explicit Zone(int clocks) : n_(clocks + 1), d_(size_t(n_ * n_), le(0)) {}
    int32_t& at(int i, int j) { return d_[size_t(i * n_ + j)]; }
    void constrain(int i, int j, int32_t bound) {
        if (bound < at(i, j)) at(i, j) = bound;
    }
    void apply(const ClockCond& c) {
        const std::string& op = c.op;
        if (op == "<" || op == "<=" || op == "==") constrain(c.clock, 0, op == "<" ? lt(c.value) : le(c.value));
        if (op == ">" || op == ">=" || op == "==") constrain(0, c.clock, op == ">" ? lt(-c.value) : le(-c.value));
        close();
    }
    void close() {
        for (int k = 0; k < n_; ++k)
            for (int i = 0; i < n_; ++i)
                for (int j = 0; j < n_; ++j) at(i, j) = std::min(at(i, j), plus(at(i, k), at(k, j)));
    }
    bool empty() {
        for (int i = 0; i < n_; ++i)
            if (at(i, i) < le(0)) return true;
        return false;
    }
    void up() {
        for (int i = 1; i < n_; ++i) at(i, 0) = kInf;
    }
    void reset(int x) {
        for (int j = 0; j < n_; ++j) {
            at(x, j) = at(0, j);
            at(j, x) = at(j, 0);
        }
        at(x, x) = le(0);
    }

private:
    int n_;
    std::vector<int32_t> d_;
};

bool holds(const IntCond& c, const std::vector<int>& vars) {
    const int v = vars[size_t(c.var)];
    if (c.op == "==") return v == c.value;
    if (c.op == "!=") return v != c.value;
    if (c.op == "<") return v < c.value;
    if (c.op == "<=") return v <= c.value;
    if (c.op == ">") return v > c.value;
    return v >= c.value;
}

struct RefState {
    std::vector<int> locations;
    std::vector<int> vars;
    Zone zone;
};

class Reference {
public:
    explicit Reference(const Model& m) : m_(m) {}

    // Lets time pass when allowed, under the invariants; false when empty.
    bool settle(RefState& s) const {
        bool urgent = false;
        for (size_t p = 0; p < s.locations.size(); ++p) {
            const Location& l = location(p, s.locations[p]);
            urgent = urgent || l.kind != 'n';
            for (const ClockCond& c : l.invariant) s.zone.apply(c);
        }
        if (s.zone.empty()) return false;
        if (!urgent) s.zone.up();
        for (size_t p = 0; p < s.locations.size(); ++p) {
            for (const ClockCond& c : location(p, s.locations[p]).invariant) s.zone.apply(c);
        }
        return !s.zone.empty();
    }

    RefState initial() const {
        RefState s{std::vector<int>(m_.processes.size(), 0), {}, Zone(int(m_.clocks.size()))};
        for (const auto& var : m_.vars) s.vars.push_back(var.second);
        return s;
    }

    // Every state the printed edges (process, source, target) reach from s.
    std::vector<RefState> step(const RefState& s, const std::vector<std::vector<std::string>>& printed) const {
        std::vector<std::vector<std::pair<size_t, const Edge*>>> choices;
        for (const auto& edge : printed) {
            const size_t p = processIndex(edge[0]);
            std::vector<std::pair<size_t, const Edge*>> options;
            if (p == m_.processes.size()) return {};
            for (const Edge& e : m_.processes[p].edges) {
                if (e.source == edge[1] && e.target == edge[2]) options.emplace_back(p, &e);
            }
            choices.push_back(options);
        }
        std::vector<RefState> out;
        std::vector<std::pair<size_t, const Edge*>> pick;
        combine(s, choices, pick, out);
        return out;
    }

    bool satisfies(RefState s, const Goal& g) const {
        for (const auto& [p, l] : g.at) {
            if (location(size_t(p), s.locations[size_t(p)]).name != l) return false;
        }
        for (const IntCond& c : g.ints) {
            if (!holds(c, s.vars)) return false;
        }
        for (const ClockCond& c : g.clocks) s.zone.apply(c);
        return !s.zone.empty();
    }

private:
    const Location& location(size_t p, int index) const { return m_.processes[p].locations[size_t(index)]; }
    int locationIndex(size_t p, const std::string& name) const {
        const auto& ls = m_.processes[p].locations;
        return int(std::find_if(ls.begin(), ls.end(), [&](const Location& l) { return l.name == name; }) - ls.begin());
    }
    size_t processIndex(const std::string& name) const {
        size_t p = 0;
        while (p < m_.processes.size() && m_.processes[p].name != name) ++p;
        return p;
    }

    void combine(const RefState& s, const std::vector<std::vector<std::pair<size_t, const Edge*>>>& choices,
                 std::vector<std::pair<size_t, const Edge*>>& pick, std::vector<RefState>& out) const {
        if (pick.size() < choices.size()) {
            for (const auto& option : choices[pick.size()]) {
                pick.push_back(option);
                combine(s, choices, pick, out);
                pick.pop_back();
            }
            return;
        }
        bool committedNow = false, committedMoves = false;
        for (size_t p = 0; p < s.locations.size(); ++p)
            committedNow = committedNow || location(p, s.locations[p]).kind == 'c';
        RefState next = s;
        for (const auto& [p, e] : pick) {
            if (locationIndex(p, e->source) != s.locations[p]) return;
            committedMoves = committedMoves || location(p, s.locations[p]).kind == 'c';
            for (const IntCond& c : e->intGuard) {
                if (!holds(c, s.vars)) return;
            }
            for (const ClockCond& c : e->clockGuard) next.zone.apply(c);
        }
        if (committedNow && !committedMoves) return;
        if (next.zone.empty()) return;
        for (const auto& [p, e] : pick) {
            for (int r : e->resets) next.zone.reset(r);
            for (const Assign& a : e->assigns) {
                int& v = next.vars[size_t(a.var)];
                v = a.add ? v + a.value : a.value;
            }
            next.locations[p] = locationIndex(p, e->target);
        }
        next.zone.close();
        if (settle(next)) out.push_back(next);
    }

    const Model& m_;
};

// --- replies ---------------------------------------------------------------------------------

struct Reply {
    char letter = '?';
    bool traceGiven = false;                                   // a trace header other than "-1 0"
    bool traceError = false;                                   // an error reply after the verdict
    std::vector<std::vector<std::vector<std::string>>> steps;  // per step: (process, source, target) per edge
};

// One reply of a modelCheck, up to the reply of the version command after it.
Reply parseReply(const std::string& chunk) {
    Reply r;
    std::istringstream in(chunk);
    std::string line;
    std::getline(in, line);  // "ok"
    if (line != "ok" || !std::getline(in, line) || line.size() != 1) return r;
    r.letter = line[0];
    while (std::getline(in, line) && line != ".") {
    }
    if (!std::getline(in, line)) return r;
    r.traceGiven = line.rfind("-1 0", 0) != 0;
    static const std::regex edge(R"(^(?:(\d+) )?([A-Za-z_]\w*)\.(\w+)->[A-Za-z_]\w*\.(\w+) \{)");
    int pending = 0;
    while (std::getline(in, line)) {
        if (line == "error") r.traceError = true;
        std::smatch match;
        if (!std::regex_search(line, match, edge)) continue;
        if (match[1].matched) {
            r.steps.emplace_back();
            pending = std::stoi(match[1]);
        }
        if (pending-- > 0 && !r.steps.empty()) r.steps.back().push_back({match[2], match[3], match[4]});
    }
    return r;
}

// The trace replays on the reference and some last state satisfies goal.
bool replays(const Model& m, const Goal& goal, const Reply& reply) {
    const Reference reference(m);
    std::vector<RefState> states;
    RefState start = reference.initial();
    if (reference.settle(start)) states.push_back(start);
    for (const auto& step : reply.steps) {
        std::vector<RefState> next;
        for (const RefState& s : states) {
            for (RefState& t : reference.step(s, step)) next.push_back(std::move(t));
        }
        states = std::move(next);
    }
    return std::any_of(states.begin(), states.end(), [&](const RefState& s) { return reference.satisfies(s, goal); });
}

struct Query {
    size_t goal;
    bool safety;  // A[] not goal, else E<> goal
};

std::vector<Query> queriesOf(const Model& m) {
    std::vector<Query> q;
    for (size_t g = 0; g < m.goals.size(); ++g) {
        q.push_back({g, false});
        q.push_back({g, true});
    }
    return q;
}

// One engine for the model under the options; the replies in query order
// (fewer when the engine ended early).
std::vector<Reply> check(const Model& m, int representation, int trace, int& status) {
    std::ostringstream session;
    // A table of 2^20 bits for bit-state hashing: these models have a few
    // thousand states, and the default table costs time to clear per query.
    session << "setOptions\nrepresentation " << representation << "\ntrace " << trace << "\nhashsize 20\n.\n";
    session << "newXMLSystem3\n" << document(m) << "\n.\n";
    for (const Query& q : queriesOf(m)) {
        const std::string goal = goalText(m, m.goals[q.goal]);
        session << "modelCheck\n" << (q.safety ? "A[] not (" + goal + ")" : "E<> " + goal) << "\n.\nversion\n";
    }
    const engine_process::Run run = engine_process::runEngine(session.str());
    status = run.status;
    // Every reply of a modelCheck ends where the version reply begins; the
    // first one follows the name tables of the load reply.
    std::vector<Reply> replies;
    const std::string marker = "ok\n(Academic)";
    size_t position = run.out.find("ok\n.\n1\n");
    if (position == std::string::npos) return replies;
    position = run.out.find("\n.\n.\n", position);
    for (;;) {
        const size_t replyStart = run.out.find("ok\n", position);
        const size_t end = run.out.find(marker, replyStart == std::string::npos ? position : replyStart);
        if (replyStart == std::string::npos || end == std::string::npos) break;
        replies.push_back(parseReply(run.out.substr(replyStart, end - replyStart)));
        position = end + marker.size();
    }
    return replies;
}

// --- the models ------------------------------------------------------------------------------

// Fischer's protocol with n processes and the constant k: clock x<i> and
// process P<i> each; broken drops the invariant of req, which breaks mutual
// exclusion.
Model fischer(int n, bool broken = false) {
    Model m;
    m.name = (broken ? "broken fischer " : "fischer ") + std::to_string(n);
    m.vars = {{"id", 0}};
    const int k = 2;
    for (int i = 1; i <= n; ++i) {
        m.clocks.push_back("x" + std::to_string(i));
        Process p;
        p.name = "P" + std::to_string(i);
        p.locations = {{"A", {}},
                       {"req", broken ? std::vector<ClockCond>{} : std::vector<ClockCond>{{i, "<=", k}}},
                       {"wait", {}},
                       {"cs", {}}};
        p.edges = {{"A", "req", {}, {{0, "==", 0}}, "", {i}, {}},
                   {"req", "wait", {{i, "<=", k}}, {}, "", {i}, {{0, i}}},
                   {"wait", "req", {}, {{0, "==", 0}}, "", {i}, {}},
                   {"wait", "cs", {{i, ">", k}}, {{0, "==", i}}, "", {}, {}},
                   {"cs", "A", {}, {}, "", {}, {{0, 0}}}};
        m.processes.push_back(p);
    }
    m.goals = {{{{0, "cs"}, {1, "cs"}}, {}, {}},
               {{{0, "wait"}, {1, "wait"}}, {{0, "==", 0}}, {}},
               {{{0, "cs"}}, {}, {}},
               {{{0, "wait"}}, {}, {{1, ">", 3}}},
               {{{0, "req"}, {1, "cs"}}, {}, {{1, ">", 1}}}};
    return m;
}

// Trains that approach a gate, which stops every train that comes while the
// bridge is taken and lets one go when it is free again.
Model trainGate(int trains) {
    Model m;
    m.name = "train-gate " + std::to_string(trains);
    m.vars = {{"stopped", 0}};
    m.channels = {"appr", "stop", "go", "leave"};
    for (int i = 1; i <= trains; ++i) {
        m.clocks.push_back("x" + std::to_string(i));
        Process t;
        t.name = "T" + std::to_string(i);
        t.locations = {{"Safe", {}},
                       {"Appr", {{i, "<=", 20}}},
                       {"Stop", {}},
                       {"Start", {{i, "<=", 15}}},
                       {"Cross", {{i, "<=", 5}}}};
        t.edges = {{"Safe", "Appr", {}, {}, "appr!", {i}, {}},
                   {"Appr", "Cross", {{i, ">=", 10}}, {}, "", {i}, {}},
                   {"Appr", "Stop", {{i, "<=", 10}}, {}, "stop?", {}, {}},
                   {"Stop", "Start", {}, {}, "go?", {i}, {}},
                   {"Start", "Cross", {{i, ">=", 7}}, {}, "", {i}, {}},
                   {"Cross", "Safe", {{i, ">=", 3}}, {}, "leave!", {}, {}}};
        m.processes.push_back(t);
    }
    Process g;
    g.name = "Gate";
    g.locations = {{"Free", {}}, {"Occ", {}}, {"Send", {}, 'c'}, {"Left", {}, 'c'}};
    g.edges = {{"Free", "Occ", {}, {}, "appr?", {}, {}},
               {"Occ", "Send", {}, {}, "appr?", {}, {}},
               {"Send", "Occ", {}, {}, "stop!", {}, {{0, 1, true}}},
               {"Occ", "Left", {}, {}, "leave?", {}, {}},
               {"Left", "Occ", {}, {{0, ">", 0}}, "go!", {}, {{0, -1, true}}},
               {"Left", "Free", {}, {{0, "==", 0}}, "", {}, {}}};
    m.processes.push_back(g);
    m.goals = {{{{0, "Cross"}, {1, "Cross"}}, {}, {}},
               {{{0, "Stop"}}, {}, {}},
               {{{0, "Cross"}, {1, "Stop"}}, {}, {{2, ">", 12}}},
               {{{0, "Cross"}}, {}, {{1, "<", 3}}}};
    return m;
}

// Urgent and committed locations between clock constraints.
Model urgentCommitted() {
    Model m;
    m.name = "urgent-committed";
    m.clocks = {"x", "y"};
    m.vars = {{"n", 0}};
    Process p{"P",
              {{"A", {{1, "<=", 4}}}, {"U", {}, 'u'}, {"C", {}, 'c'}, {"B", {{2, "<=", 6}}}, {"D", {}}},
              {{"A", "U", {{1, ">=", 2}}, {}, "", {2}, {{0, 1}}},
               {"U", "C", {}, {}, "", {}, {{0, 2}}},
               {"C", "B", {}, {}, "", {1}, {}},
               {"B", "D", {{1, ">", 3}, {2, "<", 5}}, {}, "", {}, {{0, 3}}},
               {"B", "A", {{2, ">=", 6}}, {}, "", {1, 2}, {}}}};
    Process q{"Q", {{"W", {}}, {"V", {}}}, {{"W", "V", {{2, ">", 1}}, {{0, ">=", 1}}, "", {}, {}}}};
    m.processes = {p, q};
    m.goals = {{{{0, "D"}}, {}, {}},
               {{{0, "U"}, {1, "V"}}, {}, {}},
               {{{0, "B"}}, {{0, "==", 2}}, {{2, ">", 5}}},
               {{{0, "C"}}, {}, {{1, ">", 0}}},
               {{{0, "D"}, {1, "V"}}, {}, {{1, "<", 2}}}};
    return m;
}

// A broadcast whose receivers have clock guards.
Model broadcast() {
    Model m;
    m.name = "broadcast";
    m.clocks = {"x", "y", "z"};
    m.broadcastChannels = {"b"};
    Process s{"S", {{"I", {{1, "<=", 5}}}, {"J", {}}}, {{"I", "J", {{1, ">=", 1}}, {}, "b!", {1}, {}}}};
    Process r1{"R1", {{"I", {}}, {"H", {}}}, {{"I", "H", {{2, ">", 3}}, {}, "b?", {2}, {}}}};
    Process r2{"R2", {{"I", {}}, {"H", {}}}, {{"I", "H", {{3, "<", 2}}, {}, "b?", {}, {}}}};
    m.processes = {s, r1, r2};
    m.goals = {{{{1, "H"}, {2, "H"}}, {}, {}},
               {{{0, "J"}, {1, "I"}, {2, "H"}}, {}, {}},
               {{{1, "H"}}, {}, {{3, ">", 4}}},
               {{{0, "J"}, {1, "H"}}, {}, {{1, ">", 1}}}};
    return m;
}

// The clock mix: two edges A -> B whose zones have no convex union, places
// behind B whose guards fall between them, and a counter Q.n beside.
Model clockMix() {
    Model m;
    m.name = "clock mix";
    m.clocks = {"x", "y", "z", "w"};
    m.vars = {{"n", 0}};
    Process p{"P",
              {{"A", {{1, "<=", 3}}}, {"B", {}}, {"L1", {{3, "<=", 4}}}, {"L4", {}}, {"L5", {}}},
              {{"A", "B", {{1, "<=", 1}}, {}, "", {2}, {}},
               {"A", "B", {{1, ">=", 2}}, {}, "", {2}, {}},
               {"B", "L1", {{2, "<=", 1}}, {}, "", {3}, {}},
               {"L1", "L4", {{1, ">", 1}, {1, "<", 2}, {3, "<=", 1}}, {}, "", {}, {}},
               {"L1", "L5", {{1, ">=", 5}, {3, "<", 1}}, {}, "", {}, {}}}};
    Process q{"Q", {{"W0", {}}, {"W1", {{4, "<=", 2}}}}, {{"W0", "W1", {}, {{0, "<", 5}}, "", {4}, {}}}};
    q.edges.push_back({"W1", "W0", {{4, ">=", 1}}, {}, "", {}, {{0, 1, true}}});
    m.processes = {p, q};
    m.goals = {{{{0, "B"}}, {}, {{2, "==", 0}, {1, ">", 1}, {1, "<", 2}}},
               {{{0, "L4"}}, {}, {}},
               {{{0, "L5"}}, {}, {}},
               {{{1, "W0"}, {0, "L1"}}, {{0, "==", 5}}, {}},
               {{{0, "B"}}, {}, {{2, ">", 5}}}};
    return m;
}

std::vector<Model> suite() {
    std::vector<Model> models;
    for (int n = 2; n <= 6; ++n) models.push_back(fischer(n));
    models.push_back(fischer(3, true));
    models.push_back(trainGate(2));
    models.push_back(trainGate(3));
    models.push_back(urgentCommitted());
    models.push_back(broadcast());
    models.push_back(clockMix());
    return models;
}

std::string queryName(const Model& m, const Query& q) {
    const std::string goal = goalText(m, m.goals[q.goal]);
    return m.name + ": " + (q.safety ? "A[] not (" + goal + ")" : "E<> " + goal);
}

TEST(ApproximateTraceSuite, DefiniteVerdictsAreExactAndTheirTracesReplay) {
    int exactVerdicts = 0, definite = 0, traced = 0;
    for (const Model& m : suite()) {
        int status = 0;
        const std::vector<Reply> exact = check(m, 0, 0, status);
        const std::vector<Query> queries = queriesOf(m);
        ASSERT_EQ(status, 0) << m.name;
        ASSERT_EQ(exact.size(), queries.size()) << m.name;
        for (const Reply& r : exact) ASSERT_TRUE(r.letter == 'T' || r.letter == 'F') << m.name;
        exactVerdicts += int(exact.size());
        for (int representation : {2, 3}) {
            for (int trace : {1, 2, 3}) {
                const std::string options = " (representation " + std::to_string(representation) + ", trace " +
                                            std::to_string(trace) + ")";
                const std::vector<Reply> replies = check(m, representation, trace, status);
                EXPECT_EQ(status, 0) << m.name << options;
                ASSERT_EQ(replies.size(), queries.size()) << m.name << options;
                for (size_t i = 0; i < queries.size(); ++i) {
                    const Reply& r = replies[i];
                    const std::string name = queryName(m, queries[i]) + options;
                    EXPECT_FALSE(r.traceError) << name;
                    if (r.letter == 'M' || r.letter == 'N') continue;
                    ++definite;
                    EXPECT_EQ(r.letter, exact[i].letter) << name;
                    const bool witnessed = queries[i].safety ? r.letter == 'F' : r.letter == 'T';
                    if (!witnessed) continue;
                    ++traced;
                    EXPECT_TRUE(r.traceGiven) << name;
                    EXPECT_TRUE(replays(m, m.goals[queries[i].goal], r)) << name;
                }
            }
        }
    }
    // The table decides something under the approximations, with traces.
    EXPECT_GT(definite, exactVerdicts * 3);
    EXPECT_GT(traced, exactVerdicts);
}

// The reference itself accepts runs of the model and refuses what it does not allow.
TEST(ApproximateTraceSuite, ReferenceRefusesWhatTheModelDoesNotAllow) {
    const Model m = clockMix();
    Reply low;
    low.steps = {{{"P", "A", "B"}}};
    EXPECT_TRUE(replays(m, Goal{{{0, "B"}}, {}, {{2, ">", 5}}}, low));
    // x in (1, 2) with y == 0 lies between the guards of the two edges.
    EXPECT_FALSE(replays(m, m.goals[0], low));
    Reply wrongSource;
    wrongSource.steps = {{{"P", "B", "L1"}}};
    EXPECT_FALSE(replays(m, Goal{{{0, "L1"}}, {}, {}}, wrongSource));
    Reply toL4;  // only the edge x <= 1 leaves x in (1, 2) within z <= 1 of L1
    toL4.steps = {{{"P", "A", "B"}}, {{"P", "B", "L1"}}, {{"P", "L1", "L4"}}};
    EXPECT_TRUE(replays(m, m.goals[1], toL4));
    Reply toL5;  // x >= 5 within z < 1 of L1 needs y <= 1 at B: from x <= 3 never
    toL5.steps = {{{"P", "A", "B"}}, {{"P", "B", "L1"}}, {{"P", "L1", "L5"}}};
    EXPECT_FALSE(replays(m, m.goals[2], toL5));
    const Model f = fischer(2);
    Reply late;  // P2 cannot leave A once P1 has set id
    late.steps = {{{"P1", "A", "req"}}, {{"P1", "req", "wait"}}, {{"P2", "A", "req"}}};
    EXPECT_FALSE(replays(f, Goal{{{1, "req"}}, {}, {}}, late));
}

}  // namespace approximate_trace_suite
