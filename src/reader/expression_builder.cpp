// Expression builder: state, scope frames, name resolution, constants,
// identifiers, types, positions and diagnostics.
//
// Types are built in layers: a base type, a range layer holding the bounds,
// label layers for named types and prefix layers for const, urgent,
// broadcast, meta and hybrid; this file makes every primitive, integer,
// scalar-set and named type the readers announce.
#include "reader/expression_builder.h"

#include <boost/format.hpp>

#include <stdexcept>

namespace VESK {

namespace {

constexpr int32_t kIntLimit = 32767;

// The readers announce every operand before the operation that takes it; a
// shortfall is a fault of the reader, reported as a logic error rather than
// read past the stack.
void require(bool holds, const char* what) {
    if (!holds) throw std::logic_error(what);
}

}  // namespace

ExpressionBuilder::ExpressionBuilder(TimedAutomataSystem& sys) : system(sys) {
    frames.push_back(system.globalDeclarations().scope);
}

ExpressionBuilder::~ExpressionBuilder() = default;

textspan_t ExpressionBuilder::defaultSpan() { return NO_SPAN; }

textspan_t ExpressionBuilder::currentSpan() const {
    return textspan_t{static_cast<uint32_t>(rangeStart()), static_cast<uint32_t>(rangeEnd())};
}

// ---------------------------------------------------------------------------
// Fragment stacks and frames

expression_t& ExpressionBuilder::fragmentAt(std::size_t depth) {
    require(depth < fragments.size(), "expression fragment stack underflow");
    return fragments[fragments.size() - 1 - depth];
}

expression_t ExpressionBuilder::popFragment() {
    require(!fragments.empty(), "expression fragment stack underflow");
    expression_t top = fragments.back();
    fragments.pop_back();
    return top;
}

std::vector<expression_t> ExpressionBuilder::popFragments(std::size_t count) {
    require(count <= fragments.size(), "expression fragment stack underflow");
    const auto first = fragments.end() - static_cast<std::ptrdiff_t>(count);
    std::vector<expression_t> taken(first, fragments.end());
    fragments.erase(first, fragments.end());
    return taken;
}

type_t ExpressionBuilder::popType() {
    require(!typeFragments.empty(), "type fragment stack underflow");
    type_t top = typeFragments.back();
    typeFragments.pop_back();
    return top;
}

expression_t ExpressionBuilder::admitted(const expression_t& expr) {
    if (expr.depth() <= kMaxExpressionDepth) return expr;
    // The tree is released here; a chain that goes on over the stand-in is
    // refused again at the same depth, silently.
    expression_t standIn = expression_t::makeInt(0, expr.span());
    standIn.assignType(expr.typeOf());
    standIn.markErrorReported();
    if (!expr.errorReported())
        reportError(
            boost::str(boost::format("Expression nested too deeply (more than %1% levels)") % kMaxExpressionDepth));
    return standIn;
}

void ExpressionBuilder::markTopErrorReported() {
    expression_t& top = fragmentAt(0);
    if (top.isNull() || top.errorReported()) return;
    expression_t copy = top.shallowCopy();
    copy.markErrorReported();
    top = copy;
}

bool ExpressionBuilder::findSymbol(const std::string& name, binding_t& out) const {
    return frames.back().lookup(name, out);
}

void ExpressionBuilder::enterScope(const scope_t& scope) { frames.push_back(scope); }

void ExpressionBuilder::leaveScope() {
    // The global frame stays: only frames pushed over it are ever left.
    if (frames.size() > 1) frames.pop_back();
}

void ExpressionBuilder::dropFragments(uint32_t count) { popFragments(count); }

expression_t ExpressionBuilder::integerConstant(int32_t value) const {
    return expression_t::makeInt(value, currentSpan());
}

type_t ExpressionBuilder::prefixedType(int32_t prefix, const type_t& type) const {
    const textspan_t span = currentSpan();
    switch (prefix) {
    case 1: return type_t::makePrefixed(type, NK_CONSTANT, span);
    case 2: return type_t::makePrefixed(type, NK_URGENT, span);
    case 4: return type_t::makePrefixed(type, NK_BROADCAST, span);
    case 6: return type_t::makePrefixed(type_t::makePrefixed(type, NK_URGENT, span), NK_BROADCAST, span);
    case 8: return type_t::makePrefixed(type, NK_META, span);
    case 16: return type_t::makePrefixed(type, NK_HYBRID, span);
    default: return type;
    }
}

variabledef_t* ExpressionBuilder::variableRecordOf(const binding_t& binding) {
    if (binding.payload() == nullptr) return nullptr;
    // Only variables carry a variabledef_t; every other declared thing
    // (function, template, instance, process, location, ...) has a type of
    // its own kind, so the payload is read as a variable record only when
    // the declared type is none of those.
    static constexpr nodekind_t kNotVariables[] = {NK_FUNCTION,      NK_TYPEDEF,      NK_PROCESS,   NK_PROCESS_SET,
                                                   NK_INSTANCE,      NK_LSC_INSTANCE, NK_LOCATION,  NK_BRANCHPOINT,
                                                   NK_INSTANCE_LINE, NK_MESSAGE,      NK_CONDITION, NK_UPDATE};
    const type_t type = binding.declaredType();
    for (nodekind_t kind : kNotVariables)
        if (type.hasKind(kind)) return nullptr;
    return static_cast<variabledef_t*>(const_cast<void*>(binding.payload()));
}

void ExpressionBuilder::collectDependencies(std::set<binding_t>& target, const expression_t& expr) {
    std::set<binding_t> work;
    expr.gatherReads(work, false);
    while (!work.empty()) {
        const binding_t binding = *work.begin();
        work.erase(work.begin());
        if (!target.insert(binding).second) continue;
        if (binding.isNull()) continue;
        if (variabledef_t* var = variableRecordOf(binding)) var->initialiser.gatherReads(work, false);
    }
}

// ---------------------------------------------------------------------------
// Positions and diagnostics

void ExpressionBuilder::recordPosition(uint32_t position, int32_t offset, int32_t line, const std::string& path) {
    system.recordPosition(position, offset, line, path);
}

void ExpressionBuilder::reportError(const std::string& message) {
    const textspan_t span = currentSpan();
    system.reportError(span.start, span.end, message, "");
}

void ExpressionBuilder::reportWarning(const std::string& message) {
    const textspan_t span = currentSpan();
    system.reportWarning(span.start, span.end, message);
}

bool ExpressionBuilder::isTypeName(const char* name) {
    binding_t binding;
    return findSymbol(name, binding) && binding.declaredType().kindCode() == NK_TYPEDEF;
}

bool ExpressionBuilder::isPropertyBuilder() { return false; }

// ---------------------------------------------------------------------------
// Types

void ExpressionBuilder::typeDuplicate() {
    require(!typeFragments.empty(), "type fragment stack underflow");
    pushType(typeFragments.back());
}

void ExpressionBuilder::typePop() { popType(); }

void ExpressionBuilder::typeVoid() { pushType(type_t::makePrimitive(NK_VOID, currentSpan())); }

void ExpressionBuilder::typeBool(int32_t prefix) {
    pushType(prefixedType(prefix, type_t::makePrimitive(NK_BOOL, currentSpan())));
}

void ExpressionBuilder::typeDouble(int32_t prefix) {
    pushType(prefixedType(prefix, type_t::makePrimitive(NK_DOUBLE, currentSpan())));
}

void ExpressionBuilder::typeChannel(int32_t prefix) {
    pushType(prefixedType(prefix, type_t::makePrimitive(NK_CHANNEL, currentSpan())));
}

void ExpressionBuilder::typeClock(int32_t prefix) {
    pushType(prefixedType(prefix, type_t::makePrimitive(NK_CLOCK, currentSpan())));
}

void ExpressionBuilder::typeInt(int32_t prefix) {
    const textspan_t span = currentSpan();
    type_t type = type_t::makePrimitive(NK_INT, span);
    // A constant integer has no range of its own; every other integer is
    // limited to -32767..32767.
    if (prefix != 1) {
        type = type_t::makeRange(type, expression_t::makeInt(-kIntLimit, span), expression_t::makeInt(kIntLimit, span),
                                 span);
    }
    pushType(prefixedType(prefix, type));
}

void ExpressionBuilder::typeBoundedInt(int32_t prefix) {
    const expression_t upper = popFragment();
    const expression_t lower = popFragment();
    const textspan_t span = currentSpan();
    pushType(prefixedType(prefix, type_t::makeRange(type_t::makePrimitive(NK_INT, span), lower, upper, span)));
}

void ExpressionBuilder::typeScalar(int32_t prefix) {
    exprNar(1);
    exprBinary(NK_SUBTRACT);
    const expression_t upper = popFragment();
    const textspan_t span = currentSpan();
    const expression_t lower = expression_t::makeInt(0, span);

    type_t type = type_t::makeRange(type_t::makePrimitive(NK_SCALAR, span), lower, upper, span);
    type = prefixedType(prefix, type);
    const int32_t number = scalarSetCount++;
    type = type_t::makeLabelled(type, "#scalarset" + std::to_string(number), span);
    if (currentTemplate != nullptr) {
        type = type_t::makeLabelled(type, currentTemplate->binding.spelling() + "::", span);
        collectDependencies(currentTemplate->restricted, upper);
    }
    pushType(type);
}

void ExpressionBuilder::typeName(int32_t prefix, const char* name) {
    binding_t binding;
    if (!findSymbol(name, binding) || binding.declaredType().kindCode() != NK_TYPEDEF) {
        // Keep the type stack balanced for the reader, which reports the throw.
        pushType(type_t::makePrimitive(NK_VOID, defaultSpan()));
        throw TypeException("$Identifier_is_undeclared_or_not_a_type_name");
    }
    const type_t defined = binding.declaredType().child(0);
    pushType(prefixedType(prefix, type_t::makeLabelled(defined, binding.spelling(), currentSpan())));
}

// ---------------------------------------------------------------------------
// Constants and identifiers

void ExpressionBuilder::exprNar(int32_t value) { pushFragment(expression_t::makeInt(value, currentSpan())); }

void ExpressionBuilder::exprTrue() {
    expression_t expr = expression_t::makeInt(1, currentSpan());
    expr.assignType(type_t::makePrimitive(NK_BOOL, defaultSpan()));
    pushFragment(expr);
}

void ExpressionBuilder::exprFalse() {
    expression_t expr = expression_t::makeInt(0, currentSpan());
    expr.assignType(type_t::makePrimitive(NK_BOOL, defaultSpan()));
    pushFragment(expr);
}

void ExpressionBuilder::exprDouble(double value) {
    expression_t expr = expression_t::makeDouble(value, defaultSpan());
    expr.assignType(type_t::makePrimitive(NK_DOUBLE, defaultSpan()));
    pushFragment(expr);
}

void ExpressionBuilder::exprId(const char* name) {
    binding_t binding;
    if (findSymbol(name, binding)) {
        pushFragment(expression_t::makeIdentifier(binding, currentSpan()));
        return;
    }
    // One fragment must stand where the identifier was expected.
    exprFalse();
    fragmentAt(0).markErrorReported();
    throw TypeException(boost::format("$Unknown_identifier: %1%") % name);
}

void ExpressionBuilder::exprDeadlock() { pushFragment(expression_t::makeDeadlock(currentSpan())); }

}  // namespace VESK
