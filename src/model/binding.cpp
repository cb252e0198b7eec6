// Binding handles: reference counting and entry accessors.
#include "model/symbol_nodes.h"

#include <cassert>

namespace VESK {

binding_t::binding_t(const binding_t& other) : entry_(other.entry_) {
    if (entry_) ++entry_->refs;
}

// The new entry is counted before the old one is released, so assigning a handle to itself never
// lets the count reach zero in between.
binding_t& binding_t::operator=(const binding_t& other) {
    if (other.entry_) ++other.entry_->refs;
    binding_t old(entry_);
    entry_ = other.entry_;
    return *this;
}

binding_t& binding_t::operator=(binding_t&& other) noexcept {
    if (this != &other) {
        // old takes over this handle's previous reference and drops it when it goes out of scope,
        // after the pointer has already been taken from other.
        binding_t old(entry_);
        entry_ = other.entry_;
        other.entry_ = nullptr;
    }
    return *this;
}

binding_t::~binding_t() {
    if (entry_ && --entry_->refs == 0) delete entry_;
}

type_t binding_t::declaredType() const {
    assert(entry_);
    return entry_->type;
}
void binding_t::setDeclaredType(const type_t& type) {
    assert(entry_);
    entry_->type = type;
}
const void* binding_t::payload() const {
    assert(entry_);
    return entry_->payload;
}
void* binding_t::payloadMutable() const {
    assert(entry_);
    return entry_->payload;
}
void binding_t::setPayload(void* payload) {
    assert(entry_);
    entry_->payload = payload;
}
std::string binding_t::spelling() const {
    assert(entry_);
    return entry_->name;
}
const std::string& binding_t::name() const {
    assert(entry_);
    return entry_->name;
}
void binding_t::respell(const std::string& name) {
    assert(entry_);
    entry_->name = name;
}

// Counts one reference for the returned scope before wrapping the node; a null owner gives a null
// scope.
scope_t binding_t::owner() const {
    assert(entry_);
    scope_t::node_t* node = entry_->owner;
    if (node) ++node->refs;
    return scope_t(node);
}

}  // namespace VESK
