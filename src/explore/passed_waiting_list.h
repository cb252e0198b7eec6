// Passed/waiting lists: the memory and the scheduler of a symbolic search.
//
// As a sink a list receives every new successor, drops it when stored states
// already cover it, stores the rest as waiting and passes the accepted
// successor downstream. As a source it hands out one waiting state at a time
// in its search order, as a SymbolicStateReference: the consumer reads the
// state (readState), explores it and gives the reference back (release),
// which turns the entry into a passed one, or drops it when drop is true.
//
// SymbolicStateReference  handle on one stored state, valid until the next
//                         get of the source that handed it out
// PassedWaitingList       the common interface; keeps the downstream sink
// CompoundPassedWaitingList  a list with owned members (its search order),
//                         to which setProperty, initialise and clear go
#pragma once

#include "base/object.h"
#include "pipeline/buffer.h"
#include "pipeline/connectable_collection.h"
#include "pipeline/generator.h"
#include "pipeline/successor.h"

#include <cstdint>

class SymbolicState;

class SymbolicStateReference : public base::Object {
public:
    // Writes the referenced state into state: locations, variables, the zone
    // as its only zone, store flag (mark) and trace index (tag).
    virtual void readState(SymbolicState& state) = 0;
    // Gives the reference back; drop removes the state instead of keeping it
    // as passed.
    virtual void release(bool drop) = 0;
};

class PassedWaitingList : public pipeline::Generator<Successor>,
                          public pipeline::Buffer<Successor, SymbolicStateReference*> {
public:
    void connect(pipeline::Sink<Successor>* sink) override { sink_ = sink; }
    pipeline::Sink<Successor>* getSink() const { return sink_; }

    // A new source over every stored state (owned by the caller, valid while
    // this list lives and stores nothing new), or null when the list cannot
    // enumerate.
    virtual pipeline::Source<SymbolicStateReference*>* enumerate() = 0;
    // Forgets every state.
    virtual void clearStates() = 0;
    // Passed plus waiting states.
    virtual uint32_t stateCount() { return 0; }
    // Replaces the stored entry of state's discrete part by state's zones,
    // which are explored again (state stays the caller's).
    virtual void retractZones(SymbolicState& /*state*/) {}
    // Removes the stored entry of state's discrete part.
    virtual void retractEntry(SymbolicState& /*state*/) {}

protected:
    pipeline::Sink<Successor>* sink_ = nullptr;
};

class CompoundPassedWaitingList : public PassedWaitingList {
public:
    void setProperty(const char* key, void* value) override { members_.setProperty(key, value); }
    void initialise() override { members_.initialise(); }
    void clear() override { members_.clear(); }

    const pipeline::ConnectableCollection& getMembers() const { return members_; }

protected:
    // Takes ownership of member.
    void addMember(pipeline::Connectable* member) { members_.add(member); }

private:
    pipeline::ConnectableCollection members_;
};
