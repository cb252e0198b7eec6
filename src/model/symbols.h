// Bindings and scopes: the symbol table of a parsed model.
//
// binding_t is a one-word counted handle on a shared entry {count, owning
// scope (uncounted), declared type, untyped payload (the declared record, not
// owned), name}. Bindings compare and order by entry identity, never by name,
// so sets of bindings iterate in a fixed but meaningless order.
//
// scope_t is a one-word counted handle on a shared scope node {count,
// has-enclosing flag, enclosing scope (counted), bindings in declaration
// order, name index from non-empty name to the index of the last binding
// appended under it}. A null handle is a valid "no scope".
//
// Lifetime: a scope counts its bindings and its enclosing scope; a binding
// does not count its owning scope. When a scope node goes away it clears the
// owner reference of every binding it owns, so a binding that outlives its
// scope (held by an expression after a quantifier scope was dropped) answers
// owner() with the null scope instead of a dangling one.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "model/type.h"

namespace VESK {

class scope_t;

class binding_t {
public:
    binding_t() = default;
    binding_t(const binding_t& other);
    binding_t(binding_t&& other) noexcept : entry_(other.entry_) { other.entry_ = nullptr; }
    binding_t& operator=(const binding_t& other);
    binding_t& operator=(binding_t&& other) noexcept;
    ~binding_t();

    bool isNull() const { return entry_ == nullptr; }
    bool operator==(const binding_t& o) const { return entry_ == o.entry_; }
    bool operator!=(const binding_t& o) const { return entry_ != o.entry_; }
    bool operator<(const binding_t& o) const { return entry_ < o.entry_; }

    // The accessors below require a non-null handle.
    type_t declaredType() const;
    void setDeclaredType(const type_t& type);
    const void* payload() const;
    void* payloadMutable() const;
    void setPayload(void* payload);
    std::string spelling() const;
    const std::string& name() const;  // same as spelling, without the copy
    // Renames the entry; the name index of the owning scope keeps the old name.
    void respell(const std::string& name);
    // The owning scope, or the null scope when the owner no longer exists.
    scope_t owner() const;

    struct entry_t;

private:
    explicit binding_t(entry_t* entry) : entry_(entry) {}
    entry_t* entry_ = nullptr;
    friend class scope_t;
};

using bindingset_t = std::set<binding_t>;

class scope_t {
public:
    scope_t() = default;
    scope_t(const scope_t& other);
    scope_t(scope_t&& other) noexcept : node_(other.node_) { other.node_ = nullptr; }
    scope_t& operator=(const scope_t& other);
    scope_t& operator=(scope_t&& other) noexcept;
    ~scope_t();

    static scope_t makeRoot();
    static scope_t makeNested(const scope_t& enclosing);

    bool isNull() const { return node_ == nullptr; }
    bool operator==(const scope_t& o) const { return node_ == o.node_; }
    bool operator!=(const scope_t& o) const { return node_ != o.node_; }

    // The operations below require a non-null handle.
    uint32_t count() const;
    // Pre: i < count().
    binding_t entry(uint32_t i) const;
    binding_t entryAt(uint32_t i) const { return entry(i); }
    // Index of that very entry in this scope, -1 when absent (linear scan).
    int32_t positionOf(const binding_t& binding) const;
    // Index the name index gives in this scope alone, -1 when absent.
    int32_t positionOfName(const std::string& name) const;
    // Resolves the name here or outward; writes the result only when found.
    bool lookup(const std::string& name, binding_t& result) const;
    binding_t declare(const std::string& name, const type_t& type, void* payload);
    void append(const binding_t& binding);
    void appendAll(const scope_t& other);
    void transferTo(const scope_t& target);
    void drop(const binding_t& binding);
    bool hasEnclosing() const;
    // Throws NoParentException for a scope without enclosing scope.
    scope_t enclosing() const;

    struct node_t;

private:
    explicit scope_t(node_t* node) : node_(node) {}
    node_t* node_ = nullptr;
    friend class binding_t;
};

}  // namespace VESK
