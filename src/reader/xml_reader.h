// Pull reader over a model document.
//
// XMLReader reads a model document through libxml2's text reader, one node
// at a time in document order, and never builds a tree. It keeps:
// - the libxml2 reader (owned);
// - the id table: element id -> the name recorded for it (locations,
//   branchpoints, chart instances), one table for the whole document;
// - the element stack: a list of levels. The first level stands for the
//   root-level elements started so far; every further level belongs to one
//   open element and stands for its children started so far. A level keeps
//   the tag of the last element started in it and, per tag, how many such
//   elements were started. So the last tag of every level but the last names
//   an open element, and its count is the 1-based position of that element
//   among its same-named siblings, which is the index of the element's
//   source path (/nta/template[2]/label[3]). Building a path therefore costs
//   the depth of the stack, not the number of siblings.
//
// Chart state, overwritten by each chart: its type and mode texts and the
// chart location of its prechart (-1 when it has none).
//
// The walk over the document (readDocument and the element readers) lives
// in document_walk.cpp, the chart elements in lsc_document_walk.cpp and the
// queries element in query_list_walk.cpp. Faults of the document's structure are thrown as
// XmlDocumentError, which carries the source path at which the reader stood.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "reader/parser_builder.h"

struct _xmlTextReader;

namespace VESK {

class QueryList;

// Tag ids of the model document vocabulary. No element has id 18 or 23;
// TAG_NONE serves as a stop tag that no open element has.
enum XmlTag : int32_t {
    TAG_NTA = 0,
    TAG_IMPORTS = 1,
    TAG_DECLARATION = 2,
    TAG_TEMPLATE = 3,
    TAG_INSTANTIATION = 4,
    TAG_SYSTEM = 5,
    TAG_NAME = 6,
    TAG_PARAMETER = 7,
    TAG_LOCATION = 8,
    TAG_INIT = 9,
    TAG_TRANSITION = 10,
    TAG_URGENT = 11,
    TAG_COMMITTED = 12,
    TAG_BRANCHPOINT = 13,
    TAG_SOURCE = 14,
    TAG_TARGET = 15,
    TAG_LABEL = 16,
    TAG_NAIL = 17,
    TAG_NONE = 18,
    TAG_PROJECT = 19,
    TAG_LSC = 20,
    TAG_TYPE = 21,
    TAG_MODE = 22,
    TAG_YLOCCOORD = 24,
    TAG_LSCLOCATION = 25,
    TAG_PRECHART = 26,
    TAG_INSTANCE = 27,
    TAG_TEMPERATURE = 28,
    TAG_MESSAGE = 29,
    TAG_CONDITION = 30,
    TAG_UPDATE = 31,
    TAG_ANCHOR = 32,
    TAG_SBML = 33,
    TAG_QUERIES = 34,
    TAG_QUERY = 35,
    TAG_FORMULA = 36,
    TAG_COMMENT = 37,
};

// Tag id of an element's local name; -1 when it is not in the vocabulary.
int32_t lookupXmlTag(const char* name);
// The source path component of a tag with its sibling index ("/nta",
// "/template[2]", "/lscTemplate[1]"). Throws std::logic_error "XPath is
// corrupted" for an id no element has.
std::string pathComponent(int32_t tag, int32_t index);

// A fault of the document's XML structure; path is the source path of the
// element the reader stood in ("" before the root).
class XmlDocumentError : public std::runtime_error {
public:
    XmlDocumentError(const std::string& message, std::string path)
        : std::runtime_error(message), path_(std::move(path)) {}
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

class XMLReader {
public:
    // libxml2 node types the reader tells apart.
    enum NodeType { ELEMENT = 1, TEXT = 3, WHITESPACE = 13, SIGNIFICANT_WHITESPACE = 14, END_ELEMENT = 15 };

    // Takes ownership of reader (also when construction throws) and moves to
    // the first node. Pre: reader is not null.
    XMLReader(_xmlTextReader* reader, ParserBuilder& builder, bool newSyntax);
    virtual ~XMLReader();
    XMLReader(const XMLReader&) = delete;
    XMLReader& operator=(const XMLReader&) = delete;

    // Walks the whole document, calling the builder (document_walk.cpp);
    // with a query list, the queries element is read into it as well.
    void readDocument(QueryList* queries = nullptr);

    // Primitives.
    int32_t currentTag() const;
    int nodeType() const;
    bool isText() const { return nodeType() == TEXT; }
    // The current text node's value. Pre: isText().
    const char* textValue() const;
    void advance();
    bool atElement(int32_t tag, bool nonEmpty);
    bool atEndOf(int32_t tag);
    std::string resolveReference(const char* id) const;
    // Resolves an attribute of the current element as a reference, then
    // advances.
    std::string readRefAttribute(const char* attribute);
    // The attribute of the current element; false when absent.
    bool attribute(const char* name, std::string& value) const;
    std::string readName(bool raw);
    std::string readNamedElement(int32_t tag, bool raw);
    std::string readNameElement(bool required);
    void recordName(const std::string& id, const std::string& name) { idTable_[id] = name; }

    // Source path from the root down to the first open element with the
    // stop tag, or to the innermost element for TAG_NONE.
    std::string currentPath(int32_t stop) const;
    // Parses text as the document part with the full path of the current
    // element; answers the parse driver's 0 or -1.
    int parseFragment(const char* text, int part);
    // Starts a position fragment with the path and advances one character,
    // so that the builder's current range lies at the element.
    void mark(const std::string& path);

    bool rootIsNta() const { return rootIsNta_; }

    // Throws XmlDocumentError with the message at the current path.
    [[noreturn]] void fail(const char* message) const;

private:
    struct ReaderFree {
        void operator()(_xmlTextReader* reader) const;
    };
    // One level of the element stack; last is -1 while no element started.
    struct Level {
        int32_t last = -1;
        std::array<int32_t, TAG_COMMENT + 1> started{};
    };

    bool readTemplate();
    void readTemplateBody(const std::string& path);
    bool readLocation();
    bool readBranchpoint();
    bool readTransition();
    bool readLabel(bool required, int32_t expectedKind);
    bool readChart();
    void readChartBody(const std::string& path);
    bool readInstance();
    void readPrechart();
    bool readMessage();
    bool readCondition();
    bool readLscUpdate();
    int32_t readChartLocation();
    bool inPrechart(int32_t location) const;
    void readQueries(QueryList& queries);
    void readQuery(QueryList& queries);
    std::string readElementText(int32_t tag);
    void skipToStructure();
    bool atStartOf(int32_t tag) const;
    std::string readEndpoint(int32_t tag, const char* missing);
    void readDeclarations();
    void reportTypeException(const std::exception& e);
    // currentPath over the first levels of the element stack only.
    std::string pathDown(size_t levels, int32_t stop) const;
    void leaveElement();

    std::unique_ptr<_xmlTextReader, ReaderFree> reader_;
    std::map<std::string, std::string> idTable_;
    ParserBuilder& builder_;
    bool newSyntax_;
    std::vector<Level> elementStack_;
    bool rootIsNta_ = true;
    int32_t prechartLocation_ = -1;
    std::string chartType_;
    std::string chartMode_;
};

}  // namespace VESK
