// Stream format guard and point-list writing shared by the plot writers.
//
// A StreamFormatGuard saves the precision and the floating-point notation
// (fixed, scientific) of a stream, switches to general notation with the given
// precision and puts the saved format back when it goes out of scope, also
// when an exception passes. Nothing else of the stream is touched.
//
// A point list is the number of points as a decimal integer followed, for each
// point, by a blank, the abscissa, a blank and the ordinate, in the stream's
// current format; nothing precedes or follows it.
#pragma once

#include <cstdint>
#include <ostream>

namespace smc {

class StreamFormatGuard {
public:
    StreamFormatGuard(std::ostream& os, std::streamsize precision)
        : os_(os), precision_(os.precision()), notation_(os.flags() & std::ios_base::floatfield) {
        setGeneral(precision);
    }
    ~StreamFormatGuard() {
        os_.precision(precision_);
        os_.setf(notation_, std::ios_base::floatfield);
    }
    StreamFormatGuard(const StreamFormatGuard&) = delete;
    StreamFormatGuard& operator=(const StreamFormatGuard&) = delete;

    // General notation with the given precision, until the guard ends.
    void setGeneral(std::streamsize precision) {
        os_.precision(precision);
        os_.unsetf(std::ios_base::floatfield);
    }

private:
    std::ostream& os_;
    std::streamsize precision_;
    std::ios_base::fmtflags notation_;
};

// Writes a point list of count points; point(i) returns the pair (x, y) of
// point i. The ordinate type decides how it is written (integers in decimal).
template <typename PointOf>
std::ostream& writePointList(std::ostream& os, uint32_t count, PointOf point) {
    os << count;
    for (uint32_t i = 0; i < count; ++i) {
        const auto [x, y] = point(i);
        os << ' ' << x << ' ' << y;
    }
    return os;
}

}  // namespace smc
