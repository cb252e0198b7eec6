// Reading the queries element of a model document into a query list (see
// xml_reader.h for the reader's state).
//
// Expected structure after the system element, within the root:
//   queries: query*
//   query:   formula?, comment (each holding text or nothing)
// The reading never leaves the element it is in: an empty queries element,
// an empty query and an empty formula or comment are recognised where they
// stand instead of being searched past, so the root's end is never passed.
#include <libxml/xmlreader.h>

#include "reader/query_list.h"
#include "reader/xml_reader.h"

namespace VESK {

bool XMLReader::atStartOf(int32_t tag) const { return nodeType() == ELEMENT && currentTag() == tag; }

// Passes over every node that is neither an element start or end nor text
// (white space, comments, processing instructions).
void XMLReader::skipToStructure() {
    while (nodeType() != ELEMENT && nodeType() != END_ELEMENT && nodeType() != TEXT) advance();
}

// Pre: the current node starts an element with the tag. Answers its text
// (empty when it has none) and leaves the reader after the element's end,
// or at whatever unexpected node follows the text inside it.
std::string XMLReader::readElementText(int32_t tag) {
    bool empty = xmlTextReaderIsEmptyElement(reader_.get()) == 1;
    advance();
    if (empty) return std::string();
    std::string text;
    if (isText()) {
        text = textValue();
        advance();
    }
    if (atEndOf(tag)) advance();
    return text;
}

void XMLReader::readQueries(QueryList& queries) {
    if (isText()) advance();  // the system element's text
    if (atEndOf(TAG_SYSTEM)) advance();
    skipToStructure();
    if (!atStartOf(TAG_QUERIES) || xmlTextReaderIsEmptyElement(reader_.get()) == 1) return;
    for (;;) {
        advance();
        skipToStructure();
        if (nodeType() == END_ELEMENT && currentTag() == TAG_QUERIES) return;
        if (!atStartOf(TAG_QUERY)) fail("Only <query> allowed in <queries>");
        readQuery(queries);
    }
}

// Pre: the current node starts a query element. Post: the reader stands on
// the query's end.
void XMLReader::readQuery(QueryList& queries) {
    if (xmlTextReaderIsEmptyElement(reader_.get()) == 1) fail("Missing <comment> in <query>");
    advance();
    skipToStructure();
    std::string formula;
    if (atStartOf(TAG_FORMULA)) {
        formula = readElementText(TAG_FORMULA);
        skipToStructure();
    }
    if (!atStartOf(TAG_COMMENT)) fail("Missing <comment> in <query>");
    std::string comment = readElementText(TAG_COMMENT);
    queries.add(formula, comment);
    skipToStructure();
    if (nodeType() != END_ELEMENT || currentTag() != TAG_QUERY) fail("Only <formula> and <comment> allowed in <query>");
}

}  // namespace VESK
