// Statement builder: array and structure types, type definitions, variables
// with their initialisers, initialiser lists, parameters and the dependency
// collection that fills a template's restricted set.
#include "reader/statement_builder.h"

#include <boost/format.hpp>

#include <stdexcept>

namespace VESK {

// ---------------------------------------------------------------------------
// Type predicates

bool containsConstantPart(const type_t& type) {
    // Answers from the outermost node only: a constant node answers true, a record asks each of
    // its fields, and any other node with children descends through its first child alone. A type
    // without children that is not constant answers false.
    if (type.kindCode() == NK_CONSTANT) return true;
    if (type.kindCode() == NK_RECORD) {
        for (uint32_t i = 0; i < type.childCount(); ++i)
            if (containsConstantPart(type.child(i))) return true;
        return false;
    }
    return type.childCount() > 0 && containsConstantPart(type.child(0));
}

// Arrays and records are looked through to their leaves, and each leaf is judged by which. An
// empty record answers true. Any value of which other than 0 or 1 asks for double.
bool hasOnlyLeavesOfKind(const type_t& type, int which) {
    const type_t base = type.core();
    if (base.kindCode() == NK_ARRAY) {
        // An array indexed by a scalar set fails for every value of which, so such an array is
        // never an allowed local type.
        if (base.child(1).hasKind(NK_SCALAR)) return false;
        return hasOnlyLeavesOfKind(base.child(0), which);
    }
    if (base.kindCode() == NK_RECORD) {
        for (uint32_t i = 0; i < base.childCount(); ++i)
            if (!hasOnlyLeavesOfKind(base.child(i), which)) return false;
        return true;
    }
    switch (which) {
    case 0: return base.isIntLike();
    case 1: return base.hasKind(NK_CLOCK);
    default: return base.hasKind(NK_DOUBLE);
    }
}

bool isAllowedLocalType(const type_t& type) {
    // All leaves must share one of the three kinds. A record with an int field and a clock field
    // fails all three checks.
    return hasOnlyLeavesOfKind(type, 0) || hasOnlyLeavesOfKind(type, 1) || hasOnlyLeavesOfKind(type, 2);
}

// ---------------------------------------------------------------------------
// Construction

StatementBuilder::StatementBuilder(TimedAutomataSystem& sys)
    : ExpressionBuilder(sys), parameterFrame(scope_t::makeRoot()) {
    currentTemplate = nullptr;
}

// Blocks still open when the builder is destroyed are released the same way as when a new function
// declaration begins.
StatementBuilder::~StatementBuilder() { discardOpenBlocks(); }

// ---------------------------------------------------------------------------
// Dependencies

void StatementBuilder::collectParameterDependencies(std::set<binding_t>& target, const expression_t& expr) {
    collectDependencies(target, expr);
}

void StatementBuilder::collectRangeBoundDependencies(std::set<binding_t>& target, const type_t& type) {
    // A range node contributes the bound expressions of its children 1 and 2 and then searches its
    // ranged base in child 0. Any other node passes the search on to all its children, so bounds
    // nested inside arrays and records are found too.
    if (type.kindCode() == NK_RANGE) {
        collectParameterDependencies(target, type.child(1).boundExpression());
        collectParameterDependencies(target, type.child(2).boundExpression());
        collectRangeBoundDependencies(target, type.child(0));
        return;
    }
    for (uint32_t i = 0; i < type.childCount(); ++i) collectRangeBoundDependencies(target, type.child(i));
}

// ---------------------------------------------------------------------------
// Array and structure types

void StatementBuilder::typeArrayOfSize(uint32_t count) {
    // The index type is the range 0 .. size - 1, announced through this
    // builder's own operations.
    const expression_t size = popFragment();
    // The size is taken off the fragment stack and pushed back between the two constants, so the
    // subtraction yields size - 1. For a size expression 5 the index type is built over 0 and 5 -
    // 1.
    exprNar(0);
    pushFragment(size);
    exprNar(1);
    exprBinary(NK_SUBTRACT);
    typeBoundedInt(0);
    typeArrayOfType(count + 1);
}

void StatementBuilder::typeArrayOfType(uint32_t count) {
    // The index is popped first, so count is measured from the top of the remaining type stack. A
    // count of 0 or one beyond the stack throws instead of indexing out of range.
    const type_t index = popType();
    if (count < 1 || count > typeFragments.size())
        throw std::logic_error("array element type missing from the type fragment stack");
    type_t& element = typeFragments[typeFragments.size() - count];
    // The element slot is overwritten in place, so the array type takes the element's position on
    // the stack.
    element = type_t::makeArray(element, index, currentSpan());
    // Inside a template, the range bounds of the index become dependencies in its restricted set.
    if (currentTemplate != nullptr) collectRangeBoundDependencies(currentTemplate->restricted, index);
    const bool integral = index.hasKind(NK_INT) || index.hasKind(NK_SCALAR);
    // This only reports: the array type stays built even when its index is refused.
    if (!integral || !index.hasKind(NK_RANGE))
        reportError("$Array_must_be_defined_over_an_integer_range_or_a_scalar_set");
}

void StatementBuilder::structField(const char* name) {
    const type_t type = popType();
    // A constant field is reported but still recorded, so the pending types and names stay in
    // step.
    if (type.hasKind(NK_CONSTANT)) reportError("$Constant_fields_not_allowed_in_struct");
    pendingFieldTypes.push_back(type);
    pendingFieldNames.emplace_back(name);
    // Array fields are judged by their innermost element.
    const type_t leaf = type.innermostElement();
    if (!leaf.hasKind(NK_RECORD) && !leaf.hasKind(NK_SCALAR) && !leaf.isIntLike())
        reportError("$Invalid_type_in_structure");
}

void StatementBuilder::typeStruct(int32_t prefix, uint32_t count) {
    if (count > pendingFieldTypes.size()) throw std::logic_error("fewer pending structure fields than announced");
    // Only the last count pending fields belong to this structure. With pending fields a, b, c and
    // count 2, the record holds b and c, and a stays pending for an enclosing structure.
    const auto first = static_cast<std::ptrdiff_t>(pendingFieldTypes.size() - count);
    const std::vector<type_t> fields(pendingFieldTypes.begin() + first, pendingFieldTypes.end());
    const std::vector<std::string> labels(pendingFieldNames.begin() + first, pendingFieldNames.end());
    pendingFieldTypes.resize(pendingFieldTypes.size() - count);
    pendingFieldNames.resize(pendingFieldNames.size() - count);
    pushType(prefixedType(prefix, type_t::makeRecord(fields, labels, currentSpan())));
}

// ---------------------------------------------------------------------------
// Declarations

void StatementBuilder::declTypeDef(const char* name) {
    // The duplicate is detected before the type is popped, and the type is popped before the
    // throw, so the type stack loses its entry even when the name is refused.
    const bool duplicate = frames.back().positionOfName(name) != -1;
    const type_t definition = type_t::makeTypeDefinition(name, popType(), currentSpan());
    if (duplicate) throw TypeException(boost::format("$Duplicate_definition_of %1%") % name);
    frames.back().declare(name, definition, nullptr);
}

void StatementBuilder::declVar(const char* name, bool hasInitialiser) {
    // The initialiser was pushed after the type, so it comes off first.
    const expression_t initialiser = hasInitialiser ? popFragment() : expression_t();
    const type_t type = popType();
    const bool allowed = isAllowedLocalType(type);
    // Each check only reports, and the variable is still entered below. A constant without an
    // initialiser is reported whatever its leaves are.
    if (hasInitialiser && !allowed) reportError("$Cannot_have_initialiser");
    if (!hasInitialiser && containsConstantPart(type)) reportError("$Constants_must_have_an_initialiser");
    if (currentFunction != nullptr && !allowed) reportError("$Type_is_not_allowed_in_functions");
    addVariable(type, name, initialiser);
}

void StatementBuilder::declFieldInit(const char* name) {
    expression_t& top = fragmentAt(0);
    // Wraps the element's type in a label carrying the field name, which declInitialieserList
    // later strips off again.
    top.assignType(type_t::makeLabelled(top.typeOf(), name, currentSpan()));
}

void StatementBuilder::declInitialieserList(uint32_t count) {
    std::vector<expression_t> elements = popFragments(count);
    std::vector<type_t> fields;
    std::vector<std::string> labels;
    fields.reserve(count);
    labels.reserve(count);
    // For {x: 1, 2}, the record gets field types int and int with labels "x" and "", and each
    // labelled element gets its unwrapped type back.
    for (expression_t& element : elements) {
        const type_t labelled = element.typeOf();
        if (labelled.kindCode() == NK_LABEL) {
            fields.push_back(labelled.child(0));
            labels.push_back(labelled.childSlot(0).label);
            element.assignType(labelled.child(0));
        } else {
            // Not labelled by declFieldInit: a positional element as it is.
            fields.push_back(labelled);
            labels.emplace_back();
        }
    }
    const type_t record = type_t::makeRecord(fields, labels, currentSpan());
    pushFragment(expression_t::makeWithOperands(NK_LIST, elements, currentSpan(), record));
}

void StatementBuilder::declParameter(const char* name, bool byReference) {
    type_t type = popType();
    // A reference parameter gets an NK_REF prefix around its type.
    if (byReference) type = type_t::makePrefixed(type, NK_REF, defaultSpan());
    // Parameters collect in parameterFrame until a function or template declaration takes them
    // over.
    parameterFrame.declare(name, type, nullptr);
}

}  // namespace VESK
