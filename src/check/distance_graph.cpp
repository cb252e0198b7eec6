// The dependency graph of a distance analysis in the graphviz format: the
// weights, the processes that some edge of which lies at a finite distance
// (with their distance range), the variables and channels through which they
// depend on each other, and the processes that play no part. Processes,
// variables and channels are written in index, id and number order.
#include "check/distance_analysis.h"

#include "runtime/channel_table.h"
#include "runtime/edge.h"
#include "runtime/expression.h"
#include "runtime/process.h"
#include "runtime/variable.h"

#include <algorithm>
#include <climits>
#include <ostream>
#include <string>

namespace {

// max starts below any distance so the first edge sets it. A process without edges keeps min
// infinite and is listed as irrelevant.
struct ProcessEntry {
    const Process* process = nullptr;
    int32_t min = distance::kInfinite;
    int32_t max = INT32_MIN;
    std::set<int32_t> reads;     // ids of shared variables the process reads
    std::set<int32_t> writes;    // ids of shared variables the process writes
    std::set<int32_t> received;  // channels the process receives on (that someone sends on)
    std::set<int32_t> sent;      // channels the process sends on
};

// An empty set counts as entirely within the process.
bool allIn(const std::set<Edge*>& edges, const Process* process) {
    return std::all_of(edges.begin(), edges.end(), [process](const Edge* e) { return e->getProcess() == process; });
}

// Names are joined by commas with a line break after every third name, so five names print as "A,
// B, C," then a line with "D, E.". The written backslash-n is the label line break graphviz reads.
void irrelevantList(std::ostream& out, const std::vector<const Process*>& irrelevant) {
    if (irrelevant.empty()) return;
    out << "\\nIrrelevant processes:\\n";
    for (size_t k = 0; k < irrelevant.size(); ++k) {
        if (k > 0) out << (k % 3 == 0 ? ",\\n" : ", ");
        out << irrelevant[k]->getName();
    }
    out << '.';
}

}  // namespace

void DistanceAnalysis::writeGraph(std::ostream& out) const {
    // A variable is local to p when no edge writes it, or when all its writers, and any readers,
    // are edges of p. Local variables, and clocks left out of writers_ when not analysed, get no
    // node.
    auto local = [this](const Variable* v, const Process* p) {
        const auto w = writers_.find(v);
        if (w == writers_.end()) return true;
        const auto r = readers_.find(v);
        return allIn(w->second, p) && (r == readers_.end() || allIn(r->second, p));
    };
    std::vector<ProcessEntry> relevant;
    std::vector<const Process*> irrelevant;
    std::set<int32_t> variables;
    std::set<int32_t> channels;
    for (int32_t p = 0; p < processCount_; ++p) {
        ProcessEntry entry;
        entry.process = &processAt(p);
        for (const EdgeRef& edge : entry.process->getEdges()) {
            // Reads come from the guard, data guard, sync and update; invariants are not included.
            const Expression* const reading[] = {edge->getGuard(), edge->getDataGuard(), edge->getSync(),
                                                 edge->getUpdate()};
            for (const Expression* x : reading) {
                if (x == nullptr) continue;
                for (int32_t id : x->reads) {
                    if (!local(system_->getVariable(id), entry.process)) entry.reads.insert(id);
                }
            }
            // Only the update's writes are collected here.
            if (const Expression* update = edge->getUpdate()) {
                for (int32_t id : update->writes) {
                    if (!local(system_->getVariable(id), entry.process)) entry.writes.insert(id);
                }
            }
            for (int32_t c : edge->getChannels()) {
                if (c > 0) entry.sent.insert(c);
                // A received channel is kept only when some edge sends on it.
                if (c < 0 && senders_.count(-c) != 0) entry.received.insert(-c);
            }
            // The range covers every edge of the process, so max becomes infinite whenever any one
            // edge is unreachable from the target.
            entry.min = std::min(entry.min, edge->distance);
            entry.max = std::max(entry.max, edge->distance);
        }
        // A process is irrelevant when none of its edges has a finite distance. Its variables and
        // channels then get no node.
        if (entry.min == distance::kInfinite) {
            irrelevant.push_back(entry.process);
            continue;
        }
        variables.insert(entry.reads.begin(), entry.reads.end());
        variables.insert(entry.writes.begin(), entry.writes.end());
        channels.insert(entry.sent.begin(), entry.sent.end());
        channels.insert(entry.received.begin(), entry.received.end());
        relevant.push_back(std::move(entry));
    }

    out << "digraph distances {\n";
    // The weights and clock flag are written into the label of a box node named params, with the
    // list of irrelevant processes appended.
    out << "  params[shape=box,label=\"Edge distance       = " << edgeWeight_
        << "\\nProcess distance   = " << processWeight_ << "\\nProcess L distance = " << locationWeight_
        << "\\nProcess E distance = " << edgeCountWeight_ << "\\nAnalysing clocks   : " << (analyseClocks_ ? 1 : 0);
    irrelevantList(out, irrelevant);
    out << "\"];\n";

    out << "  subgraph cluste_procs {\n    node [shape=ellipse,style=filled];\n";
    for (const ProcessEntry& e : relevant) {
        out << "    proc" << e.process->getNumber() << "[label=\"" << e.process->getName()
            << "(L=" << e.process->getLocations().size() << ",E=" << e.process->getEdges().size() << ")\\n[" << e.min
            << ':';
        // min is finite here because only relevant processes remain; only max can be infinite.
        if (e.max == distance::kInfinite) {
            out << "inf";
        } else {
            out << e.max;
        }
        out << "]\"];\n";
    }
    out << "  }\n";

    out << "  subgraph cluste_vars {\n    node [shape=rectangle,color=blue];\n";
    for (int32_t id : variables) {
        // Ids are printed as uint32, so a negative id still forms a node name of digits only.
        out << "    var" << static_cast<uint32_t>(id) << "[label=\"" << system_->getVariable(id)->getName() << "\"];\n";
    }
    out << "  }\n";

    out << "  subgraph cluste_chans {\n    node [shape=diamond,color=red];\n";
    for (int32_t c : channels) {
        // A channel number outside the channel table gets an empty label.
        const std::string name = c >= 1 && c <= getChannelCount() ? getChannel(c).name : std::string();
        out << "    chan" << static_cast<uint32_t>(c) << "[label=\"" << name << "\"];\n";
    }
    out << "  }\n";

    // Bold blue edges lead from a process to what it writes or sends on; green edges lead from
    // what it reads or receives on into the process. The style statements are repeated for each
    // process.
    for (const ProcessEntry& e : relevant) {
        const int32_t p = e.process->getNumber();
        out << "  edge[style=bold,color=blue,weight=100];\n";
        for (int32_t id : e.writes) out << "    proc" << p << " -> var" << static_cast<uint32_t>(id) << ";\n";
        for (int32_t c : e.sent) out << "    proc" << p << " -> chan" << static_cast<uint32_t>(c) << ";\n";
        out << "  edge [style=solid,color=darkgreen,weight=1];\n";
        for (int32_t id : e.reads) out << "    var" << static_cast<uint32_t>(id) << " -> proc" << p << ";\n";
        for (int32_t c : e.received) out << "    chan" << static_cast<uint32_t>(c) << " -> proc" << p << ";\n";
    }
    out << "}\n";
    out.flush();
}
