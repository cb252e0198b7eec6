// The bound text of concrete simulation replies; see concrete_bounds.h.
#include "server/concrete_bounds.h"

#include <cstdio>
#include <ostream>

namespace server {

void writeFixed(std::ostream& out, double value) {
    // Large enough for the fixed notation of the largest finite double.
    char text[DBL_MAX_10_EXP + 24];
    const int length = std::snprintf(text, sizeof text, "%.6f", value);
    out.write(text, length);
}

void writeInfinity(std::ostream& out) { out << "inf 1 "; }

void writeBound(std::ostream& out, bool strict, double value) {
    if (value == kMinusInfinityMarker) {
        out << "-inf 1 ";
    } else if (value >= DBL_MAX) {
        writeInfinity(out);
    } else {
        writeFixed(out, value);
        out << (strict ? " 1 " : " 0 ");
    }
}

void writeEmptyWindow(std::ostream& out) {
    writeBound(out, true, 0.0);
    writeBound(out, false, -1.0);
}

void writeZeroWindow(std::ostream& out) {
    writeBound(out, false, 0.0);
    writeBound(out, false, 0.0);
}

}  // namespace server
