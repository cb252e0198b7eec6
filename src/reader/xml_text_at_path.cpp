// Texts of document elements by source path (see xml_text_at_path.h).
#include "reader/xml_text_at_path.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "reader/document_prolog.h"
#include "reader/libxml_silence.h"

namespace VESK {

namespace {

// Parse options: the parser prints no errors or warnings and loads nothing over the network,
// XML_PARSE_HUGE lifts its size limits, and without XML_PARSE_NOENT entity references stay as
// reference nodes for ownText.
constexpr int kTreeOptions = XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NONET | XML_PARSE_HUGE;

// Names are ASCII only, and ':' is not a name character, so a prefixed step such as "/a:b" fails
// the split and is answered by XPath.
bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// Splits a source path into its steps; false for any other text.
template <typename Step>
bool splitSourcePath(const std::string& path, std::vector<Step>& steps) {
    // Example: "/nta/template[2]/name" gives steps {nta, 0}, {template, 2} and {name, 0}; "",
    // "nta", "/" and a trailing '/' all answer false.
    size_t i = 0, n = path.size();
    if (n == 0) return false;
    while (i < n) {
        if (path[i] != '/' || ++i == n || !isNameStart(path[i])) return false;
        size_t start = i;
        while (i < n && isNameChar(path[i])) ++i;
        Step step{path.substr(start, i - start), 0};
        if (i < n && path[i] == '[') {
            size_t digits = ++i;
            long position = 0;
            // The loop stops as soon as position passes INT_MAX, so the long cannot overflow
            // before the check below.
            while (i < n && path[i] >= '0' && path[i] <= '9' && position <= INT_MAX) {
                position = position * 10 + (path[i++] - '0');
            }
            // Empty brackets "[]", a missing ']' or a position above INT_MAX reject the whole
            // path.
            if (i == digits || i == n || path[i] != ']' || position > INT_MAX) return false;
            ++i;
            // Position 0 selects nothing; -1 keeps that apart from "no position".
            step.position = position == 0 ? -1 : static_cast<int>(position);
        }
        steps.push_back(std::move(step));
    }
    return true;
}

// The element's own text: its text and CDATA children, entity references as
// written.
std::string ownText(const xmlNode* element) {
    std::string text;
    for (const xmlNode* child = element->children; child; child = child->next) {
        if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) && child->content) {
            text += reinterpret_cast<const char*>(child->content);
        } else if (child->type == XML_ENTITY_REF_NODE && child->name) {
            // The reference is rebuilt as "&name;" from the node name rather than expanded.
            text += '&';
            text += reinterpret_cast<const char*>(child->name);
            text += ';';
        }
    }
    return text;
}

}  // namespace

DocumentTexts::DocumentTexts(const std::string& document) : document_(nullptr) {
    // xmlReadMemory takes an int length, so larger texts, like empty ones, leave document_ null
    // and every path answers the empty string.
    if (document.empty() || document.size() > static_cast<size_t>(INT_MAX)) return;
    LibxmlSilence quiet;
    // The silence object lives to the end of the constructor, so it also covers the parse below.
    if (declaresEntities(document.data(), document.size())) return;
    document_ = xmlReadMemory(document.data(), static_cast<int>(document.size()), nullptr, nullptr, kTreeOptions);
}

DocumentTexts::~DocumentTexts() {
    if (document_) xmlFreeDoc(document_);
}

const std::string& DocumentTexts::textAt(const std::string& path) const {
    // A function-local static, so the empty answer outlives any call and can be returned by
    // reference.
    static const std::string kNothing;
    if (!document_ || path.empty()) return kNothing;
    // Empty answers are cached too, so each path is resolved at most once per object.
    auto known = answers_.find(path);
    if (known != answers_.end()) return known->second;
    std::vector<Step> steps;
    std::string text;
    if (splitSourcePath(path, steps)) {
        // The walk starts at the document node, so the first step is matched against the root
        // element.
        const xmlNode* found = firstMatch(reinterpret_cast<const xmlNode*>(document_), steps, 0);
        if (found) text = ownText(found);
    } else {
        // Anything that is not a plain source path, such as "//name" or "/a/@b", goes to XPath.
        text = evaluateXPath(path);
    }
    // Values in an unordered_map keep their address when it rehashes, which is what lets earlier
    // returned references stay valid.
    return answers_.emplace(path, std::move(text)).first->second;
}

// The first node in document order that the steps from next on select below
// parent: the candidates of a step are in document order and their subtrees
// follow each other, so the first candidate with a match holds the first one.
const xmlNode* DocumentTexts::firstMatch(const xmlNode* parent, const std::vector<Step>& steps, size_t next) const {
    // All steps consumed: parent itself is the match.
    if (next == steps.size()) return parent;
    const Step& step = steps[next];
    const ChildIndex& index = childrenOf(parent);
    // Only the name of the probe pair is compared; the range is correct only because childrenOf
    // sorts by name.
    auto [first, last] = std::equal_range(index.begin(), index.end(), ChildIndex::value_type(step.name, nullptr),
                                          [](const auto& a, const auto& b) { return a.first < b.first; });
    if (step.position != 0) {
        // The -1 from "[0]" and positions beyond the same-named children select nothing; with
        // three children named "template", "[2]" follows first[1].
        if (step.position < 0 || step.position > last - first) return nullptr;
        return firstMatch(first[step.position - 1].second, steps, next + 1);
    }
    for (auto candidate = first; candidate != last; ++candidate) {
        if (const xmlNode* found = firstMatch(candidate->second, steps, next + 1)) return found;
    }
    return nullptr;
}

// Only elements without a namespace match a plain name, as in XPath.
const DocumentTexts::ChildIndex& DocumentTexts::childrenOf(const xmlNode* parent) const {
    // try_emplace creates the entry only on the first visit, so each parent is indexed once and
    // later calls reuse it.
    auto [entry, added] = children_.try_emplace(parent);
    if (!added) return entry->second;
    ChildIndex& index = entry->second;
    for (const xmlNode* child = parent->children; child; child = child->next) {
        // Elements with a namespace are left out, so a plain step never matches them.
        if (child->type == XML_ELEMENT_NODE && !child->ns && child->name) {
            index.emplace_back(reinterpret_cast<const char*>(child->name), child);
        }
    }
    // The stable sort keeps document order within one name, which both positions and the
    // first-match search rely on.
    std::stable_sort(index.begin(), index.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return index;
}

std::string DocumentTexts::evaluateXPath(const std::string& path) const {
    LibxmlSilence quiet;
    xmlXPathContextPtr context = xmlXPathNewContext(document_);
    if (!context) return std::string();
    // Invalid expressions must not print anything either.
    context->error = [](void*, xmlErrorPtr) {};
    std::string text;
    xmlXPathObjectPtr result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(path.c_str()), context);
    // Numbers, strings, booleans and empty node-sets answer the empty string.
    if (result && result->type == XPATH_NODESET && result->nodesetval && result->nodesetval->nodeNr > 0) {
        text = ownText(result->nodesetval->nodeTab[0]);
    }
    // The result is freed before the context it was evaluated in.
    if (result) xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
    return text;
}

std::string xmlTextAtPath(const char* document, const std::string& path) {
    // The answer is copied out because the reference would die with the temporary; a null document
    // becomes the empty text and so answers nothing.
    return DocumentTexts(document ? std::string(document) : std::string()).textAt(path);
}

}  // namespace VESK
