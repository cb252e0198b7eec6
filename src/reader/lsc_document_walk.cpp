// The walk over the live sequence charts of a model document (see
// xml_reader.h for the reader's state).
//
// Expected structure, children in order (? optional, * repeated, + at
// least one):
//   lsc:       name?, parameter?, type?, mode?, declaration?, yloccoord*,
//              instance*, prechart?, message*, condition*, update*
//   instance:  name (its whole text is the instance line's name)
//   prechart:  lsclocation
//   message:   source, target, lsclocation, label (kind message)
//   condition: anchor+, lsclocation, temperature, label (kind condition)
//   update:    anchor, lsclocation, label (kind update)
// A chart location is the leading decimal integer of an lsclocation's
// text. An event lies in the prechart when the chart has one and the
// event's location is lower than the prechart's. Instance names are
// recorded under their ids, so anchors and message ends resolve to them.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "model/model_exceptions.h"
#include "reader/parse_context.h"
#include "reader/syntax.h"
#include "reader/xml_reader.h"

namespace VESK {

bool XMLReader::readChart() {
    if (!atElement(TAG_LSC, true)) return false;
    std::string path = currentPath(TAG_LSC);
    advance();
    try {
        readChartBody(path);
    } catch (const TypeException& e) {
        reportTypeException(e);
    }
    return true;
}

void XMLReader::readChartBody(const std::string& path) {
    std::string name = readNameElement(false);
    builder_.lscTemplateNames.push_back(name);
    if (atElement(TAG_PARAMETER, true)) {
        advance();
        if (isText()) parseFragment(textValue(), PART_PARAMETERS);
    }
    chartType_ = readNamedElement(TAG_TYPE, false);
    chartMode_ = readNamedElement(TAG_MODE, false);
    mark(path);
    builder_.procBegin(name.c_str(), false, chartType_, chartMode_);
    readDeclarations();
    while (atElement(TAG_YLOCCOORD, false)) advance();
    while (readInstance()) {
    }
    readPrechart();
    while (readMessage()) {
    }
    while (readCondition()) {
    }
    while (readLscUpdate()) {
    }
    mark(path);
    builder_.procEnd();
}

// The name is the name element's whole text; it is recorded for the id and
// parsed as an instance-line name, also when it is empty.
bool XMLReader::readInstance() {
    if (!atElement(TAG_INSTANCE, false)) return false;
    std::string path = currentPath(TAG_INSTANCE);
    std::string id;
    attribute("id", id);
    advance();
    try {
        mark(path);
        std::string name = readNameElement(true);
        recordName(id, name);
        mark(path);
        builder_.procInstanceLine();
        parseFragment(name.c_str(), PART_INSTANCE_LINE);
    } catch (const TypeException& e) {
        reportTypeException(e);
    }
    return true;
}

void XMLReader::readPrechart() {
    if (!atElement(TAG_PRECHART, false)) {
        prechartLocation_ = -1;
        builder_.hasPrechart(false);
        return;
    }
    std::string path = currentPath(TAG_PRECHART);
    advance();
    prechartLocation_ = readChartLocation();
    if (chartType_ == "existential") {
        mark(path);
        reportMessage(builder_, "$Existential_charts_must_not_have_prechart");
    }
    builder_.hasPrechart(true);
}

// A chart location is never -1, so -1 safely stands for "no prechart".
bool XMLReader::inPrechart(int32_t location) const { return prechartLocation_ != -1 && location < prechartLocation_; }

bool XMLReader::readMessage() {
    if (!atElement(TAG_MESSAGE, true)) return false;
    std::string path = currentPath(TAG_MESSAGE);
    advance();
    std::string source = readEndpoint(TAG_SOURCE, "Missing source element");
    std::string target = readEndpoint(TAG_TARGET, "Missing target element");
    int32_t location = readChartLocation();
    mark(path);
    builder_.procMessage(source.c_str(), target.c_str(), location, inPrechart(location));
    mark(path);
    readLabel(true, TAG_MESSAGE);
    return true;
}

bool XMLReader::readCondition() {
    if (!atElement(TAG_CONDITION, true)) return false;
    std::string path = currentPath(TAG_CONDITION);
    advance();
    std::vector<std::string> anchors;
    while (atElement(TAG_ANCHOR, false)) anchors.push_back(readRefAttribute("instanceid"));
    if (anchors.empty()) fail("Missing anchor element");
    int32_t location = readChartLocation();
    mark(path);
    if (!atElement(TAG_TEMPERATURE, false)) fail("Missing temperature");
    advance();
    bool hot = readName(false) == "hot";
    builder_.procCondition(std::move(anchors), location, inPrechart(location), hot);
    readLabel(true, TAG_CONDITION);
    return true;
}

bool XMLReader::readLscUpdate() {
    if (!atElement(TAG_UPDATE, true)) return false;
    std::string path = currentPath(TAG_UPDATE);
    advance();
    if (!atElement(TAG_ANCHOR, false)) fail("Missing anchor element");
    std::string anchor = readRefAttribute("instanceid");
    int32_t location = readChartLocation();
    mark(path);
    builder_.procLscUpdate(anchor.c_str(), location, inPrechart(location));
    readLabel(true, TAG_UPDATE);
    return true;
}

// The leading decimal integer of the next lsclocation's text (0 without
// digits); a value beyond the 32-bit range is clamped to it.
int32_t XMLReader::readChartLocation() {
    if (!atElement(TAG_LSCLOCATION, true)) fail("Missing LSC location");
    advance();
    if (!isText()) fail("Missing LSC location");
    const char* text = textValue();
    startFragmentPositions(builder_, currentPath(TAG_NONE));
    advanceTokenPosition(builder_, static_cast<int32_t>(std::strlen(text)));
    long value = std::strtol(text, nullptr, 10);
    if (value > INT32_MAX) value = INT32_MAX;
    if (value < INT32_MIN) value = INT32_MIN;
    if (value == -1) fail("Missing LSC location");
    return static_cast<int32_t>(value);
}

}  // namespace VESK
