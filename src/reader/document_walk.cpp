// The walk over a model document: the order of elements, the builder calls
// with their arguments and the document part of every text (see
// xml_reader.h for the reader's state).
//
// Expected structure, children in order (? optional, * repeated):
//   nta|project: declaration?, template*, lsc*, instantiation?, system,
//                queries? (read only into a query list)
//   template:    name?, parameter?, declaration?, location*, branchpoint*,
//                init, transition*
//   location:    name?, label* (invariant, exponentialrate), urgent?,
//                committed?
//   transition:  source, target, label*, nail*
// A search for an optional element stops at the first element start and
// answers "absent" when it has another tag, so elements out of this order
// end the reading of their part. A VESK::TypeException from a builder call
// is recorded as an error and ends the element it was thrown for; faults of
// the structure throw XmlDocumentError and end the walk.
#include <cstring>

#include "model/model_exceptions.h"
#include "reader/parse_context.h"
#include "reader/syntax.h"
#include "reader/xml_reader.h"

namespace VESK {

namespace {

// Document part of a transition label's kind; -1 for a kind that is ignored.
int transitionLabelPart(const std::string& kind) {
    static const struct {
        const char* kind;
        int part;
    } kParts[] = {
        {"invariant", PART_INVARIANT},  {"select", PART_SELECT},         {"guard", PART_GUARD},
        {"synchronisation", PART_SYNC}, {"assignment", PART_ASSIGNMENT}, {"probability", PART_PROBABILITY},
        {"message", PART_MESSAGE},      {"update", PART_UPDATE},         {"condition", PART_CONDITION},
    };
    for (const auto& entry : kParts) {
        if (kind == entry.kind) return entry.part;
    }
    return -1;
}

bool onlyBlanks(const std::string& text) { return text.find_first_not_of(" \t\n\v\f\r") == std::string::npos; }

}  // namespace

void XMLReader::reportTypeException(const std::exception& e) { reportMessage(builder_, e.what()); }

void XMLReader::readDocument(QueryList* queries) {
    if (atElement(TAG_NTA, true)) {
        rootIsNta_ = true;
    } else if (atElement(TAG_PROJECT, true)) {
        rootIsNta_ = false;
    } else {
        fail("Missing nta or project element");
    }
    advance();
    readDeclarations();
    while (readTemplate()) {
    }
    while (readChart()) {
    }
    if (atElement(TAG_INSTANTIATION, false)) {
        advance();
        parseFragment(isText() ? textValue() : "", PART_INSTANTIATION);
    }
    if (atElement(TAG_SYSTEM, false)) {
        advance();
        parseFragment(isText() ? textValue() : "", PART_SYSTEM);
    } else {
        mark(rootIsNta_ ? "/nta" : "/project");
        reportMessage(builder_, "$Missing_system_tag");
    }
    if (queries) readQueries(*queries);
    builder_.documentComplete();
}

void XMLReader::readDeclarations() {
    if (!atElement(TAG_DECLARATION, true)) return;
    advance();
    if (isText()) parseFragment(textValue(), PART_DECLARATIONS);
}

bool XMLReader::readTemplate() {
    if (!atElement(TAG_TEMPLATE, true)) return false;
    std::string path = currentPath(TAG_TEMPLATE);
    advance();
    try {
        readTemplateBody(path);
    } catch (const TypeException& e) {
        reportTypeException(e);
    }
    return true;
}

void XMLReader::readTemplateBody(const std::string& path) {
    std::string name = readNameElement(false);
    if (atElement(TAG_PARAMETER, true)) {
        advance();
        if (isText()) parseFragment(textValue(), PART_PARAMETERS);
    }
    mark(path);
    builder_.procBegin(name.c_str(), true, std::string(), std::string());
    readDeclarations();
    while (readLocation()) {
    }
    while (readBranchpoint()) {
    }
    mark(path);
    bool hasInit = atElement(TAG_INIT, false);
    std::string ref;
    if (hasInit && attribute("ref", ref)) {
        builder_.procStateInit(resolveReference(ref.c_str()).c_str());
    } else {
        reportMessage(builder_, "$Missing_initial_location");
    }
    if (hasInit) advance();
    while (readTransition()) {
    }
    mark(path);
    builder_.procEnd();
}

bool XMLReader::readLocation() {
    if (!atElement(TAG_LOCATION, false)) return false;
    std::string path = currentPath(TAG_LOCATION);
    std::string id;
    attribute("id", id);
    advance();
    try {
        std::string name = readNameElement(false);
        bool hasInvariant = false, hasRate = false;
        while (atElement(TAG_LABEL, true)) {
            std::string kind;
            attribute("kind", kind);
            advance();
            if (!isText()) continue;
            if (kind == "invariant") {
                if (parseFragment(textValue(), PART_INVARIANT) == 0) hasInvariant = true;
            } else if (kind == "exponentialrate") {
                if (parseFragment(textValue(), PART_EXPONENTIAL_RATE) == 0) hasRate = true;
            }
        }
        bool urgent = atElement(TAG_URGENT, false);
        if (urgent) advance();
        bool committed = atElement(TAG_COMMITTED, false);
        if (committed) advance();
        if (onlyBlanks(name)) name = "_" + id;
        recordName(id, name);
        mark(path);
        builder_.procState(name.c_str(), hasInvariant, hasRate);
        if (committed) builder_.procStateCommit(name.c_str());
        if (urgent) builder_.procStateUrgent(name.c_str());
    } catch (const TypeException& e) {
        reportTypeException(e);
    }
    return true;
}

bool XMLReader::readBranchpoint() {
    if (!atElement(TAG_BRANCHPOINT, false)) return false;
    std::string path = currentPath(TAG_BRANCHPOINT);
    std::string id;
    attribute("id", id);
    advance();
    std::string name = "_" + id;
    recordName(id, name);
    mark(path);
    try {
        builder_.procBranchpoint(name.c_str());
    } catch (const TypeException& e) {
        reportTypeException(e);
    }
    return true;
}

std::string XMLReader::readEndpoint(int32_t tag, const char* missing) {
    if (!atElement(tag, false)) fail(missing);
    return readRefAttribute("ref");
}

// A transition makes no mark: its callbacks use the range left by what was
// read before them.
bool XMLReader::readTransition() {
    if (!atElement(TAG_TRANSITION, true)) return false;
    std::string value;
    bool controllable = !attribute("controllable", value) || value == "true";
    std::string action;
    if (!attribute("action", action)) action = "SKIP";
    advance();
    std::string source = readEndpoint(TAG_SOURCE, "Missing source element");
    std::string target = readEndpoint(TAG_TARGET, "Missing target element");
    try {
        builder_.procEdgeBegin(source.c_str(), target.c_str(), controllable, action.c_str());
        while (readLabel(false, -1)) {
        }
        while (atElement(TAG_NAIL, true)) advance();
        builder_.procEdgeEnd(source.c_str(), target.c_str());
    } catch (const TypeException& e) {
        reportTypeException(e);
    }
    return true;
}

// A label of any kind; its own kind decides the document part. A required
// label that is missing is reported by the expected kind (a chart element's
// tag) at the path where the search stopped.
bool XMLReader::readLabel(bool required, int32_t expectedKind) {
    if (atElement(TAG_LABEL, true)) {
        std::string kind;
        attribute("kind", kind);
        advance();
        int part = transitionLabelPart(kind);
        if (isText() && part >= 0) parseFragment(textValue(), part);
        return true;
    }
    if (required) {
        startFragmentPositions(builder_, currentPath(TAG_NONE));
        switch (expectedKind) {
        case TAG_MESSAGE: reportMessage(builder_, "$Message_label_is_required"); break;
        case TAG_UPDATE: reportMessage(builder_, "$Update_label_is_required"); break;
        case TAG_CONDITION: reportMessage(builder_, "$Condition_label_is_required"); break;
        default: break;
        }
    }
    return false;
}

}  // namespace VESK
