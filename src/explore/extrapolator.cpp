/*
 * Helpers the extrapolation filters share: merging the query's bounds with a location's own,
 * counting locations, visiting every process and adding the drift zone.
 */
#include "explore/extrapolator.h"

#include "runtime/location.h"
#include "runtime/process.h"
#include "runtime/system.h"

namespace extrapolation {

ExtrapolationInfo merged(const ExtrapolationInfo& query, const Location& location) {
    ExtrapolationInfo info(query);
    info.propagate(location.getExtrapolation());
    return info;
}

int32_t locationCount(const System& system) {
    const LocationTable& table = system.getLocationTable();
    // Dynamic locations are counted too, so per-location tables indexed by location index cover
    // them as well.
    return table.size() + table.getDynamicCount();
}

void visitEveryProcess(System& system, ModelVisitor& visitor) {
    system.accept(visitor);
    for (const ProcessRef& process : system.getDynamicProcesses()) process->accept(visitor);
}

void addDriftZone(dbm::fed_t& federation, const int32_t* bounds) {
    if (federation.hasUnboundedZone()) federation.addZone(federation.tightestLowerBounds(bounds));
}

}  // namespace extrapolation
