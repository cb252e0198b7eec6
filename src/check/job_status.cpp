/*
 * Maps each finished job status to its one-letter reply code; any other code raises Bug.
 */
#include "check/job_status.h"

#include "runtime/runtime_errors.h"

char statusLetter(int32_t status) {
    switch (status) {
    case JOB_SATISFIED: return 'T';
    case JOB_NOT_SATISFIED: return 'F';
    case JOB_MAYBE_SATISFIED: return 'M';
    case JOB_MAYBE_NOT_SATISFIED: return 'N';
    case JOB_ERROR: return 'E';
    default: throw Bug("Internal error");
    }
}
