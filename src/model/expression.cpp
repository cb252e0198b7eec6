// Expression nodes: counting, factories, accessors, structural equality,
// copying, substitution and the double/clock/dynamic analyses.
#include "model/expression.h"

#include <algorithm>
#include <cassert>

#include "model/declarations.h"

namespace VESK {

// Reference-counted node shared by every expression_t handle that points to it. The handle that
// frees the last reference releases the node through destroy.
struct expression_t::node_t {
    int32_t refs = 1;
    textspan_t span;
    nodekind_t kind = NK_CONSTANT;
    // One storage holds the value whose meaning depends on the kind: the constant's value, the
    // member index of NK_MEMBER, the direction of NK_SYNC, or the operand count written by
    // makeWithOperands.
    union {
        int32_t i;
        double d;
    } value{0};
    bool isDouble = false;  // the value storage holds a double
    binding_t binding;
    type_t type;
    uint32_t count = 0;          // number of operands
    uint32_t depth = 1;          // 1 + the depth of the deepest operand
    bool errorReported = false;  // an error was reported here or below
    // An array of count handles allocated by makeNode; it is null for a leaf.
    expression_t* operands = nullptr;

    // Pre: destroy has released the operands (they are null).
    ~node_t() { delete[] operands; }
};

expression_t::expression_t(const expression_t& other) : node_(other.node_) {
    if (node_) ++node_->refs;
}

// The incoming node is counted before the old one is released, so assigning a handle to itself
// keeps the node alive.
expression_t& expression_t::operator=(const expression_t& other) {
    if (other.node_) ++other.node_->refs;
    expression_t old(node_);
    node_ = other.node_;
    return *this;
}

expression_t& expression_t::operator=(expression_t&& other) noexcept {
    if (this != &other) {
        expression_t old(node_);
        node_ = other.node_;
        other.node_ = nullptr;
    }
    return *this;
}

expression_t::~expression_t() {
    if (node_ && --node_->refs == 0) destroy(node_);
}

// Frees a tree with an explicit stack instead of recursion, so a very deep expression does not
// grow the call stack. A child that other handles still share is only decremented.
void expression_t::destroy(node_t* root) {
    // A leaf has no operands to release, so it is deleted without building the stack.
    if (root->count == 0) {
        delete root;
        return;
    }
    std::vector<node_t*> pending{root};
    while (!pending.empty()) {
        node_t* node = pending.back();
        pending.pop_back();
        for (uint32_t i = 0; i < node->count; ++i) {
            node_t* child = node->operands[i].node_;
            // Nulling the operand before its parent is deleted keeps the operand array's
            // destructor from releasing the child a second time.
            node->operands[i].node_ = nullptr;
            if (child && --child->refs == 0) {
                if (child->count == 0) {
                    delete child;
                } else {
                    pending.push_back(child);
                }
            }
        }
        delete node;
    }
}

// Recomputes depth and the error flag from the direct operands only, skipping null ones; operands
// of depth 1 and 3 give depth 4. The flag can only be raised here, never cleared.
void expression_t::settle() {
    uint32_t deepest = 0;
    bool reported = false;
    for (uint32_t i = 0; i < node_->count; ++i) {
        const node_t* operand = node_->operands[i].node_;
        if (!operand) continue;
        deepest = std::max(deepest, operand->depth);
        reported = reported || operand->errorReported;
    }
    node_->depth = deepest + 1;
    node_->errorReported = node_->errorReported || reported;
}

// --- factories ------------------------------------------------------------

expression_t expression_t::makeNode(nodekind_t kind, uint32_t operands, textspan_t span, const type_t& type) {
    auto* node = new node_t();
    expression_t e(node);
    node->kind = kind;
    node->span = span;
    node->type = type;
    // Operands start as null handles; the factories fill them and then call settle.
    if (operands > 0) {
        node->operands = new expression_t[operands];
        node->count = operands;
    }
    return e;
}

expression_t expression_t::makeInt(int32_t value, textspan_t span) {
    expression_t e = makeNode(NK_CONSTANT, 0, span, type_t::makePrimitive(NK_INT, NO_SPAN));
    e.node_->value.i = value;
    return e;
}

expression_t expression_t::makeDouble(double value, textspan_t span) {
    expression_t e = makeNode(NK_CONSTANT, 0, span, type_t::makePrimitive(NK_DOUBLE, NO_SPAN));
    e.node_->value.d = value;
    e.node_->isDouble = true;
    return e;
}

expression_t expression_t::makeExit(textspan_t span) {
    return makeNode(NK_EXIT, 0, span, type_t::makePrimitive(NK_VOID, NO_SPAN));
}

// An unbound identifier gets a null type.
expression_t expression_t::makeIdentifier(const binding_t& binding, textspan_t span) {
    expression_t e = makeNode(NK_IDENTIFIER, 0, span, binding.isNull() ? type_t() : binding.declaredType());
    e.node_->binding = binding;
    return e;
}

expression_t expression_t::makeWithOperands(nodekind_t kind, const std::vector<expression_t>& operands, textspan_t span,
                                            const type_t& type) {
    expression_t e = makeNode(kind, static_cast<uint32_t>(operands.size()), span, type);
    for (size_t i = 0; i < operands.size(); ++i) e.node_->operands[i] = operands[i];
    e.node_->value.i = static_cast<int32_t>(operands.size());
    e.settle();
    return e;
}

expression_t expression_t::makeUnaryNode(nodekind_t kind, const expression_t& operand, textspan_t span,
                                         const type_t& type) {
    expression_t e = makeNode(kind, 1, span, type);
    e.node_->operands[0] = operand;
    e.settle();
    return e;
}

expression_t expression_t::makeBinaryNode(nodekind_t kind, const expression_t& left, const expression_t& right,
                                          textspan_t span, const type_t& type) {
    expression_t e = makeNode(kind, 2, span, type);
    e.node_->operands[0] = left;
    e.node_->operands[1] = right;
    e.settle();
    return e;
}

expression_t expression_t::makeTernaryNode(nodekind_t kind, const expression_t& first, const expression_t& second,
                                           const expression_t& third, textspan_t span, const type_t& type) {
    expression_t e = makeNode(kind, 3, span, type);
    e.node_->operands[0] = first;
    e.node_->operands[1] = second;
    e.node_->operands[2] = third;
    e.settle();
    return e;
}

expression_t expression_t::makeMember(const expression_t& operand, int32_t member, textspan_t span,
                                      const type_t& type) {
    // The member index is stored after makeUnaryNode has run settle, which leaves value untouched.
    expression_t e = makeUnaryNode(NK_MEMBER, operand, span, type);
    e.node_->value.i = member;
    return e;
}

expression_t expression_t::makeSync(const expression_t& channel, int32_t direction, textspan_t span) {
    expression_t e = makeUnaryNode(NK_SYNC, channel, span, type_t());
    e.node_->value.i = direction;
    return e;
}

expression_t expression_t::makeDeadlock(textspan_t span) {
    return makeNode(NK_DEADLOCK, 0, span, type_t::makePrimitive(NK_CONSTRAINT, NO_SPAN));
}

// --- accessors ------------------------------------------------------------

nodekind_t expression_t::nodeKind() const {
    assert(node_);
    return node_->kind;
}
const textspan_t& expression_t::span() const {
    assert(node_);
    return node_->span;
}
// Unlike the other accessors, which assert, these three accept a null handle and give 0 or false.
uint32_t expression_t::operandCount() const { return node_ ? node_->count : 0; }
uint32_t expression_t::depth() const { return node_ ? node_->depth : 0; }
bool expression_t::errorReported() const { return node_ && node_->errorReported; }
void expression_t::markErrorReported() {
    assert(node_);
    node_->errorReported = true;
}

const expression_t& expression_t::operandAt(uint32_t i) const {
    assert(node_ && i < node_->count);
    return node_->operands[i];
}

expression_t& expression_t::operandAtMutable(uint32_t i) {
    assert(node_ && i < node_->count);
    return node_->operands[i];
}

expression_t expression_t::operandCopy(uint32_t i) const { return operandAt(i); }
type_t expression_t::typeOf() const {
    assert(node_);
    return node_->type;
}
void expression_t::assignType(const type_t& type) {
    assert(node_);
    node_->type = type;
}
const binding_t& expression_t::binding() const {
    assert(node_);
    return node_->binding;
}

int32_t expression_t::intValue() const {
    assert(node_);
    if (node_->isDouble) {
        return node_->type.hasKind(NK_INT) ? static_cast<int32_t>(node_->value.d) : node_->value.d != 0.0;
    }
    return node_->type.hasKind(NK_INT) ? node_->value.i : node_->value.i != 0;
}

double expression_t::realValue() const {
    assert(node_);
    return node_->isDouble ? node_->value.d : static_cast<double>(node_->value.i);
}

int32_t expression_t::memberIndex() const {
    assert(node_);
    return node_->value.i;
}
int32_t expression_t::syncMode() const {
    assert(node_);
    return node_->value.i;
}

// --- analyses -------------------------------------------------------------

bool expression_t::isDynamicKind() const { return node_ && isDynamicNodeKind(node_->kind); }

// Looks only at the operands, at every depth, never at the node's own kind, so a dynamic node
// without dynamic operands gives false.
bool expression_t::containsDynamic() const {
    for (uint32_t i = 0; i < operandCount(); ++i) {
        const expression_t& op = node_->operands[i];
        if (op.isDynamicKind() || op.containsDynamic()) return true;
    }
    return false;
}

// A node counts when its type has the double kind, when its kind lies in the NK_COS to NK_FLOOR
// range, or when any operand counts; a null handle does not.
bool expression_t::involvesDouble() const {
    if (!node_) return false;
    if (node_->type.hasKind(NK_DOUBLE)) return true;
    if (node_->kind >= NK_COS && node_->kind <= NK_FLOOR) return true;
    for (uint32_t i = 0; i < node_->count; ++i) {
        if (node_->operands[i].involvesDouble()) return true;
    }
    return false;
}

bool expression_t::involvesClock() const {
    if (!node_) return false;
    if (node_->type.hasKind(NK_CLOCK)) return true;
    for (uint32_t i = 0; i < node_->count; ++i) {
        if (node_->operands[i].involvesClock()) return true;
    }
    return false;
}

// A null expression counts as true. Otherwise only an int-like constant whose intValue is 1
// counts: an int-typed 7 does not, but an int-like constant of another type holding 7 reads as 1
// and does.
bool expression_t::isLiteralTrue() const {
    if (!node_) return true;
    return node_->type.isIntLike() && node_->kind == NK_CONSTANT && intValue() == 1;
}

bool expression_t::sameAs(const expression_t& other) const {
    if (node_ == other.node_) return true;
    if (!node_ || !other.node_) return false;
    const node_t& p = *node_;
    const node_t& q = *other.node_;
    if (p.count != q.count || p.kind != q.kind || p.binding != q.binding) return false;
    if (p.isDouble != q.isDouble) return false;
    if (p.isDouble ? p.value.d != q.value.d : p.value.i != q.value.i) return false;
    for (uint32_t i = 0; i < p.count; ++i) {
        if (!p.operands[i].sameAs(q.operands[i])) return false;
    }
    return true;
}

// --- copies ---------------------------------------------------------------

expression_t expression_t::shallowCopy() const {
    // The new node shares the operand subtrees with the original; depth and the error flag are
    // copied as they are, without settle.
    assert(node_);
    expression_t e = makeNode(node_->kind, node_->count, node_->span, node_->type);
    e.node_->value = node_->value;
    e.node_->isDouble = node_->isDouble;
    e.node_->binding = node_->binding;
    for (uint32_t i = 0; i < node_->count; ++i) e.node_->operands[i] = node_->operands[i];
    e.node_->depth = node_->depth;
    e.node_->errorReported = node_->errorReported;
    return e;
}

// Each non-null operand is replaced by its own deep copy, so no node is shared with the original,
// while binding handles still refer to the same entries.
expression_t expression_t::deepCopy() const {
    expression_t e = shallowCopy();
    for (uint32_t i = 0; i < node_->count; ++i) {
        if (!node_->operands[i].isNull()) e.node_->operands[i] = node_->operands[i].deepCopy();
    }
    e.settle();
    return e;
}

// Rebuilds the whole tree even where from does not occur, and replaces the binding of any node
// that carries from, not only of identifiers.
expression_t expression_t::renameSymbol(const binding_t& from, const binding_t& to) const {
    expression_t e = shallowCopy();
    if (e.node_->binding == from) e.node_->binding = to;
    for (uint32_t i = 0; i < node_->count; ++i) {
        if (!node_->operands[i].isNull()) e.node_->operands[i] = node_->operands[i].renameSymbol(from, to);
    }
    e.settle();
    return e;
}

expression_t expression_t::rebindToScope(const scope_t& first, const scope_t& second) const {
    expression_t e = shallowCopy();
    if (!node_->binding.isNull()) {
        binding_t found;
        const std::string& name = node_->binding.name();
        // The name is looked up in first, and in second only when first is null or lacks it; found
        // in neither, the copy's binding is left null.
        if (!(!first.isNull() && first.lookup(name, found)) && !second.isNull()) second.lookup(name, found);
        e.node_->binding = found;
    }
    for (uint32_t i = 0; i < node_->count; ++i) {
        if (!node_->operands[i].isNull()) {
            e.node_->operands[i] = node_->operands[i].rebindToScope(first, second);
        }
    }
    e.settle();
    return e;
}

// Follows operand 0 through assignments, indexing, member access, pre-increments, syncs and calls,
// and operand 1 through inline-if and comma, down to an identifier; a[i].x = 3 gives a's binding.
// Any other kind gives a null binding.
binding_t expression_t::primarySymbol() const {
    assert(node_);
    nodekind_t k = node_->kind;
    if ((k >= NK_ASSIGN && k <= NK_SHIFT_RIGHT_ASSIGN) || k == NK_SCENARIO || k == NK_ARRAY || k == NK_PRE_INCREMENT ||
        k == NK_PRE_DECREMENT || k == NK_MEMBER || k == NK_SYNC || k == NK_CALL) {
        return node_->count > 0 && !node_->operands[0].isNull() ? node_->operands[0].primarySymbol() : binding_t();
    }
    if (k == NK_IDENTIFIER) return node_->binding;
    if (k == NK_INLINE_IF || k == NK_COMMA) {
        return node_->count > 1 && !node_->operands[1].isNull() ? node_->operands[1].primarySymbol() : binding_t();
    }
    return binding_t();
}

expression_t expression_t::substitute(const binding_t& binding, const expression_t& replacement) const {
    if (!node_) return expression_t();
    // The replacement node itself is returned and shared, not copied.
    if (node_->kind == NK_IDENTIFIER && node_->binding == binding) return replacement;
    // Leaves are returned as they are; every node with operands is copied, even when nothing under
    // it changes.
    if (node_->count == 0) return *this;
    expression_t e = shallowCopy();
    for (uint32_t i = 0; i < node_->count; ++i) {
        e.node_->operands[i] = node_->operands[i].substitute(binding, replacement);
    }
    e.settle();
    return e;
}

// --- read and write sets --------------------------------------------------

namespace {

// The function record a call's operand 0 designates, or nullptr.
const functiondef_t* calledFunction(const expression_t& call, type_t* functionType) {
    if (call.operandCount() == 0 || call.operandAt(0).isNull()) return nullptr;
    binding_t f = call.operandAt(0).primarySymbol();
    // A callee without payload or not of function type gives null, so such a call adds nothing to
    // the read and write sets.
    if (f.isNull() || f.payload() == nullptr) return nullptr;
    type_t t = f.declaredType();
    if (!t.hasKind(NK_FUNCTION)) return nullptr;
    if (functionType) *functionType = t;
    return static_cast<const functiondef_t*>(f.payload());
}

}  // namespace

// Walks the assigned path without recursion, except into the second operand of an inline-if. A
// three-operand inline-if contributes both branches, and a two-operand comma its last operand, so
// (c ? a : b[i]) = 1 adds a and b but not i.
void expression_t::gatherAssigned(std::set<binding_t>& writes) const {
    const expression_t* e = this;
    while (!e->isNull()) {
        nodekind_t k = e->node_->kind;
        if ((k >= NK_ASSIGN && k <= NK_SHIFT_RIGHT_ASSIGN) || k == NK_ARRAY || k == NK_PRE_INCREMENT ||
            k == NK_PRE_DECREMENT || k == NK_MEMBER || k == NK_SYNC) {
            if (e->node_->count < 1) return;
            e = &e->node_->operands[0];
        } else if (k == NK_IDENTIFIER) {
            writes.insert(e->node_->binding);
            return;
        } else if (k == NK_INLINE_IF && e->node_->count == 3) {
            e->node_->operands[1].gatherAssigned(writes);
            e = &e->node_->operands[2];
        } else if (k == NK_COMMA && e->node_->count == 2) {
            e = &e->node_->operands[1];
        } else {
            return;
        }
    }
}

void expression_t::gatherWrites(std::set<binding_t>& writes) const {
    if (!node_) return;
    // Operands are visited first, so nested assignments count too: a = (b = 1) adds b from the
    // inner node and then a from the outer one.
    for (uint32_t i = 0; i < node_->count; ++i) node_->operands[i].gatherWrites(writes);
    nodekind_t k = node_->kind;
    if ((k >= NK_ASSIGN && k <= NK_SHIFT_RIGHT_ASSIGN) || (k >= NK_POST_INCREMENT && k <= NK_PRE_DECREMENT)) {
        if (node_->count > 0) node_->operands[0].gatherAssigned(writes);
    } else if (k == NK_CALL) {
        type_t ftype;
        const functiondef_t* f = calledFunction(*this, &ftype);
        if (!f) return;
        writes.insert(f->changes.begin(), f->changes.end());
        // Child j of the function type lines up with operand j of the call. A non-constant
        // reference parameter adds what its argument would assign, so f(x[2]) with such a
        // parameter adds x besides the function's changes set.
        for (uint32_t j = 1; j < ftype.childCount() && j < node_->count; ++j) {
            type_t param = ftype.child(j);
            if (param.hasKind(NK_REF) && !param.isFullyConstant()) node_->operands[j].gatherAssigned(writes);
        }
    }
}

bool expression_t::writesAnything() const {
    std::set<binding_t> writes;
    gatherWrites(writes);
    return !writes.empty();
}

// Collects every bound identifier in the tree, plus the depends set of each resolved call. With
// markRandom, an NK_RANDOM node also adds the null binding as its marker.
void expression_t::gatherReads(std::set<binding_t>& reads, bool markRandom) const {
    if (!node_) return;
    for (uint32_t i = 0; i < node_->count; ++i) node_->operands[i].gatherReads(reads, markRandom);
    switch (node_->kind) {
    case NK_IDENTIFIER:
        // An identifier left unbound by rebindToScope reads nothing; the null
        // binding is reserved for marking random calls.
        if (!node_->binding.isNull()) reads.insert(node_->binding);
        break;
    case NK_CALL:
        if (const functiondef_t* f = calledFunction(*this, nullptr)) reads.insert(f->depends.begin(), f->depends.end());
        break;
    case NK_RANDOM:
        if (markRandom) reads.insert(binding_t());
        break;
    default: break;
    }
}

}  // namespace VESK
