// CompoundFilter: a filter built from member elements that it owns.
//
// The constructor of a subclass creates the members (usually by name from the
// filter registry, check/filter_configuration.h) and hands each to addMember.
// Every key given to setProperty goes to every member (a subclass that acts on
// a key itself, or withholds one, overrides setProperty and calls this one for
// the rest); clear goes to every member. initialise first initialises every
// member and then calls connectMembers, where the subclass wires the inner
// chain and connects its last generator to sink_, the compound filter's own
// downstream sink; put (left to the subclass) hands the item to the first
// inner element. The members die with the compound filter.
#pragma once

#include "pipeline/connectable_collection.h"
#include "pipeline/filter.h"

namespace pipeline {

template <typename In, typename Out>
class CompoundFilter : public AbstractFilter<In, Out> {
public:
    void setProperty(const char* key, void* value) override { members_.setProperty(key, value); }
    void initialise() override {
        members_.initialise();
        connectMembers();
    }
    void clear() override { members_.clear(); }

    const ConnectableCollection& getMembers() const { return members_; }

protected:
    // Takes ownership of member (null is ignored) and answers it.
    template <typename Member>
    Member* addMember(Member* member) {
        members_.add(member);
        return member;
    }

    // Wires the members into the inner chain ending at sink_; runs at the end of
    // initialise, after every member has been initialised.
    virtual void connectMembers() {}

private:
    ConnectableCollection members_;
};

}  // namespace pipeline
