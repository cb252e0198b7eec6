// Job status codes and the letters that a reply gives them.
#pragma once

#include <cstdint>

enum JobStatus : int32_t {
    JOB_NOT_RUN = 0,
    JOB_RUNNING = 1,
    JOB_SATISFIED = 2,            // "T"
    JOB_NOT_SATISFIED = 3,        // "F"
    JOB_MAYBE_SATISFIED = 4,      // "M"
    JOB_MAYBE_NOT_SATISFIED = 5,  // "N"
    JOB_ERROR = 6,                // "E"
};

// The reply letter of a finished job's status; Bug "Internal error" for a
// status that no finished run leaves (not run, running, unknown codes).
char statusLetter(int32_t status);
