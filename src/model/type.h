// Types of a parsed model.
//
// type_t is a one-word counted handle on a shared, layered type node {count,
// kind, span, bound expression, labelled children}. The null handle reads as
// the unknown type (kind 108). Base types (int, clock, ...) are wrapped by
// layers of their own: a range (131: base, then two bound holders of kind
// 108 whose expression is the lower and the upper bound), a named type (132:
// one child labelled with the name), a reference (134) and the prefixes
// const, urgent, committed, broadcast, hybrid and meta (one child each).
// Compound types (array 95, record 133, function 144, process 140, instance
// 142, ...) hold their parts as labelled children. Nodes are built once by
// the factories and never changed in place; transformations make new nodes.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "model/node_kind.h"
#include "model/textspan.h"

namespace VESK {

class expression_t;
class binding_t;
class scope_t;
struct typechild_t;

class type_t {
public:
    type_t() = default;
    // A node of the kind with the given number of empty children.
    type_t(nodekind_t kind, textspan_t span, uint32_t childCount);
    type_t(const type_t& other);
    type_t(type_t&& other) noexcept : node_(other.node_) { other.node_ = nullptr; }
    type_t& operator=(const type_t& other);
    type_t& operator=(type_t&& other) noexcept;
    ~type_t();

    bool isNull() const { return node_ == nullptr; }
    bool operator==(const type_t& o) const { return node_ == o.node_; }
    bool operator!=(const type_t& o) const { return node_ != o.node_; }
    bool operator<(const type_t& o) const { return node_ < o.node_; }

    // Accessors; all but kindCode/isUnknown require a non-null handle.
    nodekind_t kindCode() const;
    bool isUnknown() const { return kindCode() == NK_UNKNOWN; }
    uint32_t childCount() const;
    type_t child(uint32_t i) const;
    type_t childOf(uint32_t i) const { return child(i); }
    typechild_t& childSlot(uint32_t i) const;
    const std::string& childLabel(uint32_t i) const;
    expression_t boundExpression() const;
    const textspan_t& span() const;

    // Kind tests; a null handle has kind 108.
    bool isPrefixKind() const;
    bool hasKind(nodekind_t kind) const;
    bool isIntLike() const;
    bool isInvariantLike() const;
    bool isGuardLike() const;
    bool isConstraintLike() const;
    bool isFormulaLike() const;
    bool isIntegerValued() const;
    bool isFullyConstant() const;
    bool isFullyMutable() const;

    // Navigation (see the file comment for the layers each looks through).
    type_t core() const;
    type_t indexType() const;
    uint32_t fieldCount() const;
    const std::string& fieldLabel(uint32_t i) const;
    int32_t fieldIndexOf(const std::string& name) const;
    std::pair<expression_t, expression_t> bounds() const;
    type_t innermostElement() const;
    type_t elementType() const;
    type_t fieldType(uint32_t i) const;
    type_t relabel(const std::string& oldName, const std::string& newName) const;
    type_t substitute(const binding_t& binding, const expression_t& replacement) const;

    // Factories.
    static type_t makePrimitive(nodekind_t kind, textspan_t span = NO_SPAN);
    static type_t makePrefixed(const type_t& type, nodekind_t prefix, textspan_t span = NO_SPAN);
    static type_t makeLabelled(const type_t& type, const std::string& name, textspan_t span = NO_SPAN);
    static type_t makeRange(const type_t& base, const expression_t& lower, const expression_t& upper,
                            textspan_t span = NO_SPAN);
    static type_t makeArray(const type_t& element, const type_t& size, textspan_t span = NO_SPAN);
    static type_t makeRecord(const std::vector<type_t>& fields, const std::vector<std::string>& labels,
                             textspan_t span = NO_SPAN);
    static type_t makeFunction(const type_t& result, const std::vector<type_t>& parameters,
                               const std::vector<std::string>& labels, textspan_t span = NO_SPAN);
    static type_t makeTypeDefinition(const std::string& name, const type_t& type, textspan_t span = NO_SPAN);
    static type_t makeProcess(const scope_t& parameters, textspan_t span = NO_SPAN);
    static type_t makeInstance(const scope_t& parameters, textspan_t span = NO_SPAN);
    static type_t makeLscInstance(const scope_t& parameters, textspan_t span = NO_SPAN);
    static type_t makeProcessSet(const type_t& instance, textspan_t span = NO_SPAN);

    // Texts: the type text of diagnostics and the declaration text of
    // modelling-language declarations.
    std::string render() const;
    std::string declarationText() const;

    struct node_t;

private:
    explicit type_t(node_t* node) : node_(node) {}
    static type_t fromScope(nodekind_t kind, const scope_t& parameters, textspan_t span);
    bool fullyConstant() const;
    node_t* node_ = nullptr;
};

struct typechild_t {
    std::string label;
    type_t type;
};

std::ostream& operator<<(std::ostream& os, const type_t& type);

// Text of an array dimension given its index type: the size the reader
// wrote (the index range is built as 0 .. size - 1), or the name of a named
// index type.
std::string arraySizeText(const type_t& indexType);

}  // namespace VESK

#include "model/expression.h"
#include "model/symbols.h"
