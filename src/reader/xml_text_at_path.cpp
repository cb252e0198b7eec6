// Texts of document elements by source path (see xml_text_at_path.h).
#include "reader/xml_text_at_path.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <climits>
#include <cstring>

namespace VESK {

DocumentTexts::DocumentTexts(const std::string& document) : document_(nullptr) {
    if (document.empty() || document.size() > static_cast<size_t>(INT_MAX)) return;
    document_ = xmlReadMemory(document.data(), static_cast<int>(document.size()), nullptr, nullptr,
                              XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
}

DocumentTexts::~DocumentTexts() {
    if (document_) xmlFreeDoc(document_);
}

std::string DocumentTexts::textAt(const std::string& path) const {
    if (!document_ || path.empty()) return std::string();
    xmlXPathContextPtr context = xmlXPathNewContext(document_);
    if (!context) return std::string();
    // Invalid expressions must not print anything either.
    context->error = [](void*, xmlErrorPtr) {};
    std::string text;
    xmlXPathObjectPtr result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(path.c_str()), context);
    if (result && result->nodesetval && result->nodesetval->nodeNr > 0) {
        xmlNodePtr node = result->nodesetval->nodeTab[0];
        xmlChar* value = xmlNodeListGetString(document_, node->children, 1);
        if (value) {
            text = reinterpret_cast<const char*>(value);
            xmlFree(value);
        }
    }
    if (result) xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
    return text;
}

std::string xmlTextAtPath(const char* document, const std::string& path) {
    return DocumentTexts(document ? std::string(document) : std::string()).textAt(path);
}

}  // namespace VESK
