// Search orders; see search_order.h.
#include "explore/search_order.h"

#include "runtime/runtime_errors.h"

// PriorityOrder::put calls this when no priority function is set; it always throws.
void priorityOrderWithoutFunction() {
    throw Bug("PriorityOrder: a state was put before the priority function was set");
}
