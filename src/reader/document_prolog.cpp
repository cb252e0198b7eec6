// Prolog check for entity declarations (see document_prolog.h).
#include "reader/document_prolog.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <climits>

namespace VESK {

namespace {

// Each callback's context is the parser context itself; its _private field
// points to the answer.
void stopAtEntity(void* context, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    *static_cast<bool*>(parser->_private) = true;
    xmlStopParser(parser);
}

void stopAtRoot(void* context, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int,
                const xmlChar**) {
    xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
}

void stopAtRootSax1(void* context, const xmlChar*, const xmlChar**) {
    xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
}

void ignoreError(void*, xmlErrorPtr) {}

// Runs the prolog scan over a fresh parser context (consumed).
bool scan(xmlParserCtxtPtr parser) {
    if (!parser) return false;
    // Recover like the document reader, so that the scan sees every
    // declaration the reader would; no external subset, no network.
    xmlCtxtUseOptions(parser,
                      XML_PARSE_RECOVER | XML_PARSE_HUGE | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlSAXHandler handler{};
    handler.initialized = XML_SAX2_MAGIC;
    handler.entityDecl = stopAtEntity;
    handler.startElementNs = stopAtRoot;
    handler.startElement = stopAtRootSax1;
    handler.serror = ignoreError;
    bool declared = false;
    xmlSAXHandlerPtr own = parser->sax;
    parser->sax = &handler;
    parser->userData = parser;
    parser->_private = &declared;
    xmlParseDocument(parser);
    parser->sax = own;
    parser->_private = nullptr;
    // libxml2 may start a document of its own to hold the declarations.
    if (parser->myDoc) xmlFreeDoc(parser->myDoc);
    parser->myDoc = nullptr;
    xmlFreeParserCtxt(parser);
    return declared;
}

}  // namespace

bool declaresEntities(const char* document, size_t length) {
    if (!document || length == 0 || length > static_cast<size_t>(INT_MAX)) return false;
    return scan(xmlCreateMemoryParserCtxt(document, static_cast<int>(length)));
}

bool fileDeclaresEntities(const char* fileName) {
    if (!fileName) return false;
    return scan(xmlCreateFileParserCtxt(fileName));
}

}  // namespace VESK
