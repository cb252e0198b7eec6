// The option set kept by the command server.
//
// One plain record, in the field order the model checker copies it in: the
// settings the client can change through setOptions, the progress flag that
// getSystemInfo switches on, the statistical parameters, and a few settings
// with fixed values that no command changes and only the model checker reads
// (fixedSettings, fixedText, fixedFlags...). Each model checker keeps its own
// copy, so changing a copied option drops the current checker.
#pragma once

#include <cstdint>
#include <string>

struct VerifierOptions {
    int32_t representation = 1;  // 0 exact, 1 compact, 2 under-, 3 over-approximation
    int32_t order = 0;           // 0 breadth first, 1 depth first, 2 random depth first
    int32_t fixedSettings[11] = {1, 0, 0, 0, 0, 50000, 5000, 500, 1000, 0, 0};
    std::string fixedText;
    int32_t traceMode = 0;       // 0 none, 1 some, 2 optimal
    int32_t traceCriterion = 0;  // of an optimal trace: 3 shortest, 1 fastest
    int32_t reduction = 1;       // 0 none, 1 conservative, 2 aggressive, 3 extreme
    int32_t hashSize = 27;       // exponent of the hash table size, 5 to 32
    int32_t fixedSetting = 0;
    bool fixedFlag = false;
    bool reuse = false;
    bool progress = false;  // host figures known: progress records are written
    bool fixedFlags[4] = {};
    bool smcParametric = true;
    bool fixedFlags2[2] = {};
    bool modest = false;
    bool fixedFlag2 = false;
    int32_t extrapolation = 0;  // 0 automatic, 1 none, 2 difference, 3 local, 4 lower-upper
    int32_t fixedSetting2 = 0;

    // Statistical parameters; zero until setStatisticalDefaults runs at start-up.
    double deltaMinus = 0.0;
    double deltaPlus = 0.0;
    double dt = 0.0;
    double alpha = 0.0;
    double beta = 0.0;
    double epsilon = 0.0;
    double u0 = 0.0;
    double u1 = 0.0;
    double bucketWidth = 0.0;  // histogram bucket width
    int32_t bucketCount = 0;   // histogram bucket count
    int32_t resolution = 0;
    int32_t fixedSetting3 = 0;
    double spare = 0.0;

    int32_t zoneFormat = 1;  // zones on the wire: 0 all constraints, 1 minimal

    // The start-up values of the statistical parameters.
    void setStatisticalDefaults();
};
