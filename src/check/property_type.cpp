/*
 * Maps the kind of a query's top expression node to a property type number, and sorts types and
 * kinds into the families that callers dispatch on.
 */
#include "check/property_type.h"

using namespace VESK;

int32_t propertyTypeOfKind(nodekind_t kind) {
    switch (kind) {
    case NK_ALL_GLOBALLY: return PT_ALL_GLOBALLY;
    case NK_EXISTS_EVENTUALLY: return PT_EXISTS_EVENTUALLY;
    case NK_EXISTS_GLOBALLY: return PT_EXISTS_GLOBALLY;
    case NK_ALL_EVENTUALLY: return PT_ALL_EVENTUALLY;
    case NK_LEADS_TO: return PT_LEADS_TO;
    case NK_ALL_GLOBALLY_STAR: return PT_ALL_GLOBALLY_STAR;
    case NK_EXISTS_EVENTUALLY_STAR: return PT_EXISTS_EVENTUALLY_STAR;
    case NK_PROB_BOX_TEST: return PT_PROB_BOX_TEST;
    case NK_PROB_DIAMOND_TEST: return PT_PROB_DIAMOND_TEST;
    case NK_PROB_BOX_ESTIMATE: return PT_PROB_BOX_ESTIMATE;
    case NK_PROB_DIAMOND_ESTIMATE: return PT_PROB_DIAMOND_ESTIMATE;
    case NK_PROB_COMPARE: return PT_PROB_COMPARE;
    case NK_EXPECTATION: return PT_EXPECTATION;
    case NK_SIMULATE: return PT_SIMULATE;
    case NK_SIMULATE_FILTERED: return PT_SIMULATE_FILTERED;
    case NK_MITL_PROPERTY: return PT_MITL;
    case NK_SUPREMUM: return PT_SUPREMUM;
    case NK_INFIMUM: return PT_INFIMUM;
    // Both kinds fall through to the same observer-based leads-to type.
    case NK_SCENARIO:
    case NK_LMIN_LMAX: return PT_LEADS_TO_OBSERVER;
    // Callers must treat -1 as "not a property", since no PropertyType has that value.
    default: return -1;
    }
}

bool isReachabilityType(int32_t type) {
    return type == PT_ALL_GLOBALLY || type == PT_EXISTS_EVENTUALLY || type == PT_ALL_GLOBALLY_STAR ||
           type == PT_EXISTS_EVENTUALLY_STAR;
}

bool isStatisticalType(int32_t type) {
    // Types 7 to 15 are a contiguous range in PropertyType; 41 and 42 have no enumerator but are
    // counted here too.
    return (type >= PT_PROB_BOX_TEST && type <= PT_MITL) || type == 41 || type == 42;
}

// Both ends are inclusive: 16 and 40 are control types, and 15 and 41 are not.
bool isControlType(int32_t type) { return type >= 16 && type <= 40; }

bool searchesCounterExample(int32_t type) {
    return type == PT_ALL_GLOBALLY || type == PT_ALL_EVENTUALLY || type == PT_LEADS_TO ||
           type == PT_ALL_GLOBALLY_STAR || type == PT_LEADS_TO_OBSERVER;
}

bool isStatisticalKind(nodekind_t kind) {
    // The range relies on the statistical node kinds lying next to each other in the node kind
    // numbering, from NK_UNNAMED_66 to NK_SIMULATE_FILTERED.
    return (kind >= NK_UNNAMED_66 && kind <= NK_SIMULATE_FILTERED) || kind == NK_MITL_PROPERTY;
}
