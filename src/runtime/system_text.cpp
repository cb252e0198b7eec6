// Text forms the System writes: state lines, the variable layout dump and the
// statistics of statistical runs.
#include "runtime/system.h"

#include "runtime/location.h"
#include "runtime/public_state.h"

#include <ostream>

std::ostream& System::printLocations(PublicState& state, std::ostream& out, const uint8_t* mask) {
    out << "( ";
    // Spawned processes occupy the slots after the static ones, and a slot with a null location is
    // skipped.
    const int32_t slots = getProcessCount() + state.getSpawnedCount();
    for (int32_t p = 0; p < slots; ++p) {
        // Unlike checkInvariants, this indexes the mask for spawned slots too, so a given mask
        // must cover every slot.
        if (mask != nullptr && mask[p] == 0) continue;
        Location* location = state.getLocation(p);
        if (location == nullptr) continue;
        out << getProcess(p)->getName() << '.' << location->getName() << ' ';
    }
    return out << ')';
}

std::ostream& System::printVariableValues(PublicState& state, std::ostream& out) {
    // Only variables in the initialisation list are printed, as name=value pairs, each followed by
    // a space.
    for (int32_t id : initialisation_) {
        Variable* v = getVariable(id);
        out << v->getName() << '=' << v->getValue(state) << ' ';
    }
    return out;
}

std::ostream& System::printState(PublicState& state, std::ostream& out, const uint8_t* mask) {
    printLocations(state, out, mask) << ' ';
    return printVariableValues(state, out) << '\n';
}

std::ostream& System::printVariables(std::ostream& out) const {
    for (const VariableRef& v : variables_) v->writeDescriptor(out) << '\n';
    return out << std::flush;
}

void System::resetStatistics() {
    // Resets the entries of both static and dynamic locations, then zeroes the visit count of
    // every edge of every process in processes_.
    const int32_t count = locations_.size() + locations_.getDynamicCount();
    for (int32_t i = 0; i < count; ++i) locations_.at(i).resetStatistics();
    for (const ProcessRef& process : processes_) {
        for (const EdgeRef& edge : process->getEdges()) edge->visits = 0;
    }
}

void System::printStatistics(std::ostream& out) {
    // Only static locations are reported, so the dynamic ones that resetStatistics also clears are
    // left out.
    const int32_t count = locations_.size();
    // Labels a location with the name of the process at its process index.
    auto owner = [this](const Location& l) -> const std::string& { return processes_[l.getProcessIndex()]->getName(); };
    out << "\nEntered locations:\n";
    for (int32_t i = 0; i < count; ++i) {
        const Location& l = locations_.at(i);
        out << owner(l) << '.' << l.getName() << " => " << l.getEntered() << '\n';
    }
    out << "\nTime spent in locations:\n";
    for (int32_t i = 0; i < count; ++i) {
        const Location& l = locations_.at(i);
        out << owner(l) << '.' << l.getName() << " => " << l.getTimeSpent() << '\n';
    }
    out << "\nVisited edges: \n";
    for (const ProcessRef& process : processes_) {
        for (const EdgeRef& edge : process->getEdges()) printEdge(edge.get(), out, 0) << " => " << edge->visits << '\n';
    }
}
