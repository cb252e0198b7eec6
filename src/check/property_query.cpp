/*
 * Parses one query text and returns its single property, turning the first recorded model error
 * into an InputError.
 */
#include "check/property_query.h"

#include "base/protocol_error.h"

#include <string>

PropertyEntry readSingleProperty(PropertyBuilder& builder, VESK::TimedAutomataSystem& system, const char* text) {
    builder.parse(text);
    if (system.anyErrors()) {
        // The message is copied out before discardErrors, because discarding empties the list it
        // is read from.
        const std::string message = system.errorList().front().message;
        system.discardErrors();
        system.discardWarnings();
        throw InputError(message.c_str());
    }
    if (builder.getProperties().size() != 1) throw ProtocolError("$Can_only_handle_one_property_at_a_time");
    return builder.getProperties().front();
}
