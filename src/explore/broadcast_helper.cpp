/*
 * Compares broadcast regions by the processes of their edges and recycles regions through a pool:
 * take hands out a spare or new region, give empties it, and duplicate copies one.
 */
#include "explore/broadcast_helper.h"

#include "runtime/location.h"

bool BroadcastHelper::coversProcessesOf(const BroadcastHelper& other) const {
    for (const Edge* theirs : other.edges) {
        // A null edge is the terminator, so the edges after it are not compared.
        if (theirs == nullptr) break;
        bool found = false;
        for (const Edge* ours : edges) {
            if (ours != nullptr && ours->getSource() == theirs->getSource()) {
                found = true;
                break;
            }
        }
        if (!found) return false;
    }
    return true;
}

BroadcastHelper* BroadcastRegionPool::take() {
    // A new region is made only when none is spare, and the pool keeps its ownership in all_.
    if (spare_.empty()) {
        all_.push_back(std::make_unique<BroadcastHelper>());
        spare_.push_back(all_.back().get());
    }
    BroadcastHelper* region = spare_.back();
    spare_.pop_back();
    // The edge vector reaches the current room, so later pushes do not allocate.
    if (region->edges.capacity() < room_) region->edges.reserve(room_);
    return region;
}

void BroadcastRegionPool::give(BroadcastHelper* region) {
    region->edges.clear();
    // The zone is left stale, and take's callers overwrite it.
    region->attachment.reset();
    spare_.push_back(region);
}

BroadcastHelper* BroadcastRegionPool::duplicate(const BroadcastHelper& other) {
    BroadcastHelper* region = take();
    region->zone = other.zone;
    region->edges.assign(other.edges.begin(), other.edges.end());
    region->attachment = other.attachment;
    return region;
}
