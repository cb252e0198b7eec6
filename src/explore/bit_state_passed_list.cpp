/*
 * Remembers each zone of a state as a single bit of the table, at an index built from the zone and
 * the hash of the state's discrete part. put removes from a successor's zone set every zone whose
 * bit is already set, and insert sets the bits of a state's zones. The table is sized by
 * setProperty and made by initialise, which must come before put or insert.
 */
#include "explore/bit_state_passed_list.h"

#include "pipeline/property_values.h"
#include "runtime/symbolic_state.h"
#include "runtime/system.h"

void BitStatePassedList::setProperty(const char* key, void* value) {
    if (key == pipeline::keys::kPassedSize) table_.setExponent(pipeline::read<pipeline::keys::kPassedSize>(value));
}

void BitStatePassedList::initialise() { table_.allocate(); }

uint32_t BitStatePassedList::discreteHashOf(SymbolicState& state) {
    // The adapter is made once, from the System of the first state hashed, and is reused for every
    // later state.
    if (!adapter_) adapter_ = std::make_unique<SymbolicCSSState>(*state.getSystem());
    const CSSState* presented = adapter_->present(state);
    return BitStateTable::discreteHash(*presented, uint32_t(state.getSystem()->getStateWords()));
}

bool BitStatePassedList::put(Successor* successor) {
    SymbolicState* state = successor->state;
    try {
        const uint32_t hash = discreteHashOf(*state);
        // erase moves the walk on by itself, so next is called only for a zone that stays.
        for (dbm::fed_t::WriteWalk walk(state->zone); !walk.atEnd();) {
            if (table_.test(table_.indexOf(walk.zone(), hash))) {
                walk.erase();
            } else {
                walk.next();
            }
        }
    } catch (...) {
        state->release();
        throw;
    }
    // Every zone was already marked, so the successor is consumed here and not passed on.
    if (state->zone.isEmpty()) {
        state->release();
        return false;
    }
    return passOn(successor);
}

void BitStatePassedList::insert(SymbolicState* state) {
    const uint32_t hash = discreteHashOf(*state);
    for (const dbm::zoneref_t& zone : state->zone) table_.set(table_.indexOf(zone, hash));
}
