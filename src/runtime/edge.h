// One compiled edge of a process.
//
// Representation: the four label texts as the model wrote them; plain pointers
// to the source and target Locations (they belong to the System's location
// table) and to the owning Process (set by Process::finalise); counted
// references to the compiled synchronisation, full guard (clock constraints
// included), data guard (without them), update and weight expressions, which
// are shared with the bytecode program; the ordered set of signed channel
// numbers the synchronisation can name (-c receives on c, +c sends on c);
// the clock-use bits (one bit per ordinary clock index, bit c set when the edge
// reads or resets clock c); the compiler's identification records (newest
// first); and the counters of statistical runs and of the distance analysis.
// branchGroup is 0 for an ordinary edge and the same non-zero number for the
// edges that leave one branch point.
#pragma once

#include "runtime/expression.h"
#include "runtime/model_visitor.h"

#include <cstdint>
#include <forward_list>
#include <iosfwd>
#include <set>
#include <string>
#include <utility>
#include <vector>

class Location;
class Process;
class PublicState;
class System;

class Edge : public base::Object, public ModelElement {
public:
    // One identification record: a number and its values.
    using Record = std::pair<int32_t, std::vector<int32_t>>;

    Edge() = default;
    Edge(const Edge&) = delete;
    Edge& operator=(const Edge&) = delete;

    void accept(ModelVisitor& visitor) override { visitor.visitEdge(this); }
    // Always throws Bug: edges are written with printEdge.
    virtual void print(std::ostream& out) const;

    void setGuard(const ExpressionRef& dataGuard, const ExpressionRef& guard, std::string text);
    void setSync(const ExpressionRef& sync, const std::set<int32_t>& channels, std::string text);
    void setUpdate(const ExpressionRef& update, std::string text);
    void setWeight(const ExpressionRef& weight, std::string text);

    // The full guard holds on the state (its clock constraints reach the
    // state's constrain). True when there is no guard.
    bool isEnabled(PublicState& state) const;
    // The data guard holds on the state. True when there is none.
    bool isDataEnabled(PublicState& state) const;
    // The synchronisation on the state: a channel number, positive for a
    // send and negative for a receive; 0 for an internal edge.
    int32_t syncValue(PublicState& state) const;
    // Union of the read sets of both guards, the synchronisation and the update.
    VariableSet getReads() const;
    VariableSet getWrites() const;
    // Recomputes the clock-use bits from the clocks read and written.
    void computeClockUse(System& system);
    const std::vector<uint32_t>& getClockUse() const { return clockUse_; }
    bool usesClock(int32_t clock) const;

    // The records as the command server sends them; nothing when none.
    void writeRecords(std::ostream& out) const;
    // Puts a record in front of the list.
    void addRecord(int32_t number, std::vector<int32_t> values);
    const std::forward_list<Record>& getRecords() const { return records_; }

    Location* getSource() const { return source_; }
    Location* getTarget() const { return target_; }
    void setSource(Location* location) { source_ = location; }
    void setTarget(Location* location) { target_ = location; }
    Process* getProcess() const { return process_; }
    void setProcess(Process* process) { process_ = process; }
    Expression* getGuard() const { return guard_.get(); }
    Expression* getDataGuard() const { return dataGuard_.get(); }
    Expression* getSync() const { return sync_.get(); }
    Expression* getUpdate() const { return update_.get(); }
    Expression* getWeight() const { return weight_.get(); }
    const std::set<int32_t>& getChannels() const { return channels_; }
    const std::string& getGuardText() const { return guardText_; }
    const std::string& getSyncText() const { return syncText_; }
    const std::string& getUpdateText() const { return updateText_; }
    const std::string& getWeightText() const { return weightText_; }

    bool controllable = false;
    int32_t branchGroup = 0;
    // Set by the compiler when the full guard cannot be solved for a delay
    // window; the concrete delay sampler then accepts the edge only under an
    // urgent channel.
    bool generalHybridGuard = false;
    int32_t visits = 0;
    int32_t distance = -1;

private:
    std::string guardText_;
    std::string syncText_;
    std::string updateText_;
    std::string weightText_;
    Location* source_ = nullptr;
    Location* target_ = nullptr;
    Process* process_ = nullptr;
    std::forward_list<Record> records_;
    ExpressionRef sync_;
    ExpressionRef guard_;
    ExpressionRef dataGuard_;
    ExpressionRef update_;
    ExpressionRef weight_;
    std::set<int32_t> channels_;
    std::vector<uint32_t> clockUse_;
};

using EdgeRef = base::ObjectRef<Edge>;

// "P.src->P.dst { guard, sync, update }" after indent tabs (and indent more
// before the guard text); no newline.
std::ostream& printEdge(const Edge* edge, std::ostream& out, int indent = 0);
// printEdge of every edge of a null-terminated array, each followed by "\n".
std::ostream& printEdgeList(std::ostream& out, Edge* const* edges);
// Every edge of the null-terminated array is controllable (true when empty).
bool allControllable(Edge* const* edges);
