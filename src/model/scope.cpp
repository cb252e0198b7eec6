// Scope handles: declaring, appending, looking up, moving and dropping
// bindings. A scope node clears the owner reference of the bindings it owns
// when it is destroyed (see symbols.h).
#include "model/model_exceptions.h"
#include "model/symbol_nodes.h"

#include <cassert>
#include <utility>

namespace VESK {

// Copying shares the node and adds one count; copying a null handle stays null and counts nothing.
scope_t::scope_t(const scope_t& other) : node_(other.node_) {
    if (node_) ++node_->refs;
}

scope_t& scope_t::operator=(const scope_t& other) {
    // Counting the source before releasing the old node keeps self-assignment from deleting the
    // node it is about to keep.
    if (other.node_) ++other.node_->refs;
    // The private constructor adopts the old node without counting, so this temporary's destructor
    // releases the reference that node_ held.
    scope_t old(node_);
    node_ = other.node_;
    return *this;
}

scope_t& scope_t::operator=(scope_t&& other) noexcept {
    if (this != &other) {
        // The old node is released at the end of this block, and the moved-from handle ends up
        // null.
        scope_t old(node_);
        node_ = other.node_;
        other.node_ = nullptr;
    }
    return *this;
}

scope_t::~scope_t() {
    // Only the last handle tears the node down; entries already moved to another scope by
    // transferTo keep their new owner, because only entries still pointing here are cleared.
    if (!node_ || --node_->refs != 0) return;
    for (binding_t& b : node_->bindings) {
        if (b.entry_->owner == node_) b.entry_->owner = nullptr;
    }
    // Deleting the node releases its binding handles and its counted enclosing scope, which may in
    // turn free that scope.
    delete node_;
}

scope_t scope_t::makeRoot() { return scope_t(new node_t()); }

scope_t scope_t::makeNested(const scope_t& enclosing) {
    node_t* node = new node_t();
    node->hasEnclosing = true;
    node->enclosing = enclosing;
    return scope_t(node);
}

uint32_t scope_t::count() const {
    assert(node_);
    return static_cast<uint32_t>(node_->bindings.size());
}

binding_t scope_t::entry(uint32_t i) const {
    assert(node_ && i < node_->bindings.size());
    return node_->bindings[i];
}

int32_t scope_t::positionOf(const binding_t& binding) const {
    assert(node_);
    for (size_t i = 0; i < node_->bindings.size(); ++i) {
        if (node_->bindings[i] == binding) return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t scope_t::positionOfName(const std::string& name) const {
    assert(node_);
    auto it = node_->names.find(name);
    return it == node_->names.end() ? -1 : it->second;
}

bool scope_t::lookup(const std::string& name, binding_t& result) const {
    // Walks outward through enclosing scopes; within one scope the name index yields the binding
    // appended last under that name.
    for (const node_t* node = node_; node; node = node->enclosing.node_) {
        auto it = node->names.find(name);
        if (it != node->names.end()) {
            result = node->bindings[it->second];
            return true;
        }
        if (!node->hasEnclosing) break;
    }
    return false;
}

binding_t scope_t::declare(const std::string& name, const type_t& type, void* payload) {
    assert(node_);
    // The entry starts with one count, which the private binding_t constructor adopts, so the
    // returned handle and the scope's own copy make two.
    auto* entry = new binding_t::entry_t();
    entry->owner = node_;
    entry->type = type;
    entry->payload = payload;
    entry->name = name;
    binding_t binding(entry);
    append(binding);
    return binding;
}

void scope_t::append(const binding_t& binding) {
    assert(node_ && !binding.isNull());
    node_->bindings.push_back(binding);
    // Unnamed bindings are stored but cannot be found by name; a repeated name repoints the index
    // to the newest binding, e.g. x appended at 0 and again at 3 leaves names[x] == 3.
    if (!binding.name().empty()) {
        node_->names[binding.name()] = static_cast<int32_t>(node_->bindings.size() - 1);
    }
}

void scope_t::appendAll(const scope_t& other) {
    assert(node_ && other.node_);
    // Copy first: appending a scope to itself must not walk a growing array.
    std::vector<binding_t> bindings = other.node_->bindings;
    // Owners stay as they were, since append never touches them; only declare, transferTo and drop
    // set an owner.
    for (const binding_t& b : bindings) append(b);
}

void scope_t::transferTo(const scope_t& target) {
    assert(node_ && target.node_);
    // Without this, moving into itself would push onto the vector being walked and then clear
    // everything.
    if (target == *this) return;
    for (const binding_t& b : node_->bindings) {
        target.node_->bindings.push_back(b);
        if (!b.name().empty()) {
            target.node_->names[b.name()] = static_cast<int32_t>(target.node_->bindings.size() - 1);
        }
        // The target becomes the owner, so the source's destructor no longer clears these entries.
        b.entry_->owner = target.node_;
    }
    node_->bindings.clear();
    node_->names.clear();
}

void scope_t::drop(const binding_t& binding) {
    assert(node_);
    // Rebuilding from a moved-out copy re-indexes the names: dropping b from [a, b, c] leaves [a,
    // c] with c at index 1; every equal handle is removed.
    std::vector<binding_t> old = std::move(node_->bindings);
    node_->bindings.clear();
    node_->names.clear();
    for (const binding_t& b : old) {
        if (b == binding) {
            // A dropped binding loses its owner only if it was this scope's, while every survivor
            // is re-owned by this scope.
            if (b.entry_->owner == node_) b.entry_->owner = nullptr;
            continue;
        }
        append(b);
        b.entry_->owner = node_;
    }
}

bool scope_t::hasEnclosing() const {
    assert(node_);
    return node_->hasEnclosing;
}

scope_t scope_t::enclosing() const {
    assert(node_);
    if (!node_->hasEnclosing) throw NoParentException();
    return node_->enclosing;
}

}  // namespace VESK
