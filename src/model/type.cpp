// Type nodes: counting, factories, kind tests and navigation through the
// layers of a type (see type.h for the node layout).
#include "model/type.h"

#include <cassert>

namespace VESK {

struct type_t::node_t {
    // The handle that creates a node holds its first reference; copies share the node and raise
    // the count.
    int32_t refs = 1;
    nodekind_t kind = NK_UNKNOWN;
    textspan_t span;
    expression_t expr;
    std::vector<typechild_t> children;
};

// The child slots start empty with empty labels; the factories fill them in.
type_t::type_t(nodekind_t kind, textspan_t span, uint32_t childCount) : node_(new node_t()) {
    node_->kind = kind;
    node_->span = span;
    node_->children.resize(childCount);
}

type_t::type_t(const type_t& other) : node_(other.node_) {
    if (node_) ++node_->refs;
}

type_t& type_t::operator=(const type_t& other) {
    // Other's count is raised first, and old is a type_t over the former node, so its destructor
    // gives that reference up at the end of the call; a self-assignment therefore never drops the
    // count to zero in between.
    if (other.node_) ++other.node_->refs;
    type_t old(node_);
    node_ = other.node_;
    return *this;
}

type_t& type_t::operator=(type_t&& other) noexcept {
    // The guard keeps a self-move from releasing the node; a moved-from handle is left null.
    if (this != &other) {
        type_t old(node_);
        node_ = other.node_;
        other.node_ = nullptr;
    }
    return *this;
}

type_t::~type_t() {
    // A null handle, or a node still shared by another handle, is left alone.
    if (!node_ || --node_->refs != 0) return;
    while (!node_->children.empty()) node_->children.pop_back();  // last to first
    delete node_;
}

// A null handle reports NK_UNKNOWN.
nodekind_t type_t::kindCode() const { return node_ ? node_->kind : NK_UNKNOWN; }

uint32_t type_t::childCount() const { return node_ ? static_cast<uint32_t>(node_->children.size()) : 0; }

type_t type_t::child(uint32_t i) const {
    assert(node_ && i < node_->children.size());
    return node_->children[i].type;
}

// Returns a reference into the node's child vector, valid while this node is alive.
typechild_t& type_t::childSlot(uint32_t i) const {
    assert(node_ && i < node_->children.size());
    return node_->children[i];
}

const std::string& type_t::childLabel(uint32_t i) const { return childSlot(i).label; }

expression_t type_t::boundExpression() const {
    assert(node_);
    return node_->expr;
}

const textspan_t& type_t::span() const {
    assert(node_);
    return node_->span;
}

// --- kind tests -----------------------------------------------------------

bool type_t::isPrefixKind() const { return node_ && VESK::isPrefixKind(node_->kind); }

bool type_t::hasKind(nodekind_t kind) const {
    nodekind_t own = kindCode();
    // Nodes of these two kinds match only themselves and are never looked through.
    if (own == NK_PROCESS_VARIABLE || own == NK_UNNAMED_164) return kind == own;
    if (own == kind) return true;
    if (!node_ || node_->children.empty()) return false;
    // Prefix, range, reference and label layers are looked through by their first child, so a
    // label over a range over int has NK_INT. Arrays and records are not looked through: an array
    // of int does not.
    if (isPrefixKind() || own == NK_RANGE || own == NK_REF || own == NK_LABEL) {
        return node_->children[0].type.hasKind(kind);
    }
    return false;
}

// These tests nest, each accepting its own kind plus everything the one above it accepts: int,
// bool and process variable, then invariant, guard, constraint and formula.
bool type_t::isIntLike() const { return hasKind(NK_INT) || hasKind(NK_BOOL) || hasKind(NK_PROCESS_VARIABLE); }
bool type_t::isInvariantLike() const { return hasKind(NK_INVARIANT) || isIntLike(); }
bool type_t::isGuardLike() const { return hasKind(NK_GUARD) || isInvariantLike(); }
bool type_t::isConstraintLike() const { return hasKind(NK_CONSTRAINT) || isGuardLike(); }
bool type_t::isFormulaLike() const { return hasKind(NK_FORMULA) || isConstraintLike(); }
bool type_t::isIntegerValued() const { return hasKind(NK_UNNAMED_125) || hasKind(NK_INT); }

bool type_t::isFullyConstant() const { return node_ && fullyConstant(); }

// A record is constant only if every field is, so an empty record counts as constant. Other kinds
// follow their first child until a constant layer is met; a childless leaf such as plain int is
// not constant.
bool type_t::fullyConstant() const {
    if (!node_) return false;
    switch (node_->kind) {
    case NK_RECORD:
        for (const typechild_t& c : node_->children) {
            if (!c.type.fullyConstant()) return false;
        }
        return true;
    case NK_CONSTANT: return true;
    case NK_PROCESS:
    case NK_INSTANCE:
    case NK_FUNCTION:
    case NK_LSC_INSTANCE: return false;
    default: return !node_->children.empty() && node_->children[0].type.fullyConstant();
    }
}

// Any constant layer along the first-child chain makes the type not fully mutable, while a
// childless leaf or a null type counts as mutable.
bool type_t::isFullyMutable() const {
    if (!node_) return true;
    switch (node_->kind) {
    case NK_CONSTANT:
    case NK_PROCESS:
    case NK_INSTANCE:
    case NK_FUNCTION:
    case NK_LSC_INSTANCE: return false;
    case NK_RECORD:
        for (const typechild_t& c : node_->children) {
            if (!c.type.isFullyMutable()) return false;
        }
        return true;
    default: return node_->children.empty() || node_->children[0].type.isFullyMutable();
    }
}

// --- navigation -----------------------------------------------------------

namespace {

// Looks through prefix, named-type and reference layers (not ranges).
type_t stripWrappers(type_t t) {
    // Stops at a range, unlike core(), so a range layer is what is left when one is met.
    while (!t.isNull() && t.childCount() > 0 &&
           (t.isPrefixKind() || t.kindCode() == NK_LABEL || t.kindCode() == NK_REF)) {
        t = t.child(0);
    }
    return t;
}

}  // namespace

type_t type_t::core() const {
    type_t t = *this;
    // Peels prefix, range, label and reference layers along first children, stopping at a layer
    // without children.
    while (!t.isNull() && t.childCount() > 0 &&
           (t.isPrefixKind() || t.kindCode() == NK_RANGE || t.kindCode() == NK_LABEL || t.kindCode() == NK_REF)) {
        t = t.child(0);
    }
    return t;
}

type_t type_t::indexType() const {
    type_t t = stripWrappers(*this);
    assert(t.kindCode() == NK_ARRAY);
    // Child 1 of an array is the size type that makeArray stores there.
    return t.child(1);
}

uint32_t type_t::fieldCount() const { return stripWrappers(*this).childCount(); }

const std::string& type_t::fieldLabel(uint32_t i) const {
    const type_t* t = this;
    // Walks by pointer, so no handles are copied; the returned label lives in a node reachable
    // from this type.
    while (!t->isNull() && t->childCount() > 0 &&
           (t->isPrefixKind() || t->kindCode() == NK_LABEL || t->kindCode() == NK_REF)) {
        t = &t->node_->children[0].type;
    }
    return t->childLabel(i);
}

int32_t type_t::fieldIndexOf(const std::string& name) const {
    // Uses core(), so ranges are looked through as well; the first matching label wins. For a
    // record {x, y}, "y" gives 1, and an unknown name gives -1.
    type_t t = core();
    for (uint32_t i = 0; i < t.childCount(); ++i) {
        if (t.childLabel(i) == name) return static_cast<int32_t>(i);
    }
    return -1;
}

std::pair<expression_t, expression_t> type_t::bounds() const {
    type_t t = *this;
    // Follows first children down to the first range layer; the type must contain one along that
    // chain.
    while (t.kindCode() != NK_RANGE) {
        assert(t.childCount() > 0);
        t = t.child(0);
    }
    // Children 1 and 2 of a range are the childless leaves holding the bounds that makeRange
    // built.
    return {t.child(1).boundExpression(), t.child(2).boundExpression()};
}

type_t type_t::innermostElement() const {
    type_t t = core();
    while (t.kindCode() == NK_ARRAY) t = t.child(0).core();
    return t;
}

namespace {

// Child `index` of the first array or record layer, with the prefixes met
// on the way kept around it.
type_t partKeepingPrefixes(const type_t& t, uint32_t index) {
    assert(!t.isNull());
    nodekind_t k = t.kindCode();
    // Labels and references are dropped from the result, while each prefix met is rebuilt around
    // the part in the same order, with no span.
    if (k == NK_LABEL || k == NK_REF) return partKeepingPrefixes(t.child(0), index);
    if (t.isPrefixKind() && t.childCount() > 0) {
        return type_t::makePrefixed(partKeepingPrefixes(t.child(0), index), k, NO_SPAN);
    }
    return t.child(index);
}

}  // namespace

type_t type_t::elementType() const { return partKeepingPrefixes(*this, 0); }

type_t type_t::fieldType(uint32_t i) const { return partKeepingPrefixes(*this, i); }

type_t type_t::relabel(const std::string& oldName, const std::string& newName) const {
    if (!node_) return type_t();
    // Builds a full copy of the tree with fresh nodes and the same spans and expressions, leaving
    // the original untouched.
    type_t copy(node_->kind, node_->span, childCount());
    copy.node_->expr = node_->expr;
    for (uint32_t i = 0; i < childCount(); ++i) {
        copy.node_->children[i].label = node_->children[i].label;
        copy.node_->children[i].type = node_->children[i].type.relabel(oldName, newName);
    }
    // Only the child label of a label layer is renamed; record, function and typedef labels keep
    // their names.
    if (node_->kind == NK_LABEL && copy.childCount() == 1 && copy.node_->children[0].label == oldName) {
        copy.node_->children[0].label = newName;
    }
    return copy;
}

type_t type_t::substitute(const binding_t& binding, const expression_t& replacement) const {
    if (!node_) return type_t();
    type_t copy(node_->kind, node_->span, childCount());
    for (uint32_t i = 0; i < childCount(); ++i) {
        copy.node_->children[i].label = node_->children[i].label;
        copy.node_->children[i].type = node_->children[i].type.substitute(binding, replacement);
    }
    // The substitution applies to the bound expressions of range leaves; nodes without an
    // expression stay without one.
    if (!node_->expr.isNull()) copy.node_->expr = node_->expr.substitute(binding, replacement);
    return copy;
}

// --- factories ------------------------------------------------------------

type_t type_t::makePrimitive(nodekind_t kind, textspan_t span) { return type_t(kind, span, 0); }

type_t type_t::makePrefixed(const type_t& type, nodekind_t prefix, textspan_t span) {
    type_t t(prefix, span, 1);
    t.node_->children[0].type = type;
    return t;
}

type_t type_t::makeLabelled(const type_t& type, const std::string& name, textspan_t span) {
    type_t t(NK_LABEL, span, 1);
    // The name goes in the label of the sole child, which is where relabel looks for it.
    t.node_->children[0] = {name, type};
    return t;
}

type_t type_t::makeRange(const type_t& base, const expression_t& lower, const expression_t& upper, textspan_t span) {
    type_t t(NK_RANGE, span, 3);
    t.node_->children[0].type = base;
    // Bounds are stored as childless NK_UNKNOWN leaves at children 1 and 2, with the base at 0,
    // all sharing the range's span.
    type_t low(NK_UNKNOWN, span, 0);
    low.node_->expr = lower;
    type_t high(NK_UNKNOWN, span, 0);
    high.node_->expr = upper;
    t.node_->children[1].type = low;
    t.node_->children[2].type = high;
    return t;
}

type_t type_t::makeArray(const type_t& element, const type_t& size, textspan_t span) {
    type_t t(NK_ARRAY, span, 2);
    t.node_->children[0].type = element;
    t.node_->children[1].type = size;
    return t;
}

type_t type_t::makeRecord(const std::vector<type_t>& fields, const std::vector<std::string>& labels, textspan_t span) {
    type_t t(NK_RECORD, span, static_cast<uint32_t>(fields.size()));
    for (size_t i = 0; i < fields.size(); ++i) {
        t.node_->children[i].type = fields[i];
        // Labels beyond the number of fields are ignored, and fields without a label keep an empty
        // one.
        if (i < labels.size()) t.node_->children[i].label = labels[i];
    }
    return t;
}

type_t type_t::makeFunction(const type_t& result, const std::vector<type_t>& parameters,
                            const std::vector<std::string>& labels, textspan_t span) {
    // The result type takes child 0 and the parameters shift up by one, so f(int a, bool b) has
    // three children: the result, a and b.
    type_t t(NK_FUNCTION, span, static_cast<uint32_t>(parameters.size() + 1));
    t.node_->children[0].type = result;
    for (size_t i = 0; i < parameters.size(); ++i) {
        t.node_->children[i + 1].type = parameters[i];
        if (i < labels.size()) t.node_->children[i + 1].label = labels[i];
    }
    return t;
}

type_t type_t::makeTypeDefinition(const std::string& name, const type_t& type, textspan_t span) {
    type_t t(NK_TYPEDEF, span, 1);
    t.node_->children[0] = {name, type};
    return t;
}

type_t type_t::fromScope(nodekind_t kind, const scope_t& parameters, textspan_t span) {
    // A null scope yields a node with no children; otherwise there is one child per binding,
    // labelled with its spelling.
    uint32_t n = parameters.isNull() ? 0 : parameters.count();
    type_t t(kind, span, n);
    for (uint32_t i = 0; i < n; ++i) {
        binding_t b = parameters.entry(i);
        t.node_->children[i] = {b.spelling(), b.declaredType()};
    }
    return t;
}

type_t type_t::makeProcess(const scope_t& parameters, textspan_t span) {
    return fromScope(NK_PROCESS, parameters, span);
}

type_t type_t::makeInstance(const scope_t& parameters, textspan_t span) {
    return fromScope(NK_INSTANCE, parameters, span);
}

type_t type_t::makeLscInstance(const scope_t& parameters, textspan_t span) {
    return fromScope(NK_LSC_INSTANCE, parameters, span);
}

type_t type_t::makeProcessSet(const type_t& instance, textspan_t span) {
    // Copies the instance type's labelled child slots under the set kind; a null instance has no
    // children, so the set has none.
    type_t t(NK_PROCESS_SET, span, instance.childCount());
    for (uint32_t i = 0; i < instance.childCount(); ++i) t.node_->children[i] = instance.node_->children[i];
    return t;
}

}  // namespace VESK
