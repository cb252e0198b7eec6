// The discrete part of a state: the current location of every process slot
// and the integer, meta and float variables of one System.
//
// Representation: a malloc'ed array of Location pointers, static process slots
// first, then the slots of spawned processes (null: no live process); the
// state-variable words (fixed part = the System's static state words,
// extension = its dynamic words), the meta-variable words and the floats, each
// an extensible array. The state owns its arrays; Locations and the System
// belong to the System. Clock operations are left to the concrete and
// symbolic states.
#pragma once

#include "runtime/extensible_array.h"
#include "runtime/public_state.h"

#include <iosfwd>

class Edge;
struct ClockValues;

class DiscreteState : public PublicState {
public:
    // All entries zero; throws std::bad_alloc.
    explicit DiscreteState(System* system);
    DiscreteState(const DiscreteState& other);
    DiscreteState& operator=(const DiscreteState&) = delete;
    ~DiscreteState() override;

    int32_t* getMutableVariables() override { return variables_.data; }
    const int32_t* getVariables() const override { return variables_.data; }
    double* getMutableFloats() override { return floats_.data; }
    const double* getFloats() const override { return floats_.data; }
    int32_t* getMetaVariables() override { return metaVariables_.data; }
    // Pre: 0 <= slot < static + spawned count.
    Location* getLocation(int32_t slot) override { return locations_[slot]; }
    System* getSystem() override { return system_; }
    int32_t getSpawnedCount() override { return spawnedCount_; }

    // The System's state text for this state, without a mask.
    virtual std::ostream& print(std::ostream& out);

    // Copies the static locations and the variable and meta-variable arrays of
    // another state of the same System (not the floats, not spawned slots).
    void assign(DiscreteState& other);
    void setLocation(int32_t slot, Location* location) { locations_[slot] = location; }
    Location* const* getLocations() const { return locations_; }
    int32_t getStaticCount() const { return staticCount_; }
    int32_t getSlotCount() const { return staticCount_ + spawnedCount_; }
    ExtensibleIntArray& getVariableArray() { return variables_; }
    const ExtensibleIntArray& getVariableArray() const { return variables_; }
    ExtensibleIntArray& getMetaArray() { return metaVariables_; }
    const ExtensibleIntArray& getMetaArray() const { return metaVariables_; }
    ExtensibleDoubleArray& getFloatArray() { return floats_; }
    // Words of the state-variable array.
    int32_t getVariableCount() const { return variables_.size(); }
    // The clock values of a concrete state; null for other states.
    ClockValues* getClockPart();

    std::ostream& printWithMask(std::ostream& out, const uint8_t* mask);
    // Appends n empty slots; throws Bug when the array cannot grow.
    bool growLocationVector(int32_t n);

    bool hasCommittedLocation() const;
    bool hasUrgentOrCommitted(int32_t group) const;
    bool hasUrgentOrCommittedMasked(const uint8_t* mask) const;
    bool hasCommittedInGroup(int32_t group) const;
    bool isUrgentSyncEnabled(int32_t group, const uint8_t* mask);
    bool canDelay(const uint8_t* mask);
    // False for a null or empty list; otherwise no edge's process is in a
    // loop-entry location.
    bool noneInMarkedLocation(Edge* const* edges);
    void countLocationEntries();

protected:
    // Whether slot s takes part: for a static process its mask byte, else its
    // group, else yes; a spawned slot takes part unless a group is given that
    // its process (the one of its current location) is not in.
    bool selected(int32_t s, int32_t group, const uint8_t* mask) const;
    // Whether the locations of slots a and b (earlier first) complete an
    // urgent synchronisation on their data-enabled edges.
    bool urgentPairEnabled(const Location* a, const Location* b);

    System* system_;
    Location** locations_;
    int32_t staticCount_;
    int32_t spawnedCount_;
    ExtensibleIntArray variables_;
    ExtensibleIntArray metaVariables_;
    ExtensibleDoubleArray floats_;
};
