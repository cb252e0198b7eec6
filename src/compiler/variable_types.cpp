// Types and variable declarations: array bounds, sizes and offsets of layout
// subtrees (compileTypes), the frame variables of functions and the other
// meta variables (declareVariable), and default initial values.
//
// Sizes and offsets count variable ids. An integer without a range that is
// not constant ranges over -32767..32767, as the type checker assumes.
#include "compiler/compiler.h"

#include "compiler/unranged_int.h"
#include "model/instance.h"
#include "runtime/element_name.h"
#include "runtime/runtime_errors.h"

#include <limits>

using namespace VESK;

namespace {

// Shared message for a range whose lower bound evaluates above its upper bound. It is used by
// integer ranges, array index ranges and free process parameters.
const char* const kBoundsReversed = "$Upper_bound_must_be_larger_than_lower_bound";

// Narrows the type's text span to the int32 start and end that CompileError takes, so the error
// points at the offending type.
[[noreturn]] void throwAt(const char* message, const type_t& type) {
    const textspan_t& span = type.span();
    throw CompileError(message, static_cast<int32_t>(span.start), static_cast<int32_t>(span.end));
}

bool isIntegerOrScalar(const type_t& type) { return type.hasKind(NK_INT) || type.hasKind(NK_SCALAR); }

}  // namespace

