// The verdict of a finished check: result code, job status and the message
// text that the reply's "M" line carries.
//
// A checker reports whether it found what it searched for; resultCode turns
// that into one of four verdicts, reversed for the property types whose
// checker searches for a counter-example (so a found counter-example means
// "does not hold"). verdictMessage writes the text of the statistical and the
// supremum/infimum properties from what the job holds (empty for the others).
// Real numbers are written in a fresh stream's default format: general
// notation with six significant digits.
#pragma once

#include "check/abstract_job.h"
#include "check/verifier_options.h"

#include <cstdint>
#include <string>
#include <vector>

enum CheckVerdict : int32_t {
    VERDICT_HOLDS = 0,
    VERDICT_MAYBE_HOLDS = 1,
    VERDICT_MAYBE_FAILS = 2,
    VERDICT_FAILS = 3,
};

// One observed expression of a sup or inf query: for a clock, encoded bounds
// (twice the constant, plus one when non-strict; 0x7ffffffe no bound); for an
// integer expression, plain values. seen: some reached state gave a value.
struct BoundEntry {
    int32_t sup = 0;
    int32_t inf = 0;
    bool seen = false;
};

// found: the checker found what it searched for; approximate: the answer may
// be an over-approximation; underApproximation: the state space was only
// partly covered (bit-state hashing).
CheckVerdict resultCode(bool found, bool approximate, bool underApproximation, int32_t type);

// The job status of a verdict: 2 holds, 4 maybe holds, 5 maybe fails, 3 fails.
JobStatus statusOfVerdict(CheckVerdict verdict);

// The message of the job's property type for the verdict. bounds holds one
// entry per observed expression of a sup or inf job (source expressions 1, 2,
// ... of the job; Bug when it has fewer).
std::string verdictMessage(const AbstractJob& job, CheckVerdict verdict, const VerifierOptions& options,
                           const std::vector<BoundEntry>& bounds);
