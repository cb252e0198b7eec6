// Type texts: the bracketed type text shown in diagnostics and quantifier
// domains, and the declaration text that writes a type back as
// modelling-language source.
#include <ostream>

#include "model/type.h"

namespace VESK {

namespace {

std::string numbered(nodekind_t kind) { return "type(" + std::to_string(kind) + ")"; }

}  // namespace

// Looks through prefix layers to the first that is not one, stopping at a prefix with no child. A
// named index type gives its name, and any other non-range gives its declaration text. For a range
// only the upper bound counts: a null upper gives an empty text, `N - 1` gives "N", the int
// constant 9 gives "10", and any other upper u gives "(u) + 1".
std::string arraySizeText(const type_t& index) {
    type_t t = index;
    while (t.isPrefixKind() && t.childCount() > 0) t = t.child(0);
    if (t.kindCode() == NK_LABEL && t.childCount() > 0) return t.childLabel(0);
    if (!t.hasKind(NK_RANGE)) return t.declarationText();
    expression_t upper = t.bounds().second;
    if (upper.isNull()) return "";
    if (upper.nodeKind() == NK_SUBTRACT && upper.operandCount() == 2) {
        const expression_t& one = upper.operandAt(1);
        if (!one.isNull() && one.nodeKind() == NK_CONSTANT && one.intValue() == 1) {
            return upper.operandAt(0).render(false);
        }
    }
    if (upper.nodeKind() == NK_CONSTANT && upper.typeOf().hasKind(NK_INT)) {
        return std::to_string(static_cast<int64_t>(upper.intValue()) + 1);
    }
    return "(" + upper.render(false) + ") + 1";
}

// A node with a bound expression (a bound holder of a range) renders as that expression in quotes.
// Any other node renders as its kind name or numbered fallback, then each child separated by a
// space and prefixed with "label:" when labelled, all in one pair of parentheses.
std::string type_t::render() const {
    if (isNull()) return "unknown";
    if (!boundExpression().isNull()) return "\"" + boundExpression().render(false) + "\"";
    const char* name = typeKindName(kindCode());
    std::string text = "(" + (name ? std::string(name) : numbered(kindCode()));
    for (uint32_t i = 0; i < childCount(); ++i) {
        text += " ";
        if (!childLabel(i).empty()) text += childLabel(i) + ":";
        text += child(i).render();
    }
    return text + ")";
}

std::string type_t::declarationText() const {
    if (isNull()) return "unknown";
    // Bound holders write nothing here; the range case reads both bounds itself through bounds().
    if (!boundExpression().isNull()) return "";
    switch (kindCode()) {
    case NK_RANGE: {
        std::string text = child(0).declarationText();
        auto [lower, upper] = bounds();
        // A range whose lower bound is the constant -32767 is written as its base alone, with no
        // bracketed bounds.
        if (!lower.isNull() && lower.intValue() == -32767 && lower.nodeKind() == NK_CONSTANT) return text;
        return text + "[" + lower.render(false) + "," + upper.render(false) + "]";
    }
    case NK_ARRAY: return child(0).declarationText() + "[" + arraySizeText(child(1)) + "]";
    case NK_LABEL: return childLabel(0);
    case NK_TYPEDEF: return "typedef " + child(0).declarationText() + " " + childLabel(0);
    default: break;
    }
    // Other kinds write their declaration name and children the way render does, but without the
    // surrounding parentheses.
    const char* name = declKindName(kindCode());
    std::string text = name ? std::string(name) : numbered(kindCode());
    for (uint32_t i = 0; i < childCount(); ++i) {
        text += " ";
        if (!childLabel(i).empty()) text += childLabel(i) + ":";
        text += child(i).declarationText();
    }
    return text;
}

std::ostream& operator<<(std::ostream& os, const type_t& type) { return os << type.render(); }

}  // namespace VESK
