// Declaration and function text.
//
// A declaration is written C-style: the prefixes and the element type, then
// the name (with "&" for a reference parameter), then one "[size]" per array
// layer, so that arrays of bounded integers read back correctly
// ("int[0,10] a[5]"). Anonymous records are written as "struct { ... }" and
// list initialisers in braces.
#include "model/declaration_text.h"

#include "model/statement.h"

namespace VESK {

namespace {

// hybrid and meta get fixed words. Other kinds use declKindName, and a kind without a name prints
// as "type(N)" with its numeric kind, so an unknown prefix still appears in the text.
std::string prefixWord(nodekind_t kind) {
    switch (kind) {
    case NK_HYBRID: return "hybrid";
    case NK_META: return "meta";
    default: {
        const char* name = declKindName(kind);
        return name ? name : "type(" + std::to_string(kind) + ")";
    }
    }
}

// Records are expanded field by field through declaratorText, so prefixes and array dimensions of
// fields print as declarators too, as in "struct { int a; }".
std::string elementText(const type_t& t) {
    if (t.kindCode() != NK_RECORD) return t.declarationText();
    std::string text = "struct { ";
    for (uint32_t i = 0; i < t.childCount(); ++i) text += declaratorText(t.child(i), t.childLabel(i)) + "; ";
    return text + "}";
}

// Nested lists recurse, so a two-level initialiser prints as "{ { 1, 2 }, { 3, 4 } }"; a null
// expression goes to render like any other non-list.
std::string initialiserText(const expression_t& e) {
    if (e.isNull() || e.nodeKind() != NK_LIST) return e.render(false);
    std::string text = "{ ";
    for (uint32_t i = 0; i < e.operandCount(); ++i) {
        if (i > 0) text += ", ";
        text += initialiserText(e.operandAt(i));
    }
    return text + " }";
}

// Strips prefix and label layers from the declared type until it reaches the function node,
// stopping early at a node without children.
type_t functionType(const binding_t& b) {
    type_t t = b.declaredType();
    while (t.kindCode() != NK_FUNCTION && t.childCount() > 0 && (t.isPrefixKind() || t.kindCode() == NK_LABEL)) {
        t = t.child(0);
    }
    return t;
}

}  // namespace

std::string declaratorText(const type_t& type, const std::string& name) {
    std::string prefixes;
    bool reference = false;
    type_t t = type;
    for (;;) {
        nodekind_t k = t.kindCode();
        // A reference layer adds no prefix word; it only places "&" directly before the name.
        if (k == NK_REF && t.childCount() > 0) {
            reference = true;
        } else if (t.isPrefixKind() && k != NK_PROCESS_VARIABLE && k != NK_UNNAMED_164 && t.childCount() > 0) {
            prefixes += prefixWord(k) + " ";
        } else {
            break;
        }
        t = t.child(0);
    }
    std::string dims;
    // The outermost array layer is printed first, in C order: an array of 5 arrays of 3 prints as
    // "a[5][3]".
    while (t.kindCode() == NK_ARRAY && t.childCount() == 2) {
        dims += "[" + arraySizeText(t.child(1)) + "]";
        t = t.child(0);
    }
    return prefixes + elementText(t) + " " + (reference ? "&" : "") + name + dims;
}

std::string variableDeclarationText(const variabledef_t& variable) {
    std::string text = declaratorText(variable.binding.declaredType(), variable.binding.spelling());
    if (!variable.initialiser.isNull()) text += " = " + initialiserText(variable.initialiser);
    return text;
}

std::string writeFunctionDefinition(const functiondef_t& function) {
    type_t t = functionType(function.binding);
    std::string text = (t.childCount() > 0 ? t.child(0).declarationText() : std::string("void")) + " " +
                       function.binding.spelling() + "(";
    bool first = true;
    // Child 0 of the function type is the return type and the parameters start at child 1; an
    // unlabelled child is left out of the list.
    for (uint32_t i = 1; i < t.childCount(); ++i) {
        if (t.childLabel(i).empty()) continue;
        if (!first) text += ", ";
        text += declaratorText(t.child(i), t.childLabel(i));
        first = false;
    }
    text += ")\n{\n";
    // Local variables of every block of the body are written together at the top of the
    // definition, before the body's own text.
    for (const variabledef_t& v : function.localVariables) text += "    " + variableDeclarationText(v) + ";\n";
    if (function.body) text += function.body->render("    ");
    return text + "}";
}

}  // namespace VESK
