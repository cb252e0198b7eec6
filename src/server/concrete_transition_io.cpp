// Reading the transition of a concrete successor request; see
// concrete_transition_io.h.
#include "server/concrete_transition_io.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/protocol_error.h"
#include "runtime/edge.h"
#include "runtime/intern_table.h"
#include "runtime/process.h"
#include "runtime/system.h"
#include "server/concrete_arguments.h"
#include "server/wire.h"

namespace server {

namespace {

// A group holds the process index and its (key, integers) items in reading order. They are sorted
// later.
struct Group {
    int32_t process;
    std::vector<Edge::Record> items;
};

Edge::Record readItem(ArgumentTokens& tokens) {
    Edge::Record item;
    item.first = tokens.integer();
    const int32_t k = tokens.integer();
    // A negative count is rejected, while 0 gives an empty list of integers.
    if (k < 0) throw ProtocolError("Invalid edge!!!");
    for (int32_t v = 0; v < k; ++v) item.second.push_back(tokens.integer());
    return item;
}

std::vector<Group> readGroups(ArgumentTokens& tokens, const System& system) {
    const int32_t n = tokens.integer();
    // At least one entry is required.
    if (n <= 0) throw ProtocolError("Invalid edge!!!");
    std::vector<Group> groups;
    for (int32_t entry = 0; entry < n; ++entry) {
        const int32_t p = tokens.integer();
        // The upper limit is checked first, so each kind of bad index gets its own message.
        if (p >= system.getProcessCount()) throw ProtocolError("Invalid process number");
        if (p < 0) throw ProtocolError(kStateInconsistent);
        // A linear search keeps groups in first-appearance order, and repeated entries for a
        // process join its group.
        auto group = std::find_if(groups.begin(), groups.end(), [p](const Group& g) { return g.process == p; });
        if (group == groups.end()) group = groups.insert(groups.end(), Group{p, {}});
        group->items.push_back(readItem(tokens));
    }
    // Sorting makes the order within a process irrelevant. Duplicates are kept, so an item given
    // twice must also appear twice in the edge's records.
    for (Group& group : groups) std::sort(group.items.begin(), group.items.end());
    return groups;
}

bool identifies(const Edge& edge, const std::vector<Edge::Record>& items) {
    // The records are copied and sorted so that the comparison ignores their order.
    std::vector<Edge::Record> records(edge.getRecords().begin(), edge.getRecords().end());
    std::sort(records.begin(), records.end());
    return records == items;
}

Edge* findEdge(const Process& process, const std::vector<Edge::Record>& items) {
    // The first edge in the process's order whose records match wins.
    for (const EdgeRef& edge : process.getEdges()) {
        if (identifies(*edge, items)) return edge.get();
    }
    throw ProtocolError("Invalid edge!!!");
}

}  // namespace

Transition readConcreteTransition(ArgumentTokens& tokens, System& system) {
    const std::vector<Group> groups = readGroups(tokens, system);
    std::vector<Edge*> edges;
    // One slot per group plus the null terminator.
    edges.reserve(groups.size() + 1);
    for (const Group& group : groups) edges.push_back(findEdge(*system.getProcess(group.process), group.items));
    edges.push_back(nullptr);
    return intern(edges.data());
}

}  // namespace server
