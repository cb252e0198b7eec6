// The pull reader's primitives: tags, moving through nodes, references,
// names and source paths (see xml_reader.h).
#include "reader/xml_reader.h"

#include <libxml/xmlreader.h>

#include <cstring>

#include "reader/keywords.h"
#include "reader/parse_context.h"
#include "reader/parse_drivers.h"
#include "reader/syntax.h"

namespace VESK {

namespace {

struct TagInfo {
    const char* name;       // element local name; null for an unused id
    const char* component;  // source path component
    bool indexed;           // component followed by "[index]"
};

// Indexed by tag id. The components of queries, query, formula and comment
// let a path be built wherever the reader stands.
constexpr TagInfo kTags[] = {
    {"nta", "/nta", false},
    {"imports", "/imports", false},
    {"declaration", "/declaration", false},
    {"template", "/template", true},
    {"instantiation", "/instantiation", false},
    {"system", "/system", false},
    {"name", "/name", false},
    {"parameter", "/parameter", false},
    {"location", "/location", true},
    {"init", "/init", false},
    {"transition", "/transition", true},
    {"urgent", "/urgent", false},
    {"committed", "/committed", false},
    {"branchpoint", "/branchpoint", true},
    {"source", "/source", false},
    {"target", "/target", false},
    {"label", "/label", true},
    {"nail", "/nail", true},
    {nullptr, nullptr, false},
    {"project", "/project", false},
    {"lsc", "/lscTemplate", true},
    {"type", "/type", false},
    {"mode", "/mode", false},
    {nullptr, nullptr, false},
    {"yloccoord", "/ylocoord", true},
    {"lsclocation", "/lsclocation", false},
    {"prechart", "/prechart", false},
    {"instance", "/instance", true},
    {"temperature", "/temperature", true},
    {"message", "/message", true},
    {"condition", "/condition", true},
    {"update", "/update", true},
    {"anchor", "/anchor", true},
    {"sbml", "/sbml", true},
    {"queries", "/queries", false},
    {"query", "/query", true},
    {"formula", "/formula", false},
    {"comment", "/comment", false},
};
// The static_assert ties the table to the enum, so every tag id indexes both kTags and
// Level::started.
constexpr int32_t kTagCount = sizeof(kTags) / sizeof(kTags[0]);
static_assert(kTagCount == TAG_COMMENT + 1, "the element stack counts every tag id");

// Reserved words may not name anything in a document: those of the old
// model syntax and of the query language, whatever syntax the model uses.
constexpr int kNameReservedMask = SYNTAX_OLD_BIT | SYNTAX_PROPERTY_BIT;

// These are plain ASCII tests, independent of locale.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The identifier of text, or the message of why there is none.
const char* extractIdentifier(const std::string& text, std::string& name) {
    // Blanks are allowed around the name. It must start with a letter or underscore and may go on
    // with letters, digits, '_', '#' and '$'. So "  x_1 " gives "x_1" and null, "a b" gives
    // "Invalid identifier", and "   " gives "Identifier expected".
    size_t i = 0, n = text.size();
    while (i < n && isBlank(text[i])) ++i;
    if (i == n) return "Identifier expected";
    if (!isLetter(text[i]) && text[i] != '_') return "Invalid identifier";
    size_t start = i;
    while (i < n && (isLetter(text[i]) || isDigit(text[i]) || text[i] == '_' || text[i] == '#' || text[i] == '$')) ++i;
    name.assign(text, start, i - start);
    while (i < n && isBlank(text[i])) ++i;
    return i == n ? nullptr : "Invalid identifier";
}

void ignoreLibxmlError(void*, xmlErrorPtr) {}

}  // namespace

// A linear search that skips rows with a null name, so ids 18 and 23 never match.
int32_t lookupXmlTag(const char* name) {
    for (int32_t id = 0; id < kTagCount; ++id) {
        if (kTags[id].name && std::strcmp(kTags[id].name, name) == 0) return id;
    }
    return -1;
}

// Only indexed tags get their index: tag 3 with index 2 gives "/template[2]", while tag 0 gives
// "/nta" whatever the index.
std::string pathComponent(int32_t tag, int32_t index) {
    if (tag < 0 || tag >= kTagCount || !kTags[tag].component) throw std::logic_error("XPath is corrupted");
    std::string component = kTags[tag].component;
    if (kTags[tag].indexed) component += "[" + std::to_string(index) + "]";
    return component;
}

void XMLReader::ReaderFree::operator()(_xmlTextReader* reader) const { xmlFreeTextReader(reader); }

// The element stack starts with the root level, before any element is read.
XMLReader::XMLReader(_xmlTextReader* reader, ParserBuilder& builder, bool newSyntax)
    : reader_(reader), builder_(builder), newSyntax_(newSyntax), elementStack_(1) {
    // libxml2 would print its parse errors on the standard error stream; the
    // reader reports a broken document through its own exceptions instead.
    xmlTextReaderSetStructuredErrorHandler(reader_.get(), ignoreLibxmlError, nullptr);
    advance();
}

XMLReader::~XMLReader() = default;

int XMLReader::nodeType() const { return xmlTextReaderNodeType(reader_.get()); }

const char* XMLReader::textValue() const {
    const xmlChar* value = xmlTextReaderConstValue(reader_.get());
    return value ? reinterpret_cast<const char*>(value) : "";
}

int32_t XMLReader::currentTag() const {
    const xmlChar* name = xmlTextReaderConstLocalName(reader_.get());
    int32_t tag = name ? lookupXmlTag(reinterpret_cast<const char*>(name)) : -1;
    if (tag < 0) fail("Unknown tag in XML file");
    return tag;
}

// If building the path itself throws, the error still carries the message, with an empty path.
void XMLReader::fail(const char* message) const {
    std::string path;
    try {
        path = currentPath(TAG_NONE);
    } catch (const std::logic_error&) {
        path.clear();
    }
    throw XmlDocumentError(message, path);
}

// Leaves the element the current node closes (an end element or an empty
// element start): its level goes, and the element must be the open one.
void XMLReader::leaveElement() {
    // Only the root level is left, so there is no open element to close.
    if (elementStack_.size() < 2) fail("Invalid nesting in XML document");
    elementStack_.pop_back();
    // After the pop, the enclosing level's last tag names the element being closed; it must match
    // the current node.
    const Level& level = elementStack_.back();
    if (level.last < 0 || level.last != currentTag()) fail("Invalid nesting in XML document");
}

// The closing element is left before reading on, because libxml2's text reader gives no end node
// for an empty element. A newly started element is counted in the current level, which then gets a
// child level. For example, the third label in a transition sets started[TAG_LABEL] to 3, which
// yields "/label[3]".
void XMLReader::advance() {
    int type = nodeType();
    if (type == END_ELEMENT || (type == ELEMENT && xmlTextReaderIsEmptyElement(reader_.get()) == 1)) {
        leaveElement();
    }
    if (xmlTextReaderRead(reader_.get()) != 1) fail("Unexpected end of XML document");
    if (nodeType() == ELEMENT) {
        const xmlChar* name = xmlTextReaderConstLocalName(reader_.get());
        int32_t tag = name ? lookupXmlTag(reinterpret_cast<const char*>(name)) : -1;
        // An unknown element is located at the element that holds it.
        if (tag < 0) throw XmlDocumentError("Unknown tag in XML file", pathDown(elementStack_.size() - 1, TAG_NONE));
        Level& level = elementStack_.back();
        level.last = tag;
        ++level.started[tag];
        elementStack_.emplace_back();
    }
}

// Skips non-element nodes, and empty elements of the tag when nonEmpty is set. It answers false at
// the first element with another tag without moving past it. Running out of document ends in
// advance's failure.
bool XMLReader::atElement(int32_t tag, bool nonEmpty) {
    for (;;) {
        if (nodeType() == ELEMENT) {
            if (currentTag() != tag) return false;
            if (!nonEmpty || xmlTextReaderIsEmptyElement(reader_.get()) != 1) return true;
        }
        advance();
    }
}

// Skips only whitespace nodes; any other node that is not the tag's end answers false.
bool XMLReader::atEndOf(int32_t tag) {
    while (nodeType() == WHITESPACE || nodeType() == SIGNIFICANT_WHITESPACE) advance();
    return nodeType() == END_ELEMENT && currentTag() == tag;
}

bool XMLReader::attribute(const char* name, std::string& value) const {
    // libxml2 returns a fresh copy of the attribute, which is freed once it is copied into value.
    xmlChar* text = xmlTextReaderGetAttribute(reader_.get(), reinterpret_cast<const xmlChar*>(name));
    if (!text) return false;
    value = reinterpret_cast<const char*>(text);
    xmlFree(text);
    return true;
}

std::string XMLReader::resolveReference(const char* id) const {
    if (!id) fail("Missing reference");
    auto found = idTable_.find(id);
    if (found == idTable_.end()) fail("Missing reference");
    return found->second;
}

// The attribute is read before advancing, since advancing leaves the current element.
std::string XMLReader::readRefAttribute(const char* name) {
    std::string id;
    std::string resolved = resolveReference(attribute(name, id) ? id.c_str() : nullptr);
    advance();
    return resolved;
}

// The fragment positions are set to the current path and moved over the whole text, so messages
// about the name point at it. Raw text is kept as it is but still checked against reserved words.
// On any problem the message is reported and "" returned.
std::string XMLReader::readName(bool raw) {
    if (!isText()) return std::string();
    std::string text = textValue();
    startFragmentPositions(builder_, currentPath(TAG_NONE));
    advanceTokenPosition(builder_, static_cast<int32_t>(text.size()));
    std::string name;
    const char* problem = nullptr;
    if (raw) {
        name = text;
    } else {
        problem = extractIdentifier(text, name);
    }
    if (!problem && reservedInSyntax(name.c_str(), kNameReservedMask)) problem = "$Keywords_are_not_allowed_here";
    if (problem) {
        reportMessage(builder_, problem);
        return std::string();
    }
    return name;
}

// Moves into the non-empty element so that its first child, if it is text, is read as the name.
std::string XMLReader::readNamedElement(int32_t tag, bool raw) {
    if (!atElement(tag, true)) return std::string();
    advance();
    return readName(raw);
}

std::string XMLReader::readNameElement(bool required) {
    std::string name = readNamedElement(TAG_NAME, required);
    // An absent, empty or rejected name gives "" here, and a required one adds this message.
    if (required && name.empty()) reportMessage(builder_, "$Instance_name_is_required");
    return name;
}

std::string XMLReader::currentPath(int32_t stop) const { return pathDown(elementStack_.size(), stop); }

// The walk stops at a level with no started element, or after the stop tag. For example, levels
// whose last tags are nta (count 1) and template (count 2) give "/nta/template[2]".
std::string XMLReader::pathDown(size_t levels, int32_t stop) const {
    std::string path;
    for (size_t i = 0; i < levels && i < elementStack_.size(); ++i) {
        const Level& level = elementStack_[i];
        if (level.last < 0) break;
        int32_t tag = level.last;
        path += pathComponent(tag, level.started[tag]);
        if (tag == stop) break;
    }
    return path;
}

// The current element's full path is passed so that positions inside the parsed text refer to it.
int XMLReader::parseFragment(const char* text, int part) {
    return readFragment(text, builder_, newSyntax_, part, currentPath(TAG_NONE));
}

void XMLReader::mark(const std::string& path) {
    startFragmentPositions(builder_, path);
    advanceTokenPosition(builder_, 1);
}

}  // namespace VESK
