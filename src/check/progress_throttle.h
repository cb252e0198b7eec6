// ProgressThrottle: decides when a running job's next progress record is due.
//
// The stages call the job once per element they handle, so most calls must
// cost one comparison: a call only counts until the counter passes the
// budget, and only then is the clock read. The first clock reading makes a
// record due at once; after that a record is due when at least one whole
// second has passed since the last one. While no second has passed, the
// budget doubles at each reading (from 1 when it was 0), so the clock is read
// after ever longer runs of calls, a few dozen times a second at most. When
// a record falls due, the budget starts again from the calls since the
// previous reading divided by the whole seconds since the last record.
//
// Invariants: 0 <= counter <= budget + 1 and 0 <= budget < INT32_MAX, so the
// counter never wraps; the time of the last record is on the clock of the
// sources and valid once a record was due.
// Owner: the job it throttles; the sources are borrowed.
#pragma once

#include "check/progress_sources.h"

#include <cstdint>

class ProgressThrottle {
public:
    explicit ProgressThrottle(ProgressSources& sources) : sources_(sources) {}

    // Counts one call. Post: true when a record is due now; the clock was
    // read only if the counter had passed the budget.
    bool countCall() {
        if (counter_ <= budget_) {
            ++counter_;
            return false;
        }
        return readClock();
    }

    int32_t budget() const { return budget_; }

private:
    // Pre: the counter passed the budget. Resets the counter; true when due.
    bool readClock();

    ProgressSources& sources_;
    int64_t lastRecord_ = 0;
    bool recorded_ = false;
    int32_t counter_ = 0;
    int32_t budget_ = 0;
};
