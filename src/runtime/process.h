// One process (automaton instance) of the compiled model.
//
// Representation: plain pointers to the process's Locations, one slot per
// location (the Locations belong to the System's location table); counted
// references to its Edges in compilation order; per location, indexed by the
// location's local index, the outgoing and incoming edges in edge order (built
// by finalise); the input, output and CSP channel sets as bit vectors over the
// channel numbers 0..n (n the channel count when first used), absent until a
// channel is added; and the numbers and names the compiler and the spawn
// operation set. The compiler also keeps, for a process, the (parameter, value
// text) pairs of its instantiation and, for instances of dynamic templates,
// the lists of its variables and its compiled member expressions.
#pragma once

#include "runtime/edge.h"
#include "runtime/model_visitor.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Location;
class System;
class Variable;

class Process : public base::Object, public ModelElement {
public:
    Process(int32_t locationCount, std::string name);
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    void accept(ModelVisitor& visitor) override;

    // Pre: 0 <= i < the location count.
    void setLocation(int32_t i, Location* location) { locations_[i] = location; }
    const std::vector<Location*>& getLocations() const { return locations_; }
    Location* getInitialLocation() const { return initialLocation_; }
    void setInitialLocation(Location* location) { initialLocation_ = location; }

    void setEdges(const std::vector<EdgeRef>& edges) { edges_ = edges; }
    const std::vector<EdgeRef>& getEdges() const { return edges_; }
    // Pre: 0 <= local index < the location count; empty before finalise.
    const std::vector<EdgeRef>& getOutgoing(int32_t localIndex) const { return outgoing_[localIndex]; }
    const std::vector<EdgeRef>& getIncoming(int32_t localIndex) const { return incoming_[localIndex]; }

    void addInputChannel(int32_t channel) { setChannel(inputChannels_, channel); }
    void addOutputChannel(int32_t channel) { setChannel(outputChannels_, channel); }
    void addCspChannel(int32_t channel) { setChannel(cspChannels_, channel); }
    // Bit c of channel c; empty when no channel was added.
    const std::vector<uint32_t>& getInputChannels() const { return inputChannels_; }
    const std::vector<uint32_t>& getOutputChannels() const { return outputChannels_; }
    const std::vector<uint32_t>& getCspChannels() const { return cspChannels_; }

    // Builds the per-location edge lists and channel sets; unless skipAnalysis,
    // also the loop entries, the maximal clock constants and the live variables.
    void finalise(System& system, bool clockCopies, bool skipAnalysis);
    // Location::checkHybridClocks for every location, then the clock use of
    // every edge; stops at the first location that throws.
    void checkHybridClocks(System& system);

    int32_t getNumber() const { return number_; }
    void setNumber(int32_t number) { number_ = number; }
    const std::string& getName() const { return name_; }
    const std::string& getTemplateName() const { return templateName_; }
    void setTemplateName(std::string name) { templateName_ = std::move(name); }

    int32_t priority = 0;
    int32_t group = -1;
    int32_t spawnNumber = 0;
    int32_t dynamicTemplateIndex = -1;
    // Position in its dynamic template's instance list.
    int32_t poolPosition = -1;
    // Slot of the process in a state's location array.
    int32_t slot = -1;
    std::vector<std::pair<std::string, std::string>> parameters;
    std::vector<Variable*> clocks;
    std::vector<Variable*> stateVariables;
    std::vector<Variable*> parameterVariables;
    std::vector<Variable*> doubleVariables;
    std::vector<ExpressionRef> memberExpressions;

private:
    static void setChannel(std::vector<uint32_t>& set, int32_t channel);
    void buildEdgeLists();
    void markLoopEntries();
    void computeMaximalConstants(System& system, bool clockCopies);
    void computeLiveVariables(System& system);

    Location* initialLocation_ = nullptr;
    std::vector<Location*> locations_;
    std::vector<std::vector<EdgeRef>> outgoing_;
    std::vector<std::vector<EdgeRef>> incoming_;
    std::vector<EdgeRef> edges_;
    std::vector<uint32_t> inputChannels_;
    std::vector<uint32_t> outputChannels_;
    std::vector<uint32_t> cspChannels_;
    int32_t number_ = -1;
    std::string name_;
    std::string templateName_;
};

using ProcessRef = base::ObjectRef<Process>;
