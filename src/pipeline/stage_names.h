// The names of the pipeline stages that the filter registry makes.
//
// Process-wide constants: the registry keeps the pointer it is given as its
// key, so everything that registers or creates a stage passes one of these
// (lookups compare the text, so another pointer with the same text finds the
// same entry). The comment says what a default registry makes under the name.
#pragma once

#include <cstddef>

namespace stage {

inline constexpr char kExtrapolationFilter[] = "extrapolation-filter";                       // ExtrapolationFilter
inline constexpr char kZoltExtrapolationFilter[] = "zolt-extrapolation-filter";              // alias of the above
inline constexpr char kDifferenceExtrapolationFilter[] = "difference-extrapolation-filter";  // ExtrapolationFilter
inline constexpr char kLocalExtrapolationFilter[] = "local-extrapolation-filter";            // LocalExtrapolationFilter
inline constexpr char kLULocalExtrapolationFilter[] = "lu-local-extrapolation-filter";  // LULocalExtrapolationFilter
inline constexpr char kDelayFilter[] = "delay-filter";                                  // DelayFilter
inline constexpr char kSuccessorFilter[] = "successor-filter";                          // SuccessorFilter
inline constexpr char kSuccessorFilterLiveness[] = "successor-filter-liveness";         // SuccessorFilter
inline constexpr char kTransitionFilter[] = "transition-filter";                        // TransitionFilter
inline constexpr char kTransitionFilterLiveness[] = "transition-filter-liveness";       // TransitionFilter
inline constexpr char kTraceStoreFilter[] = "tracestore-filter";                        // TraceStoreFilter
inline constexpr char kCopyFilter[] = "copy-filter";                                    // LazyCopyFilter
inline constexpr char kPriorityFilter[] = "priority-filter";                            // PriorityFilter
inline constexpr char kQueryFilter[] = "query-filter";                                  // QueryFilter
inline constexpr char kExpansionFilter[] = "expansion-filter";                          // ExpansionFilter
inline constexpr char kCanonizeFilter[] = "canonize-filter";                            // CanonizeZoneFilter
inline constexpr char kReachabilityFilter[] = "reachability-filter";                    // ReachabilityFilter
inline constexpr char kDistanceFilter[] = "distance-filter";                            // DistanceFilter
// Registered only by the model checker's configuration of a search.
inline constexpr char kProgressFilter[] = "progress-filter";
inline constexpr char kSortingFilter[] = "sorting-filter";
inline constexpr char kSymmetryFilter[] = "symmetry-filter";
inline constexpr char kPassedWaitingList[] = "passed-waiting-list";
inline constexpr char kPassedList[] = "passed-list";

inline constexpr const char* kAllStageNames[] = {
    kExtrapolationFilter,
    kZoltExtrapolationFilter,
    kDifferenceExtrapolationFilter,
    kLocalExtrapolationFilter,
    kLULocalExtrapolationFilter,
    kDelayFilter,
    kSuccessorFilter,
    kSuccessorFilterLiveness,
    kTransitionFilter,
    kTransitionFilterLiveness,
    kTraceStoreFilter,
    kCopyFilter,
    kPriorityFilter,
    kQueryFilter,
    kExpansionFilter,
    kCanonizeFilter,
    kReachabilityFilter,
    kDistanceFilter,
    kProgressFilter,
    kSortingFilter,
    kSymmetryFilter,
    kPassedWaitingList,
    kPassedList,
};
inline constexpr size_t kStageNameCount = sizeof(kAllStageNames) / sizeof(kAllStageNames[0]);

}  // namespace stage
