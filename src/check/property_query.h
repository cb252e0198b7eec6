// The one property of a query command.
//
// readSingleProperty parses the query text with the builder and hands back
// the one property it must yield. A query with syntax, type or model errors
// (recorded in the parsed system) is refused with an InputError carrying the
// first error's message; the query's errors and warnings are dropped first, so
// the next query is judged on its own. A text with no property or with
// several is refused with ProtocolError "$Can_only_handle_one_property_at_a_time".
#pragma once

#include "check/property_builder.h"
#include "check/property_entry.h"
#include "model/system.h"

// Pre: builder was made over system.
PropertyEntry readSingleProperty(PropertyBuilder& builder, VESK::TimedAutomataSystem& system, const char* text);
