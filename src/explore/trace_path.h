// Path: one step of a rebuilt diagnostic trace, and the candidate lists that
// trace regeneration works on.
//
// A step holds the transition that produced its state (kEmptyTransition for
// the first step), the state itself (owned: released to its System's pool
// when the step dies), an attachment (always none for rebuilt paths), a
// counted reference to the previous step (none for the first) and a plain
// forward link to the next step, set only by linkForward. The last step of a
// trace therefore owns the whole chain; a chain shared by several candidates
// lives as long as one of them.
//
// Destruction walks the chain iteratively: dropping the last reference to the
// final step of a long trace frees every step no other path holds without
// recursing once per step.
//
// PathList: the candidate list of regeneration, an ordered list of counted
// steps in which a node without a step is a marker between the candidates of
// one replay step and those of the next.
#pragma once

#include "base/object.h"
#include "pipeline/successor.h"
#include "runtime/expression.h"

#include <cstddef>
#include <list>

class SymbolicState;

class Path : public base::Object {
public:
    // Takes ownership of state. Pre: transition outlives the path (interned or
    // kEmptyTransition); state is not null.
    Path(base::ObjectRef<Path> predecessor, Transition transition, SymbolicState* state);
    Path(const Path&) = delete;
    Path& operator=(const Path&) = delete;
    // Releases the state.
    ~Path() override;
    // Deletes this step, then every predecessor that this chain alone held.
    void destroy() override;

    Path* getPredecessor() const { return predecessor_.get(); }
    Path* getNext() const { return next_; }
    Transition getTransition() const { return transition_; }
    SymbolicState* getState() const { return state_; }
    const ExpressionRef& getAttachment() const { return attachment_; }
    // Number of steps from the first to this one.
    size_t length() const;

    // Sets the forward link of every step before last to its successor step,
    // clears last's own, and answers the first step (last itself for a
    // one-step path). Pre: last is not null.
    static Path* linkForward(Path* last);

private:
    base::ObjectRef<Path> predecessor_;
    Path* next_ = nullptr;
    Transition transition_;
    ExpressionRef attachment_;
    SymbolicState* state_;
};

using PathRef = base::ObjectRef<Path>;
using PathList = std::list<PathRef>;

// Drops every node of the list with its reference to its path.
void clearPathList(PathList& list);
