// Text forms of a symbolic state: the protocol text for the client and the
// readable constraint text.
#include "runtime/symbolic_state.h"

#include "runtime/location.h"
#include "runtime/system.h"

#include "dbm/min_graph.h"

#include <ostream>
#include <vector>

namespace {

// One constraint record of the protocol: i, j and the bound with its lowest
// bit inverted (2c for <= c, 2c + 1 for < c).
void writeConstraint(std::ostream& out, uint32_t i, uint32_t j, dbm::EncodedBound b) {
    // Each record is followed by its own "." line. Flipping bit 0 gives the protocol form, so a
    // bound <= 3 goes out as 6.
    out << i << ' ' << j << ' ' << (b ^ 1) << "\n.\n";
}

}  // namespace

// An empty federation writes no record, so the zone block that the caller closes with "." stays
// empty.
void SymbolicState::writeZone(std::ostream& out, bool minimal) const {
    if (zone.isEmpty()) return;
    const uint32_t n = zone.getDimension();
    // Widened so the comparisons with unsigned indices convert neither side; -1 then equals no
    // index.
    const int64_t tau = tauClockIndex;
    auto shown = [tau](uint32_t i, uint32_t j) { return i != tau && j != tau; };
    // The full form writes only the first zone of a union: every finite entry, diagonal included,
    // that does not involve tau.
    if (!minimal) {
        const dbm::zoneref_t& z = zone.firstZone();
        for (uint32_t i = 0; i < n; ++i) {
            for (uint32_t j = 0; j < n; ++j) {
                const dbm::EncodedBound b = z.at(i, j);
                if (shown(i, j) && dbm::isFinite(b)) writeConstraint(out, i, j, b);
            }
        }
        return;
    }
    dbm::zoneref_t z = zone.firstZone();
    // The range check skips -1 and any index outside the dimension.
    if (tau >= 0 && tau < n) z.releaseClock(static_cast<uint32_t>(tau));
    // Allocates at least one word, so data() points at storage even when minGraphWords(n) is 0.
    std::vector<uint32_t> bits(std::max<uint32_t>(1, dbm::minGraphWords(n)), 0u);
    dbm::analyseMinimalGraph(z.matrix(), n, bits.data());
    for (uint32_t i = 0; i < n; ++i) {
        for (uint32_t j = 0; j < n; ++j) {
            // Bit i * n + j marks entry (i, j) of the row-major matrix as minimal.
            if (shown(i, j) && dbm::minGraphBit(bits.data(), i * n + j)) writeConstraint(out, i, j, z.at(i, j));
        }
    }
}

void SymbolicState::writeForClient(std::ostream& out, bool minimal) {
    for (int32_t p = 0; p < staticCount_; ++p) {
        // Only static processes are written, and a null location writes nothing.
        if (locations_[p] != nullptr) out << static_cast<uint32_t>(locations_[p]->getLocalIndex()) << ' ';
    }
    out << "\n.\n";
    writeZone(out, minimal);
    out << ".\n";
    for (int32_t id : system_->getStateVariableIds()) out << system_->getVariable(id)->getValue(*this) << ' ';
    for (int32_t id : system_->getStateMetaIds()) {
        Variable* v = system_->getVariable(id);
        // Meta variables whose names start with '#', such as the System's "#depth" and "#dist",
        // are left out; an empty name is still written.
        if (v->getName().empty() || v->getName()[0] != '#') out << v->getValue(*this) << ' ';
    }
    out << "\n.\n";
}

void SymbolicState::printFull(std::ostream& out, const uint8_t* mask) {
    out << '\n';
    system_->printLocations(*this, out, mask);
    out << '\n';
    printConstraints(out);
    out << ' ';
    system_->printVariableValues(*this, out);
    out << '\n';
}

void SymbolicState::printConstraints(std::ostream& out) const {
    const bool several = zone.size() > 1;
    bool firstZone = true;
    for (const dbm::zoneref_t& z : zone) {
        if (!firstZone) out << " or ";
        firstZone = false;
        if (several) out << '(';
        const uint32_t n = z.getDimension();
        bool first = true;
        auto separate = [&] {
            if (!first) out << ", ";
            first = false;
        };
        for (uint32_t i = 0; i < n; ++i) {
            for (uint32_t j = 0; j < n; ++j) {
                const dbm::EncodedBound b = z.at(i, j);
                // Row i bounds xi - xj, or xi alone when j is 0. Row 0 bounds -xj, which is
                // printed as a lower bound on xj.
                if (!dbm::isFinite(b) || i == j) continue;
                const int32_t c = dbm::constantOf(b);
                if (i != 0) {
                    separate();
                    out << clockName(static_cast<int32_t>(i));
                    if (j != 0) out << '-' << clockName(static_cast<int32_t>(j));
                    out << (dbm::isStrict(b) ? "<" : "<=") << c;
                } else if (b != dbm::kLeZero) {
                    separate();
                    out << clockName(static_cast<int32_t>(j)) << (dbm::isStrict(b) ? ">" : ">=")
                        << -static_cast<int64_t>(c);
                }
            }
        }
        if (several) out << ')';
    }
}
