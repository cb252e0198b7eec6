// The text of a model document's element named by a source path.
//
// DocumentTexts parses one document once (libxml2 tree, default options,
// errors not printed) and then answers any number of paths by evaluating
// each as an XPath expression; a reply with many diagnostics builds one.
// The answer is the string value of the first selected node's own child
// list with entities substituted (the element's own text, not that of
// nested elements); every problem (malformed document, invalid path, no
// match, no text) answers the empty string.
#pragma once

#include <string>

struct _xmlDoc;

namespace VESK {

class DocumentTexts {
public:
    explicit DocumentTexts(const std::string& document);
    ~DocumentTexts();
    DocumentTexts(const DocumentTexts&) = delete;
    DocumentTexts& operator=(const DocumentTexts&) = delete;

    std::string textAt(const std::string& path) const;

private:
    _xmlDoc* document_;  // owned; null when the text is not XML
};

// One-shot form: parses the document and answers one path.
std::string xmlTextAtPath(const char* document, const std::string& path);

}  // namespace VESK
