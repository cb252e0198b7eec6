// One location of one process of the compiled model.
//
// States point to their current Locations, so a Location never moves once the
// LocationTable holds it. The compiler creates it and sets its labels;
// Process::finalise fills the channel sets, the urgent edge lists, the
// loop-entry flag, the live variables and the extrapolation bounds.
//
// Representation (besides the flags and texts):
//   channels, urgentChannels   non-broadcast channels of the outgoing edges,
//                              and the urgent ones among them
//   urgentEdges                outgoing edges on an urgent non-broadcast channel
//   urgentBroadcastEdges       outgoing edges that send on an urgent broadcast
//                              channel; edges belong to their process, which the
//                              System keeps as long as its locations
//   clockRates                 (clock, rate, non-constant rate flag) entries of
//                              the invariant, in the order added
//   extrapolation              the location's own clock bounds
//   activeClocks               bit set (32-bit words) of the clocks with a bound
//                              here, or none before checkHybridClocks
//   liveVariables              static variables read from here on
//   entered, timeSpent         visit statistics
//   distance, reached          fields of the distance analysis (-1, false)
#pragma once

#include "runtime/channel_sets.h"
#include "runtime/expression.h"
#include "runtime/extrapolation_info.h"
#include "runtime/model_visitor.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class Edge;

struct ClockRate {
    ExpressionRef clock;
    ExpressionRef rate;
    uint8_t floating;  // set when the rate is not a constant expression
};

class Location : public ModelElement {
public:
    Location(int32_t index, int32_t processIndex, int32_t localIndex, std::string name, bool committed, bool urgent);

    void accept(ModelVisitor& visitor) override { visitor.visitLocation(this); }

    int32_t getIndex() const { return index_; }
    int32_t getLocalIndex() const { return localIndex_; }
    int32_t getProcessIndex() const { return processIndex_; }
    const std::string& getName() const { return name_; }
    bool isCommitted() const { return committed_; }
    bool isUrgent() const { return urgent_; }
    bool isLoopEntry() const { return loopEntry_; }
    void setLoopEntry(bool loopEntry) { loopEntry_ = loopEntry; }
    // The double-guard mark, set by the compiler when a guard of an edge
    // leaving here involves a real value. It is the step flag of concrete
    // delays: such a guard is tested on the clock values only, so while a
    // process is here time passes by the statistical time step.
    bool hasDoubleGuard() const { return doubleGuard_; }
    void setDoubleGuard(bool doubleGuard) { doubleGuard_ = doubleGuard; }

    // Replaces the invariant (null: none) and adds its reads to the live variables.
    void setInvariant(const ExpressionRef& invariant, std::string text);
    Expression* getInvariant() const { return invariant_.get(); }
    const std::string& getInvariantText() const { return invariantText_; }
    void setExponentialRate(const ExpressionRef& rate, std::string text);
    Expression* getExponentialRate() const { return exponentialRate_.get(); }
    const std::string& getExponentialRateText() const { return exponentialRateText_; }
    void setRateExpression(const ExpressionRef& rate) { rateExpression_ = rate; }
    Expression* getRateExpression() const { return rateExpression_.get(); }
    void setCostRate(const ExpressionRef& costRate) { costRate_ = costRate; }
    Expression* getCostRate() const { return costRate_.get(); }
    void addClockRate(const ExpressionRef& clock, const ExpressionRef& rate, uint8_t floating);
    const std::vector<ClockRate>& getClockRates() const { return clockRates_; }

    // Both channel sets become empty sets sized to the channel table.
    void resetChannelSets();
    ChannelSets& getChannels() { return channels_; }
    const ChannelSets& getChannels() const { return channels_; }
    ChannelSets& getUrgentChannels() { return urgentChannels_; }
    const ChannelSets& getUrgentChannels() const { return urgentChannels_; }
    void addUrgentEdge(Edge* edge) { urgentEdges_.push_back(edge); }
    void clearUrgentEdges() {
        urgentEdges_.clear();
        urgentBroadcastEdges_.clear();
    }
    void addUrgentBroadcastEdge(Edge* edge) { urgentBroadcastEdges_.push_back(edge); }
    const std::vector<Edge*>& getUrgentEdges() const { return urgentEdges_; }
    const std::vector<Edge*>& getUrgentBroadcastEdges() const { return urgentBroadcastEdges_; }

    ExtrapolationInfo& getExtrapolation() { return extrapolation_; }
    const ExtrapolationInfo& getExtrapolation() const { return extrapolation_; }
    // Marks the clocks (0 .. clockCount - 1) that have a bound here as active;
    // throws RuntimeException when one of them is hybrid. clockVariables lists
    // the clocks' variables by index (ordinary clocks, then extra clocks).
    void checkHybridClocks(int32_t clockCount, std::span<Variable* const> clockVariables, std::string_view processName);
    const std::optional<std::vector<uint32_t>>& getActiveClocks() const { return activeClocks_; }

    const VariableSet& getLiveVariables() const { return liveVariables_; }
    // Clears bits[0 .. words) and sets the bit of every live variable.
    void getReadVariables(uint32_t* bits, size_t words) const;
    // Every id whose bit is clear gets its bit set and becomes live; true when
    // one was added.
    bool addReadVariables(const VariableSet& ids, uint32_t* bits);
    // addReadVariables of the ids in ids that are not in except.
    bool addReadVariablesExcept(const VariableSet& ids, const VariableSet& except, uint32_t* bits);

    int32_t getEntered() const { return entered_; }
    void countEntry() { ++entered_; }
    double getTimeSpent() const { return timeSpent_; }
    void addTimeSpent(double time) { timeSpent_ += time; }
    void resetStatistics();
    int32_t getDistance() const { return distance_; }
    void setDistance(int32_t distance) { distance_ = distance; }
    bool isReached() const { return reached_; }
    void setReached(bool reached) { reached_ = reached; }

private:
    int32_t index_;
    int32_t localIndex_;
    bool committed_;
    bool urgent_;
    bool loopEntry_ = false;
    bool doubleGuard_ = false;
    std::string name_;
    ChannelSets channels_;
    ChannelSets urgentChannels_;
    std::vector<Edge*> urgentEdges_;
    std::vector<Edge*> urgentBroadcastEdges_;
    ExpressionRef rateExpression_;
    std::vector<ClockRate> clockRates_;
    ExpressionRef invariant_;
    ExpressionRef exponentialRate_;
    ExpressionRef costRate_;
    std::string invariantText_;
    std::string exponentialRateText_;
    int32_t processIndex_;
    ExtrapolationInfo extrapolation_;
    std::optional<std::vector<uint32_t>> activeClocks_;
    VariableSet liveVariables_;
    int32_t entered_ = 0;
    double timeSpent_ = 0.0;
    int32_t distance_ = -1;
    bool reached_ = false;
};
