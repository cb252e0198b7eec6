// Property types: the one number by which a parsed query is classified.
//
// The property builder gives every accepted property one of these types from
// the kind of its top expression node; the job, the property preparation and
// the checker dispatch tell query kinds apart by it alone. Types 16 to 42 and
// 45 are reserved (control and refinement forms) and never produced here.
#pragma once

#include "model/node_kind.h"

#include <cstdint>

enum PropertyType : int32_t {
    PT_ALL_GLOBALLY = 0,            // A[] p
    PT_EXISTS_EVENTUALLY = 1,       // E<> p
    PT_EXISTS_GLOBALLY = 2,         // E[] p
    PT_ALL_EVENTUALLY = 3,          // A<> p
    PT_LEADS_TO = 4,                // p --> q
    PT_ALL_GLOBALLY_STAR = 5,       // A[]* p (robust)
    PT_EXISTS_EVENTUALLY_STAR = 6,  // E<>* p (robust)
    PT_PROB_BOX_TEST = 7,           // Pr[bound]([] p) >= theta
    PT_PROB_DIAMOND_TEST = 8,       // Pr[bound](<> p) >= theta
    PT_PROB_BOX_ESTIMATE = 9,       // Pr[bound]([] p)
    PT_PROB_DIAMOND_ESTIMATE = 10,  // Pr[bound](<> p)
    PT_PROB_COMPARE = 11,           // Pr[..](..) >= Pr[..](..)
    PT_EXPECTATION = 12,            // E[bound; runs](max: e)
    PT_SIMULATE = 13,               // simulate[..]{e1, ...}
    PT_SIMULATE_FILTERED = 14,      // simulate[..]{e1, ...} : predicate
    PT_MITL = 15,                   // metric interval temporal logic formula
    PT_SUPREMUM = 43,               // sup{p}: e1, ...
    PT_INFIMUM = 44,                // inf{p}: e1, ...
    PT_LEADS_TO_OBSERVER = 46,      // leads-to through an observer automaton
};

// The property type of a top node kind, or -1 for a kind that is no property.
int32_t propertyTypeOfKind(VESK::nodekind_t kind);

// Types 0, 1, 5 and 6: searched by the reachability checkers.
bool isReachabilityType(int32_t type);
// Types 7 to 15, 41 and 42: checked by random runs.
bool isStatisticalType(int32_t type);
// Types 16 to 40: control synthesis forms.
bool isControlType(int32_t type);
// Types whose checker searches for a counter-example, so that a found
// counter-example means "not satisfied": 0, 3, 4, 5 and 46.
bool searchesCounterExample(int32_t type);

// Kinds 66 to 74 and 146: the statistical query forms (a model with dynamic
// templates accepts no other).
bool isStatisticalKind(VESK::nodekind_t kind);
