/*
 * Sorts an exception into a Fault by testing its dynamic type against each group in turn; any
 * other std::exception falls through to Recoverable.
 */
#include "server/fault_policy.h"

#include <new>
#include <stdexcept>

#include "base/protocol_error.h"

Fault classifyFault(const std::exception& e) {
    if (dynamic_cast<const ProtocolError*>(&e) || dynamic_cast<const InputError*>(&e)) return Fault::Protocol;
    if (dynamic_cast<const std::bad_alloc*>(&e)) return Fault::MemoryExhausted;
    if (dynamic_cast<const std::logic_error*>(&e)) return Fault::Internal;
    return Fault::Recoverable;
}
