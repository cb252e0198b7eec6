// The pipeline of one trace regeneration: the search's filters, made by the
// registry, ending in a sink that turns every successor into candidate steps.
//
// CandidateAppender splits a successor's state into one step per zone (the
// zones after the first in union order, then the first zone in the
// successor's own state) and appends the steps to its candidate list, each
// with the current predecessor (none for the first steps). Transitions are
// interned for the steps; a transition without edges becomes kEmptyTransition.
//
// ReplayChain owns its stages (a ConnectableCollection); the chain is chosen
// as explore/trace_regeneration.h describes. feed hands one state to the
// chain with a trace item and answers nothing: the new steps land in the
// candidate list. Stages hold no state between feeds.
#pragma once

#include "explore/trace_path.h"
#include "pipeline/connectable_collection.h"
#include "pipeline/filter.h"
#include "pipeline/function_to_sink_adapter.h"
#include "pipeline/successor.h"

#include <utility>

namespace pipeline {
class StageRegistry;
}
class FilterSuccessorByTransition;
class SymbolicState;
class System;

class CandidateAppender {
public:
    explicit CandidateAppender(PathList& list) : list_(list) {}

    void setPredecessor(PathRef predecessor) { predecessor_ = std::move(predecessor); }
    // Takes the successor's state (released when its zone is empty). Answers true.
    bool append(Successor* successor);

private:
    // Takes state (released when the step cannot be made).
    void addStep(Transition transition, SymbolicState* state);

    PathList& list_;
    PathRef predecessor_;
};

class ReplayChain {
public:
    // Makes and wires the stages, sends "verifier:SYSTEM" and initialises them.
    // Throws Bug naming a stage the chain needs that the registry does not make
    // with a fitting type.
    ReplayChain(pipeline::StageRegistry& registry, System& system, PathList& candidates);
    ReplayChain(const ReplayChain&) = delete;
    ReplayChain& operator=(const ReplayChain&) = delete;

    bool usesTransitionFilter() const { return transitions_ != nullptr; }

    // Puts state (owned) through the delay filter as a successor without
    // transition: the first steps, without predecessor.
    void start(SymbolicState* state);
    // Replays item from state (owned): the steps it reaches get from as
    // their predecessor.
    void feed(const PathRef& from, SymbolicState* state, Transition item);

private:
    // A new stage of the registry under name, owned by stages_; null when the
    // registry makes none or it is no T.
    template <typename T>
    T* make(const char* name);
    template <typename T>
    T* require(const char* name);

    pipeline::StageRegistry* registry_;
    pipeline::ConnectableCollection stages_;
    CandidateAppender appender_;
    pipeline::FunctionToSinkAdapter<CandidateAppender, Successor> sink_;
    pipeline::Filter<SymbolicState, Successor>* transitions_ = nullptr;
    pipeline::Filter<Successor, Successor>* copies_ = nullptr;
    pipeline::Filter<Successor, Successor>* successors_ = nullptr;
    FilterSuccessorByTransition* byTransition_ = nullptr;
    pipeline::Filter<Successor, Successor>* delay_ = nullptr;
};
