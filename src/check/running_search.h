// RunningSearch: the scope of one search of a routine. It makes the search
// the model checker's running checker (which a stop request reaches) and, on
// every way out, clears the search and the running checker again.
// Owner: the routine that runs the search, on its stack.
#pragma once

#include "check/model_checker.h"
#include "pipeline/connectable.h"

class RunningSearch {
public:
    RunningSearch(ModelChecker& checker, pipeline::Connectable& search) : checker_(checker), search_(search) {
        checker_.setRunningChecker(&search_);
    }
    ~RunningSearch() {
        search_.clear();
        checker_.setRunningChecker(nullptr);
    }
    RunningSearch(const RunningSearch&) = delete;
    RunningSearch& operator=(const RunningSearch&) = delete;

private:
    ModelChecker& checker_;
    pipeline::Connectable& search_;
};