// Both ends of a range are evaluated as constants, and reversed ends are refused; e.g. a range
// [3,1] throws. An integer without a range gets the full int32 span when constant, otherwise
// kUnrangedIntMin..kUnrangedIntMax.
std::pair<int32_t, int32_t> Compiler::integerBounds(const type_t& type, bool constant) {
    if (type.hasKind(NK_RANGE)) {
        const auto [lower, upper] = type.bounds();
        const int32_t from = evaluateConstant(lower);
        const int32_t to = evaluateConstant(upper);
        if (from > to) throwAt(kBoundsReversed, type);
        return {from, to};
    }
    if (constant) return {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    return {kUnrangedIntMin, kUnrangedIntMax};
}

// Sizes here count variable ids. Children are compiled before their parent, because the parent's
// size and the children's offsets depend on the children's sizes.
void Compiler::compileTypes(Symbol* s) {
    const type_t& type = s->getType();
    // A reference occupies one id whatever it refers to, but the referent's subtree is still
    // compiled so its sizes and offsets exist.
    if (type.hasKind(NK_REF)) {
        if (Symbol* child = s->getFirstChild()) compileTypes(child);
        s->setSize(1);
    } else if (type.hasKind(NK_RECORD)) {
        // Field offsets are running sums of the earlier fields' sizes; e.g. fields of sizes 1, 3,
        // 2 get offsets 0, 1, 4 and the record size is 6. The sum is kept in 64 bits so the limit
        // test sees the overflow.
        int64_t size = 0;
        for (Symbol* child = s->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
            compileTypes(child);
            child->setOffset(static_cast<int32_t>(size));
            size += child->getSize();
            if (size > std::numeric_limits<int32_t>::max()) throwAt("$Array_too_large", type);
        }
        s->setSize(static_cast<int32_t>(size));
    } else if (type.hasKind(NK_ARRAY)) {
        Symbol* element = s->getFirstChild();
        compileTypes(element);
        const auto [lower, upper] = type.indexType().bounds();
        const int32_t from = evaluateConstant(lower);
        const int32_t to = evaluateConstant(upper);
        if (from > to) throwAt(kBoundsReversed, type);
        s->setArrayBounds(from, to);
        s->setOffset(0);
        // Computed in 64 bits; e.g. index range [2,5] with an element of size 3 gives 4 * 3 = 12
        // ids.
        const int64_t size = (static_cast<int64_t>(to) - from + 1) * element->getSize();
        if (size > std::numeric_limits<int32_t>::max()) throwAt("$Array_too_large", type);
        s->setSize(static_cast<int32_t>(size));
    } else if (type.hasKind(NK_PROCESS_SET)) {
        const auto* instance = static_cast<const instancedef_t*>(s->getPayload());
        if (instance == nullptr) throw Bug("Partial instance without its record");
        // One level of the first-child chain per unbound parameter receives that parameter's range
        // as array bounds. No size is set on this path.
        Symbol* level = s;
        for (int32_t k = 0; k < instance->unboundCount && level != nullptr; ++k) {
            const type_t parameterType = instance->parameters.entry(static_cast<uint32_t>(k)).declaredType();
            if (!parameterType.hasKind(NK_RANGE)) throw Bug("Free parameter without a range");
            const auto [lower, upper] = parameterType.bounds();
            const int32_t from = evaluateConstant(lower);
            const int32_t to = evaluateConstant(upper);
            if (from > to) throwAt(kBoundsReversed, parameterType);
            level->setArrayBounds(from, to);
            level = level->getFirstChild();
        }
    } else if (s->getFirstChild() == nullptr) {
        s->setSize(1);
    }
}

void Compiler::declareVariable(const std::string& prefix, Symbol* s, bool dynamic) {
    const std::string name = prefix + s->getName();
    const type_t& type = s->getType();
    // The symbol's first id is taken before anything is declared. Its size at the end is the
    // number of ids the declaration consumed.
    s->setAbsoluteOffset(nextVariableId(dynamic));
    if (s->isReference()) {
        // A reference becomes a single meta variable over 0..INT32_MAX starting at 0. Its
        // referent's types are compiled but not declared as variables.
        system_->addSystemMetaVariable(name, 0, std::numeric_limits<int32_t>::max(), 0, dynamic);
        if (Symbol* child = s->getFirstChild()) compileTypes(child);
    } else if (type.hasKind(NK_ARRAY)) {
        declareArray(name, s, dynamic);
    } else if (type.hasKind(NK_RECORD)) {
        for (Symbol* child = s->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
            // Record fields are declared under the record's name followed by a dot, so nested
            // fields get dotted paths.
            declareVariable(name + ".", child, dynamic);
        }
    } else {
        declareLeaf(VariableName(name), s, dynamic);
    }
    s->setSize(nextVariableId(dynamic) - s->getAbsoluteOffset());
}

// The elements of an array, refused first when they would not fit; elements
// that are single variables share one name record and their range.
void Compiler::declareArray(const std::string& name, Symbol* s, bool dynamic) {
    const type_t& type = s->getType();
    const auto [lower, upper] = type.indexType().bounds();
    const int32_t from = evaluateConstant(lower);
    const int32_t to = evaluateConstant(upper);
    s->setArrayBounds(from, to);
    // The cell requirement is checked before any element is declared, so a refused array declares
    // nothing.
    requireCells(declaredCells(s), dynamic, type.span());
    Symbol* element = s->getFirstChild();
    if (isSingleVariable(*element)) {
        // Every element shares one ElementRun built from the array name, the lower index and the
        // first id. Each element's VariableName refers to this run instead of carrying a name of
        // its own.
        const base::ObjectRef<ElementRun> run(new ElementRun(name, from, nextVariableId(dynamic), true));
        repeatingElement(element, [&] {
            // The counter is 64-bit, so i <= to still terminates when to is INT32_MAX.
            for (int64_t i = from; i <= to; ++i) {
                // The element Symbol's absolute offset and size are rewritten for each element.
                // After the loop they describe the last one.
                element->setAbsoluteOffset(nextVariableId(dynamic));
                declareLeaf(VariableName(run.get()), element, dynamic);
                element->setSize(nextVariableId(dynamic) - element->getAbsoluteOffset());
            }
        });
    } else {
        for (int64_t i = from; i <= to; ++i)
            declareVariable(elementName(name, static_cast<int32_t>(i)), element, dynamic);
    }
    // The element's relative offset within the array is reset to 0 after the declarations.
    element->setOffset(0);
}

// One variable (no array, record or reference) as a meta variable.
void Compiler::declareLeaf(VariableName name, Symbol* s, bool dynamic) {
    const type_t& type = s->getType();
    if (isIntegerOrScalar(type)) {
        const auto [lower, upper] = elementBoundsOf(s);
        // The lower bound doubles as the initial value; e.g. int[3,7] starts at 3.
        system_->addSystemMetaVariable(std::move(name), lower, upper, lower, dynamic);
    } else if (type.hasKind(NK_BOOL)) {
        system_->addSystemMetaVariable(std::move(name), 0, 1, 0, dynamic);
    } else if (type.hasKind(NK_CLOCK)) {
        throwAt("$Clock_type_not_allowed,_please_use_a_reference", type);
    } else if (type.hasKind(NK_CHANNEL)) {
        throwAt("$Channel_type_not_allowed,_please_use_a_reference", type);
    } else if (!type.hasKind(NK_DOUBLE)) {
        throw Bug("Cannot add variable");
    } else {
        system_->addSystemMetaFPVariable(std::move(name), 0.0, dynamic);
    }
}

// The bounds of an integer Symbol's type. The elements of one array share
// their type, so the array being allocated evaluates them once.
std::pair<int32_t, int32_t> Compiler::elementBoundsOf(Symbol* s) {
    const type_t& type = s->getType();
    const bool constant = type.hasKind(NK_CONSTANT);
    // Only the Symbol recorded in repeatedElement_ caches its bounds: the first call evaluates
    // them and later calls reuse the cached pair.
    if (s != repeatedElement_.element) return integerBounds(type, constant);
    if (!repeatedElement_.bounds) repeatedElement_.bounds = integerBounds(type, constant);
    return *repeatedElement_.bounds;
}

int32_t Compiler::defaultIntegerValue(const type_t& type) {
    if (!type.hasKind(NK_RANGE)) return 0;
    const auto [lower, upper] = type.bounds();
    const int32_t from = evaluateConstant(lower);
    const int32_t to = evaluateConstant(upper);
    // Zero when the range contains it, otherwise the lower bound; e.g. [-5,5] gives 0, [2,9] gives
    // 2, [-9,-2] gives -9.
    return to < 0 || from > 0 ? from : 0;
}

expression_t Compiler::defaultInitialiser(Symbol* s) {
    const type_t& type = s->getType();
    if (isIntegerOrScalar(type)) return expression_t::makeInt(defaultIntegerValue(type), NO_SPAN);
    if (type.hasKind(NK_RECORD)) {
        std::vector<expression_t> fields;
        for (Symbol* child = s->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
            fields.push_back(defaultInitialiser(child));
        }
        return expression_t::makeWithOperands(NK_LIST, fields, NO_SPAN, type_t());
    }
    if (type.hasKind(NK_ARRAY)) {
        const expression_t element = defaultInitialiser(s->getFirstChild());
        // The element's initialiser is built once and copied count times. A count at or below zero
        // yields an empty list.
        const int64_t count = static_cast<int64_t>(s->getArrayUpper()) - s->getArrayLower() + 1;
        std::vector<expression_t> elements(static_cast<size_t>(std::max<int64_t>(count, 0)), element);
        return expression_t::makeWithOperands(NK_LIST, elements, NO_SPAN, type_t());
    }
    // Doubles and clocks default to 0.0; every other kind, booleans included, defaults to integer
    // 0.
    if (type.hasKind(NK_DOUBLE) || type.hasKind(NK_CLOCK)) return expression_t::makeDouble(0.0, NO_SPAN);
    return expression_t::makeInt(0, NO_SPAN);
}

// The values defaultInitialiser's expression leaves when it is evaluated, in
// the same order on the same queues, without building or running its code:
// an array repeats its element's values, a record its fields' values.
void Compiler::queueDefaultValues(Symbol* s, int64_t times) {
    constexpr auto kStart = static_cast<int32_t>(NO_SPAN.start);
    constexpr auto kEnd = static_cast<int32_t>(NO_SPAN.end);
    const type_t& type = s->getType();
    // No copies means nothing is queued, including for records and arrays.
    if (times <= 0) return;
    if (isIntegerOrScalar(type)) {
        intQueue_.pushRun(defaultIntegerValue(type), times, kStart, kEnd);
    } else if (type.hasKind(NK_RECORD)) {
        // The fields are queued once, and each queue then repeats its own segment from the mark.
        // This avoids walking the fields once per copy.
        const size_t ints = intQueue_.mark();
        const size_t doubles = doubleQueue_.mark();
        for (Symbol* child = s->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
            queueDefaultValues(child, 1);
        }
        intQueue_.repeatFrom(ints, times);
        doubleQueue_.repeatFrom(doubles, times);
    } else if (type.hasKind(NK_ARRAY)) {
        const int64_t count = static_cast<int64_t>(s->getArrayUpper()) - s->getArrayLower() + 1;
        // Nesting multiplies the counts; e.g. 3 copies of an array of 4 integers queue one run of
        // 12 values.
        if (count > 0) queueDefaultValues(s->getFirstChild(), times * count);
    } else if (type.hasKind(NK_DOUBLE) || type.hasKind(NK_CLOCK)) {
        doubleQueue_.pushRun(0.0, times, kStart, kEnd);
    } else {
        intQueue_.pushRun(0, times, kStart, kEnd);
    }
}
