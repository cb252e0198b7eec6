// The progress stage of the liveness search: the job progress filter that
// the statistical checkers use too (smc/job_progress_filter.h).
#pragma once

#include "smc/job_progress_filter.h"

using smc::JobProgressFilter;
