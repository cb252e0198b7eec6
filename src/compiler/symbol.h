// The layout tree of a compiled model: where each name's value lives among
// the run-time variables.
//
// Representation: every node stands for one declared name (or one shape
// level of its type) and carries its name, declared type, initialiser (a
// variable's initial value, or the argument bound to a process parameter),
// flags (has storage, is parameter, is reference), the index range of an
// array node, the return-slot id of a function node, its size in variable
// ids, its index among its siblings as the model numbers them, the binding
// it stands for and the parsed record of the declared thing (payload, not
// owned). Children are an ordered list: first child, next sibling, last
// child (counted handles); the parent is a plain pointer (a node does not
// keep its parent alive).
//
// Shape: a record node has one child per field, an array node one unnamed
// child for its element type, a reference node one child for the type it
// refers to, a process node one child per parameter and local declaration
// (below a chain of one level per unbound parameter), a function node one
// child "return value" and one per parameter, block local and loop
// variable of its body, at any depth.
//
// Offsets are relative to the parent; a node's variable id (its absolute
// offset) is the sum of the offsets from the node up to the root. Sizes,
// array bounds and offsets are filled by the compiler's type and variable
// passes; this file only builds the tree and answers lookups.
//
// Ownership: the compiler creates the root with new and deletes it; every
// other node is owned by its parent. Nodes are only ever added.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "base/object.h"
#include "model/statement_visitor.h"

namespace VESK {
struct instancedef_t;
struct templatedef_t;
}  // namespace VESK

class Symbol : public base::Object, public VESK::AbstractStatementVisitor {
public:
    Symbol() = default;
    ~Symbol() override;
    Symbol(const Symbol&) = delete;
    Symbol& operator=(const Symbol&) = delete;

    // ---- building the tree ----
    // Appends a new node with that name and type as the last child.
    Symbol* addChild(const std::string& name, const VESK::type_t& type);
    // Lays out every entry of the scope in order; each resulting node gets
    // the entry's position as index and the entry as binding. Answers the
    // number of entries.
    uint32_t layoutDeclarations(const VESK::scope_t& scope);
    // Lays out one declared name below this node by the shape of its type.
    // Answers the new node, or null when the name takes no place in the
    // layout (void, instances, templates, type names; a void name still
    // adds a node).
    Symbol* layoutDeclaration(const std::string& name, const VESK::type_t& type, void* payload);
    // Lays out one dynamically spawned instance of the template below this
    // node (the root): an unnamed process node with the template's
    // parameters and local declarations.
    Symbol* layoutProcess(VESK::templatedef_t* dynamicTemplate);
    // Declares the block's names directly below this node, then walks its
    // statements.
    virtual int32_t layoutBlockStatement(VESK::BlockStatement* block);
    // Declares the loop variable directly below this node, then walks the body.
    virtual int32_t layoutIterationStatement(VESK::IterationStatement* loop);

    int32_t onBlockStatement(VESK::BlockStatement* s) override { return layoutBlockStatement(s); }
    int32_t onIterationStatement(VESK::IterationStatement* s) override { return layoutIterationStatement(s); }

    // ---- lookups ----
    // The child standing for the binding, searched here first and then in
    // the ancestors; null when no node up to the root stands for it (always
    // for the null binding).
    Symbol* lookup(const VESK::binding_t& binding);
    // The first direct child with that index; null when there is none.
    Symbol* lookupById(int32_t index) const;
    // The variable id of the node's first slot.
    int32_t getAbsoluteOffset() const;
    // Sets the offset so that getAbsoluteOffset answers the argument.
    void setAbsoluteOffset(int32_t absolute);

    // ---- printing ----
    // This node's line, then its children's with four more blanks of
    // indentation each; print(indent) writes to standard output.
    void print(const std::string& indent) const;
    void print(std::ostream& out, const std::string& indent) const;

    // ---- fields ----
    const std::string& getName() const { return name_; }
    const VESK::type_t& getType() const { return type_; }
    const VESK::expression_t& getInitialiser() const { return initialiser_; }
    void setInitialiser(const VESK::expression_t& e) { initialiser_ = e; }
    bool hasStorage() const { return hasStorage_; }
    void setHasStorage(bool on) { hasStorage_ = on; }
    bool isParameter() const { return isParameter_; }
    void setParameter(bool on) { isParameter_ = on; }
    bool isReference() const { return isReference_; }
    void setReference(bool on) { isReference_ = on; }
    int32_t getArrayLower() const { return arrayLower_; }
    int32_t getArrayUpper() const { return arrayUpper_; }
    void setArrayBounds(int32_t lower, int32_t upper) {
        arrayLower_ = lower;
        arrayUpper_ = upper;
    }
    int32_t getReturnSlot() const { return returnSlot_; }
    void setReturnSlot(int32_t id) { returnSlot_ = id; }
    int32_t getSize() const { return size_; }
    void setSize(int32_t size) { size_ = size; }
    int32_t getIndex() const { return index_; }
    void setIndex(int32_t index) { index_ = index; }
    const VESK::binding_t& getBinding() const { return binding_; }
    void setBinding(const VESK::binding_t& binding) { binding_ = binding; }
    int32_t getOffset() const { return offset_; }
    void setOffset(int32_t offset) { offset_ = offset; }
    void* getPayload() const { return payload_; }
    void setPayload(void* payload) { payload_ = payload; }

    Symbol* getFirstChild() const { return firstChild_.get(); }
    Symbol* getLastChild() const { return lastChild_.get(); }
    Symbol* getNextSibling() const { return nextSibling_.get(); }
    Symbol* getParent() const { return parent_; }

private:
    Symbol* layoutReference(const std::string& name, const VESK::type_t& type, void* payload);
    Symbol* layoutArray(const std::string& name, const VESK::type_t& type, void* payload);
    Symbol* layoutRecord(const std::string& name, const VESK::type_t& type, void* payload);
    Symbol* layoutInstance(const std::string& name, const VESK::type_t& type, void* payload);
    Symbol* layoutFunction(const std::string& name, const VESK::type_t& type, void* payload);
    // The parameters and local declarations of an instance, below this node.
    void layoutInstanceBody(VESK::instancedef_t& instance);

    std::string name_;
    VESK::type_t type_;
    VESK::expression_t initialiser_;
    bool hasStorage_ = false;
    bool isParameter_ = false;
    bool isReference_ = false;
    int32_t arrayLower_ = 0;
    int32_t arrayUpper_ = 0;
    int32_t returnSlot_ = 0;
    int32_t size_ = 0;
    int32_t index_ = 0;
    VESK::binding_t binding_;
    int32_t offset_ = 0;
    void* payload_ = nullptr;  // not owned
    base::ObjectRef<Symbol> firstChild_;
    base::ObjectRef<Symbol> lastChild_;
    base::ObjectRef<Symbol> nextSibling_;
    Symbol* parent_ = nullptr;
};
