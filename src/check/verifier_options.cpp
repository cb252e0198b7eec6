/*
 * Gives the statistical parameters their start-up values, which the record's own initialisers
 * leave zero.
 */
#include "check/verifier_options.h"

void VerifierOptions::setStatisticalDefaults() {
    deltaMinus = deltaPlus = dt = 0.01;
    alpha = beta = epsilon = 0.05;
    u0 = 0.9;
    u1 = 1.1;
    bucketWidth = 0.0;
    bucketCount = 0;
    resolution = 4000;
    spare = 0.0;
}
