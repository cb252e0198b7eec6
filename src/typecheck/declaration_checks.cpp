// Declared types, initialisers and the variables of the global and template
// declarations.
//
// verifyType walks a type layer by layer from the outside in, by the kind
// code of each layer, reporting at the layer it examines; underConst says
// that a const or meta prefix (or a record, whose fields count as constant)
// stands above, inRecord that the layer is a field of a record.
// verifyInitialiser rebuilds list initialisers of arrays and records as a new
// list node with one operand per element (arrays) or per field in field order
// (records, empty fields left null), typed with the declared type; the input
// list is left as it was.
#include <vector>

#include "typecheck/type_checker.h"
#include "typecheck/type_classes.h"
#include "typecheck/type_equivalence.h"

namespace VESK {

namespace {

bool isReferable(const type_t& t) {
    return t.isIntLike() || t.hasKind(NK_ARRAY) || t.hasKind(NK_RECORD) || t.hasKind(NK_CHANNEL) ||
           t.hasKind(NK_CLOCK) || t.hasKind(NK_SCALAR) || t.hasKind(NK_DOUBLE);
}

bool isHybridCapable(const type_t& t) {
    return t.hasKind(NK_CLOCK) || (t.hasKind(NK_ARRAY) && t.innermostElement().hasKind(NK_CLOCK));
}

type_t firstChild(const type_t& t) { return t.childCount() > 0 ? t.child(0) : type_t(); }

// The field name written before element i of a list initialiser: the
// builder labels the children of the list's own (record) type with them.
std::string fieldNameOf(const expression_t& list, uint32_t i) {
    type_t t = list.typeOf();
    if (t.kindCode() != NK_RECORD || i >= t.childCount()) return std::string();
    return t.childLabel(i);
}

bool isList(const expression_t& e) { return !e.isNull() && e.nodeKind() == NK_LIST; }

// Number of fields of a record type; 0 for every other type.
uint32_t recordFieldCount(const type_t& t) { return t.hasKind(NK_RECORD) ? t.core().childCount() : 0; }

// One bound of a range: an int known at compile time. An ill-typed bound has
// been reported by its typing rules.
void verifyRangeBound(TypeChecker& checker, const expression_t& bound) {
    if (!checker.annotateExpression(bound)) return;
    if (!hasIntType(bound)) checker.errorAtExpression(bound, "$Integer_expected");
    if (!checker.knownAtCompileTime(bound)) checker.errorAtExpression(bound, "$Must_be_computable_at_compile_time");
}

// Every element initialises the next slot; the number of elements is not
// compared with the size of the array.
expression_t arrayInitialiser(TypeChecker& checker, const type_t& type, const expression_t& list) {
    type_t element = type.elementType();
    std::vector<expression_t> slots(list.operandCount());
    for (uint32_t i = 0; i < list.operandCount(); ++i) {
        if (!fieldNameOf(list, i).empty()) {
            checker.errorAtExpression(list.operandAt(i), "$Field_name_not_allowed_in_array_initialiser");
        }
        slots[i] = checker.verifyInitialiser(element, list.operandAt(i));
    }
    return expression_t::makeWithOperands(NK_LIST, slots, list.span(), type);
}

// Named elements select their field; an unnamed element takes the field
// after the previous element's. A non-list initialiser gives no element.
expression_t recordInitialiser(TypeChecker& checker, const type_t& type, const expression_t& initialiser) {
    uint32_t fields = recordFieldCount(type);
    std::vector<expression_t> slots(fields);
    uint32_t elements = isList(initialiser) ? initialiser.operandCount() : 0;
    int32_t position = 0;
    for (uint32_t i = 0; i < elements; ++i, ++position) {
        const expression_t& element = initialiser.operandAt(i);
        std::string name = fieldNameOf(initialiser, i);
        if (!name.empty()) {
            position = type.fieldIndexOf(name);
            if (position < 0) {
                checker.errorAtExpression(element, "$Unknown_field");
                break;
            }
        }
        if (static_cast<uint32_t>(position) >= fields) {
            checker.errorAtExpression(element, "$Too_many_elements_in_initialiser");
            break;
        }
        if (slots[position].isNull()) {
            slots[position] = checker.verifyInitialiser(type.fieldType(position), element);
        } else {
            checker.errorAtExpression(element, "$Multiple_initialisers_for_field");
        }
    }
    for (const expression_t& slot : slots) {
        if (slot.isNull()) {
            checker.errorAtExpression(initialiser, "$Incomplete_initialiser");
            break;
        }
    }
    return expression_t::makeWithOperands(NK_LIST, slots, initialiser.span(), type);
}

}  // namespace

void TypeChecker::verifyType(const type_t& type, bool underConst, bool inRecord) {
    if (type.isNull()) return;
    switch (type.kindCode()) {
    case NK_CONSTANT:
    case NK_META:
        if (type.hasKind(NK_CLOCK)) {
            errorAtType(type, type.kindCode() == NK_CONSTANT ? "$Prefix_const_not_allowed_for_clocks"
                                                             : "$Prefix_meta_not_allowed_for_clocks");
        }
        verifyType(firstChild(type), true, inRecord);
        return;
    case NK_ARRAY: {
        type_t index = type.indexType();
        if (!index.hasKind(NK_RANGE)) {
            errorAtType(type, "$Invalid_array_size");
        } else {
            verifyType(index, false, false);
        }
        verifyType(firstChild(type), underConst, inRecord);
        return;
    }
    case NK_INT:
    case NK_BOOL: return;
    case NK_DOUBLE:
        if (inRecord) errorAtType(type, "$This_type_cannot_be_declared_inside_a_struct");
        return;
    case NK_RANGE:
        if (!type.hasKind(NK_INT) && !type.hasKind(NK_SCALAR)) errorAtType(type, "$Range_over_this_type_not_allowed");
        verifyRangeBound(*this, type.bounds().first);
        verifyRangeBound(*this, type.bounds().second);
        return;
    case NK_LABEL: verifyType(firstChild(type), underConst, inRecord); return;
    case NK_RECORD:
        for (uint32_t i = 0; i < type.childCount(); ++i) verifyType(type.child(i), true, true);
        return;
    case NK_REF:
        if (!isReferable(type)) errorAtType(type, "$Reference_to_this_type_not_allowed");
        verifyType(firstChild(type), underConst, inRecord);
        return;
    case NK_URGENT:
        if (!type.hasKind(NK_LOCATION) && !type.hasKind(NK_CHANNEL)) {
            errorAtType(type, "$Prefix_urgent_only_allowed_for_locations_and_channels");
        }
        verifyType(firstChild(type), underConst, inRecord);
        return;
    case NK_COMMITTED:
        if (!type.hasKind(NK_LOCATION)) errorAtType(type, "$Prefix_committed_only_allowed_for_locations");
        verifyType(firstChild(type), underConst, inRecord);
        return;
    case NK_BROADCAST:
        if (!type.hasKind(NK_CHANNEL)) errorAtType(type, "$Prefix_broadcast_only_allowed_for_channels");
        verifyType(firstChild(type), underConst, inRecord);
        return;
    case NK_HYBRID:
        if (!isHybridCapable(type)) errorAtType(type, "$Prefix_hybrid_only_allowed_for_clocks");
        verifyType(firstChild(type), underConst, inRecord);
        return;
    default:
        if (underConst) errorAtType(type, "$This_type_cannot_be_declared_const_or_meta");
        return;
    }
}

expression_t TypeChecker::verifyInitialiser(const type_t& type, const expression_t& initialiser) {
    if (canAssign(type, initialiser.typeOf(), true)) return initialiser;
    if (type.hasKind(NK_ARRAY) && isList(initialiser)) return arrayInitialiser(*this, type, initialiser);
    if (type.hasKind(NK_RECORD) || isList(initialiser)) return recordInitialiser(*this, type, initialiser);
    errorAtExpression(initialiser, "$Invalid_initialiser");
    return initialiser;
}

void TypeChecker::onVariable(variabledef_t& variable) {
    type_t type = variable.binding.declaredType();
    verifyType(type);
    expression_t initialiser = variable.initialiser;
    if (initialiser.isDynamicKind() || initialiser.containsDynamic()) {
        errorAtExpression(initialiser, "Dynamic constructions cannot be used as initialisers");
        return;
    }
    if (initialiser.isNull() || !annotateExpression(initialiser)) return;
    if (!knownAtCompileTime(initialiser)) {
        errorAtExpression(initialiser, "$Must_be_computable_at_compile_time");
        return;
    }
    if (initialiser.writesAnything()) {
        errorAtExpression(initialiser, "$Initialiser_must_be_side-effect_free");
        return;
    }
    variable.initialiser = verifyInitialiser(type, initialiser);
}

}  // namespace VESK
