// The text of a model document's element named by a source path.
//
// DocumentTexts parses one document once (libxml2 tree, no entity
// substitution, nothing loaded from outside, errors not printed) and then
// answers any number of paths; a reply with many diagnostics builds one.
// The answer is the text of the first element the path selects, taken from
// the element's own child list (its text and CDATA, not the text of nested
// elements); an entity reference is quoted as written, never expanded, and
// a document that declares entities answers nothing at all
// (document_prolog.h). Every problem (malformed document, invalid path, no
// match, no text) answers the empty string.
//
// Source paths as the document reader builds them ("/nta/template[2]/name",
// steps of a plain name with an optional 1-based position) are answered
// without XPath: the element children of a parent are indexed by name the
// first time a path passes through that parent, and each path's answer is
// kept. So a reply costs time linear in the document plus the paths, however
// many diagnostics it holds. Any other path is evaluated as an XPath
// expression, with the same answer rules.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace VESK {

class DocumentTexts {
public:
    explicit DocumentTexts(const std::string& document);
    ~DocumentTexts();
    DocumentTexts(const DocumentTexts&) = delete;
    DocumentTexts& operator=(const DocumentTexts&) = delete;

    // The answer stays valid as long as this object.
    const std::string& textAt(const std::string& path) const;

private:
    struct Step {
        std::string name;
        int position;  // 1-based; 0 when the step has none
    };
    // Element children of one parent, ordered by name and, within a name,
    // in document order.
    using ChildIndex = std::vector<std::pair<std::string, const _xmlNode*>>;

    const _xmlNode* firstMatch(const _xmlNode* parent, const std::vector<Step>& steps, size_t next) const;
    const ChildIndex& childrenOf(const _xmlNode* parent) const;
    std::string evaluateXPath(const std::string& path) const;

    _xmlDoc* document_;  // owned; null when the text is not XML or declares entities
    mutable std::unordered_map<const _xmlNode*, ChildIndex> children_;
    mutable std::unordered_map<std::string, std::string> answers_;
};

// One-shot form: parses the document and answers one path.
std::string xmlTextAtPath(const char* document, const std::string& path);

}  // namespace VESK
