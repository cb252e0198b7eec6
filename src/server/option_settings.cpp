/*
 * Applies one setOptions line to the option set. The line is split into a name and a value, and
 * the name is looked up in the option table. The matching setter parses the value, checks it and
 * stores it. Setters drop the model checker through the caller's callback when a stored value
 * changes. The rules differ per option: some reject bad values with ProtocolError, some ignore
 * them and some map them.
 */
#include "server/option_settings.h"

#include <cmath>
#include <cstdlib>

#include "base/protocol_error.h"
#include "check/verifier_options.h"
#include "server/option_table.h"
#include "server/wire.h"

namespace {

struct Setting {
    std::string name;
    std::string value;
};

// The first blank ends the name; the value starts at the next non-blank and keeps the rest of the
// line. Example: "order  2" gives name "order" and value "2". A line with no blank, or only blanks
// after the name, is a syntax error.
Setting splitSetting(const std::string& line) {
    size_t nameEnd = line.find(' ');
    if (nameEnd == std::string::npos) throw ProtocolError("$syntax_error");
    size_t valueStart = line.find_first_not_of(' ', nameEnd);
    if (valueStart == std::string::npos) throw ProtocolError("$syntax_error");
    return {line.substr(0, nameEnd), line.substr(valueStart)};
}

void setOrder(VerifierOptions& o, const char* value, const std::function<void()>& drop) {
    int32_t v = server::parseInteger(value);
    // Values other than 1 or 2 are stored as 0 instead of failing. The model checker is dropped
    // only when the stored order changes.
    int32_t order = (v == 1 || v == 2) ? v : 0;
    if (order != o.order) {
        o.order = order;
        drop();
    }
}

void setReduction(VerifierOptions& o, const char* value, const std::function<void()>& drop) {
    int32_t v = server::parseInteger(value);
    // The current value is accepted before the range check, so resending it never fails or drops.
    // A real change drops before storing.
    if (v == o.reduction) return;
    if (v < 0 || v > 3) throw ProtocolError("Invalid reduction");
    drop();
    o.reduction = v;
}

void setRepresentation(VerifierOptions& o, const char* value, const std::function<void()>& drop) {
    int32_t v = server::parseInteger(value);
    if (v == o.representation) return;
    // Only the four representations exist; any other value would reach the
    // model checker's search preparation unchecked.
    if (v < 0 || v > 3) throw ProtocolError("Invalid representation");
    drop();
    o.representation = v;
}

void setReuse(VerifierOptions& o, const char* value, const std::function<void()>& drop) {
    bool v = server::parseBoolean(value);
    if (v == o.reuse) return;
    drop();
    o.reuse = v;
}

void setTrace(VerifierOptions& o, const char* value, const std::function<void()>& drop) {
    // Each trace value indexes a row holding the traceMode and traceCriterion to store. Example: 2
    // stores mode 2 and criterion 3.
    static constexpr int32_t kModes[4][2] = {{0, 0}, {1, 0}, {2, 3}, {2, 1}};
    int32_t v = server::parseInteger(value);
    if (v < 0 || v > 3) throw ProtocolError("Invalid setting for trace option");
    // A value whose pair is already stored changes nothing and keeps the model checker.
    if (kModes[v][0] == o.traceMode && kModes[v][1] == o.traceCriterion) return;
    o.traceMode = kModes[v][0];
    o.traceCriterion = kModes[v][1];
    drop();
}

void setExtrapolation(VerifierOptions& o, const char* value, const std::function<void()>& drop) {
    int32_t v = server::parseInteger(value);
    // Out-of-range values are ignored silently rather than reported.
    if (v == o.extrapolation || v < 0 || v > 4) return;
    drop();
    o.extrapolation = v;
}

void setZoneFormat(VerifierOptions& o, const char* value, const std::function<void()>& drop) {
    int32_t v = server::parseInteger(value);
    if (v == o.zoneFormat) return;
    if (v < 0 || v > 1) throw ProtocolError("Invalid zone format");
    drop();
    o.zoneFormat = v;
}

void setHashSize(VerifierOptions& o, const char* value, const std::function<void()>& drop) {
    int32_t v = server::parseInteger(value);
    // Values outside 5 to 32 are ignored. An accepted value drops the model checker even when it
    // equals the stored size.
    if (v < 5 || v > 32) return;
    drop();
    o.hashSize = v;
}

// Reads the next number of a statistical value. False when none can be read;
// infinities and NaN are read but fail every check below.
bool nextNumber(const char*& cursor, double& value) {
    char* end = nullptr;
    // strtod skips leading whitespace, so the numbers may be separated by any blanks.
    value = std::strtod(cursor, &end);
    if (end == cursor) return false;
    cursor = end;
    return true;
}

// Comparisons with NaN are false, so NaN fails this check and the range checks below.
bool inUnitInterval(double v) { return v > 0.0 && v < 1.0; }
bool positive(double v) { return std::isfinite(v) && v > 0.0; }
bool nonNegative(double v) { return std::isfinite(v) && v >= 0.0; }
// The upper bound keeps the count within int32_t after the truncating cast below.
bool countRange(double v) { return v >= 0.0 && v < 2147483648.0; }
bool resolutionRange(double v) { return v >= 256.0 && v <= 20000.0; }

void setStatistical(VerifierOptions& o, const char* value, const std::function<void()>& drop) {
    // The model checker is dropped before parsing, whatever the numbers turn out to be.
    drop();
    struct Parameter {
        bool (*check)(double);
        const char* message;
    };
    static constexpr Parameter kParameters[10] = {
        {inUnitInterval, "Bad value for statistical parameter deltaMinus"},
        {inUnitInterval, "Bad value for statistical parameter deltaPlus"},
        {inUnitInterval, "Bad value for statistical parameter alpha"},
        {inUnitInterval, "Bad value for statistical parameter beta"},
        {inUnitInterval, "Bad value for statistical parameter epsilon"},
        {positive, "Bad value for statistical parameter u0"},
        {positive, "Bad value for statistical parameter u1"},
        {nonNegative, "Bad value for statistical parameter histogram bucket width"},
        {countRange, "Bad value for statistical parameter histogram bucket count"},
        {resolutionRange, "Resolution should be between 256 and 20000"},
    };
    // The first eight parameters map in order onto these fields. The bucket count and resolution
    // are truncated to integers.
    double* const doubles[8] = {&o.deltaMinus, &o.deltaPlus, &o.alpha, &o.beta,
                                &o.epsilon,    &o.u0,        &o.u1,    &o.bucketWidth};
    const char* cursor = value;
    // Values are stored one by one, so those before a failing number stay set. Example: ten
    // numbers whose alpha is 1.5 store deltaMinus and deltaPlus, then throw.
    for (int i = 0; i < 10; ++i) {
        double v = 0.0;
        if (!nextNumber(cursor, v) || !kParameters[i].check(v)) throw ProtocolError("%s", kParameters[i].message);
        if (i < 8) *doubles[i] = v;
        else if (i == 8)
            o.bucketCount = static_cast<int32_t>(v);
        else
            o.resolution = static_cast<int32_t>(v);
    }
    // An eleventh number is optional. When it is missing or not positive, dt keeps its value
    // without an error.
    double dt = 0.0;
    if (nextNumber(cursor, dt) && positive(dt)) o.dt = dt;
}

// Flags are stored without dropping the model checker.
void setFlag(bool& flag, const char* value) { flag = server::parseBoolean(value); }

}  // namespace

void applySetting(VerifierOptions& options, const std::string& line, const std::function<void()>& drop) {
    Setting setting = splitSetting(line);
    const OptionEntry* entry = lookupOption(setting.name.c_str(), setting.name.size());
    // Names the table does not know are ignored without a reply error.
    if (!entry) return;
    const char* value = setting.value.c_str();
    switch (entry->number) {
    case OptionNumber::order: setOrder(options, value, drop); break;
    case OptionNumber::reduction: setReduction(options, value, drop); break;
    case OptionNumber::representation: setRepresentation(options, value, drop); break;
    case OptionNumber::reuse: setReuse(options, value, drop); break;
    case OptionNumber::trace: setTrace(options, value, drop); break;
    case OptionNumber::extrapolation: setExtrapolation(options, value, drop); break;
    case OptionNumber::zoneFormat: setZoneFormat(options, value, drop); break;
    case OptionNumber::hashsize: setHashSize(options, value, drop); break;
    case OptionNumber::statistical: setStatistical(options, value, drop); break;
    case OptionNumber::smcparametric: setFlag(options.smcParametric, value); break;
    case OptionNumber::modest: setFlag(options.modest, value); break;
    }
}
