// The bound text of concrete simulation replies: one delay bound as a value
// and a strictness flag (1 strict, 0 non-strict), each followed by a blank.
//
//   "-inf 1 "       the value is the minus-infinity marker (the smallest
//                   positive normal double)
//   "inf 1 "        the value is at least the largest finite double
//   "%.6f FLAG "    otherwise, the value in fixed notation with six decimals
//
// Windows of delays are two bounds, the lower then the upper; the empty
// window is "0.000000 1 -1.000000 0 ", the zero window "0.000000 0 0.000000 0 ".
#pragma once

#include <cfloat>
#include <iosfwd>

namespace server {

inline constexpr double kMinusInfinityMarker = DBL_MIN;

void writeBound(std::ostream& out, bool strict, double value);
// "inf 1 ".
void writeInfinity(std::ostream& out);
// A value in fixed notation with six decimals (no blank).
void writeFixed(std::ostream& out, double value);
void writeEmptyWindow(std::ostream& out);
void writeZeroWindow(std::ostream& out);

}  // namespace server
