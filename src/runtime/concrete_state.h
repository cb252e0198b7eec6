// A discrete state with a real-valued clock valuation: the state of concrete
// simulation and of statistical runs, and the only state that carries
// processes spawned at run time.
//
// Representation: ClockValues holds one double per clock, the ordinary clocks
// of the System (index 0 the reference clock) followed by the extra clocks
// (the System's and those of spawned processes), in one malloc'ed array owned
// by the state. The dynamic-instance records (one per dynamic template: live
// count, the instance processes with the live ones first, and the slots of
// the live ones) are shared by copies; only a state with ownsInstances set
// frees them.
#pragma once

#include "runtime/discrete_state.h"
#include "runtime/process.h"

#include <vector>

struct ClockValues {
    double* values;
    int32_t totalCount;
    int32_t extraCount;
    int32_t clockCount;
};

struct DynamicInstances {
    int32_t liveCount = 0;
    std::vector<ProcessRef> processes;  // live first, then exited ones kept for reuse
    std::vector<int32_t> slots;         // location-array slots of the live ones
};

class ConcreteState : public DiscreteState {
public:
    static constexpr double kTolerance = 1e-14;

    // Every clock value 0; throws std::bad_alloc.
    explicit ConcreteState(System* system);
    // Sized from the System's current clock lists, never smaller than the
    // source: every source value is kept, clocks the System gained since
    // start at 0. The instance records are shared, not owned.
    ConcreteState(const ConcreteState& other);
    ~ConcreteState() override;

    bool constrain(const dbm::DiffConstraint* constraints, uint32_t count) override;
    bool satisfiesDouble(int32_t i, int32_t j, double bound, bool strict) override;
    bool satisfies(int32_t i, int32_t j, int32_t bound) override;
    void resetClock(int32_t i, int32_t value) override { clocks_.values[i] = value; }
    void copyClock(int32_t i, int32_t j) override { clocks_.values[i] = clocks_.values[j]; }
    void setClockValue(int32_t i, double value) override { clocks_.values[i] = value; }
    void getClockValue(int32_t i, double& value) override { value = clocks_.values[i]; }
    ConcreteState* asConcrete() override { return this; }
    int32_t getSpawnedCount() override { return spawnedCount_; }
    std::span<const int32_t> getLiveInstances(int32_t dynamicTemplate) override;
    std::ostream& print(std::ostream& out) override;

    ClockValues& getClockValues() { return clocks_; }
    std::vector<DynamicInstances>* getInstances() const { return instances_; }
    // Installs records; with owns set the state frees them.
    void setInstances(std::vector<DynamicInstances>* instances, bool owns);
    bool ownsInstances() const { return ownsInstances_; }
    // Ends the spawned process of that number (see removeInstance in the .cpp).
    void removeInstance(int32_t processNumber);

private:
    ClockValues clocks_;
    std::vector<DynamicInstances>* instances_ = nullptr;
    bool ownsInstances_ = false;
};
