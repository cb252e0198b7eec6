// Expressions of a parsed model.
//
// expression_t is a one-word counted handle on a shared node {count, span,
// kind, value, binding, type, operands}. The value is an integer (constant,
// member index, synchronisation direction, or the operand count of the eight
// counted kinds) or, for a double constant, a double in the same storage.
// Operand counts follow from the kind (node_kind.h) except for the counted
// kinds; a node without operands has no operand array.
//
// Every node also records, when it is made, its depth (1 for a leaf, one more
// than its deepest operand) and whether an error was already reported for
// it or for a subtree below it; writes through operandAtMutable do not update
// either. Nodes are destroyed without recursion, so a tree of any depth can
// be released; the readers refuse trees deeper than kMaxExpressionDepth, so
// that the recursive passes over accepted trees stay within the stack.
//
// Nodes are shared, not frozen: assignType and writes through
// operandAtMutable are seen by every tree that holds the node. Operations
// that must leave a tree alone (deepCopy, shallowCopy, renameSymbol,
// rebindToScope, substitute) make new nodes. A null handle is a valid empty
// expression; only the operations that say so accept it.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <set>
#include <string>
#include <vector>

#include "model/node_kind.h"
#include "model/textspan.h"
#include "model/type.h"

namespace VESK {

class binding_t;
class scope_t;

// The deepest expression tree the readers accept. Recursive passes over an
// accepted tree (typing, the analyses and copies here, printing, code
// generation) must fit twice this depth (a template argument substituted
// into a parameter's use) on the default 8 MB stack, also in the
// sanitizer build; source models stay below a few hundred.
inline constexpr uint32_t kMaxExpressionDepth = 2000;

class expression_t {
public:
    expression_t() = default;
    expression_t(const expression_t& other);
    expression_t(expression_t&& other) noexcept : node_(other.node_) { other.node_ = nullptr; }
    expression_t& operator=(const expression_t& other);
    expression_t& operator=(expression_t&& other) noexcept;
    ~expression_t();

    // Factories: each returns a new node with one handle on it.
    static expression_t makeInt(int32_t value, textspan_t span = NO_SPAN);
    static expression_t makeDouble(double value, textspan_t span = NO_SPAN);
    static expression_t makeExit(textspan_t span = NO_SPAN);
    static expression_t makeIdentifier(const binding_t& binding, textspan_t span = NO_SPAN);
    static expression_t makeWithOperands(nodekind_t kind, const std::vector<expression_t>& operands,
                                         textspan_t span = NO_SPAN, const type_t& type = type_t());
    static expression_t makeUnaryNode(nodekind_t kind, const expression_t& operand, textspan_t span = NO_SPAN,
                                      const type_t& type = type_t());
    static expression_t makeBinaryNode(nodekind_t kind, const expression_t& left, const expression_t& right,
                                       textspan_t span = NO_SPAN, const type_t& type = type_t());
    static expression_t makeTernaryNode(nodekind_t kind, const expression_t& first, const expression_t& second,
                                        const expression_t& third, textspan_t span = NO_SPAN,
                                        const type_t& type = type_t());
    static expression_t makeMember(const expression_t& operand, int32_t member, textspan_t span = NO_SPAN,
                                   const type_t& type = type_t());
    static expression_t makeSync(const expression_t& channel, int32_t direction, textspan_t span = NO_SPAN);
    static expression_t makeDeadlock(textspan_t span = NO_SPAN);

    bool isNull() const { return node_ == nullptr; }
    // Depth of the tree as made (0 for a null handle).
    uint32_t depth() const;
    // Whether an error was reported for this node or a node below it when
    // they were made (false for a null handle).
    bool errorReported() const;
    // Marks the node as one an error was reported for; the mark reaches
    // every node made over it later. Pre: not null.
    void markErrorReported();
    bool operator==(const expression_t& o) const { return node_ == o.node_; }
    bool operator!=(const expression_t& o) const { return node_ != o.node_; }

    // Accessors; they require a non-null handle unless said otherwise.
    nodekind_t nodeKind() const;
    const textspan_t& span() const;
    uint32_t operandCount() const;  // 0 for a null handle
    // Pre: i < operandCount().
    const expression_t& operandAt(uint32_t i) const;
    expression_t& operandAtMutable(uint32_t i);
    expression_t operandCopy(uint32_t i) const;
    type_t typeOf() const;
    void assignType(const type_t& type);
    const binding_t& binding() const;  // null except for identifiers
    int32_t intValue() const;
    double realValue() const;
    int32_t memberIndex() const;
    int32_t syncMode() const;

    // Analyses; the null handle is accepted by all of these.
    bool isDynamicKind() const;
    bool containsDynamic() const;
    bool involvesDouble() const;
    bool involvesClock() const;
    bool isLiteralTrue() const;
    bool sameAs(const expression_t& other) const;

    // Copies; they require a non-null handle (substitute accepts null).
    expression_t deepCopy() const;
    expression_t shallowCopy() const;
    expression_t renameSymbol(const binding_t& from, const binding_t& to) const;
    expression_t rebindToScope(const scope_t& first, const scope_t& second) const;
    binding_t primarySymbol() const;
    expression_t substitute(const binding_t& binding, const expression_t& replacement) const;

    // Read and write sets (a call consults the called function's record).
    void gatherWrites(std::set<binding_t>& writes) const;
    bool writesAnything() const;
    void gatherReads(std::set<binding_t>& reads, bool markRandom = false) const;

    // Text of the tree; "" for a null handle. Throws std::runtime_error for
    // kinds without printed form.
    std::string render(bool oldSyntax = false) const;

    struct node_t;

private:
    explicit expression_t(node_t* node) : node_(node) {}
    static expression_t makeNode(nodekind_t kind, uint32_t operands, textspan_t span, const type_t& type);
    // Sets depth and error mark from the operands, once they are in place.
    void settle();
    // Deletes a node whose count dropped to zero and every node only it
    // held, with a work list instead of recursion.
    static void destroy(node_t* root);
    void gatherAssigned(std::set<binding_t>& writes) const;
    node_t* node_ = nullptr;
    friend class ExpressionPrinter;
};

std::ostream& operator<<(std::ostream& os, const expression_t& expression);

// Appends the text of one subtree to the buffer (render builds on this).
void appendText(const expression_t& expression, bool oldSyntax, std::string& buffer);

}  // namespace VESK

#include "model/symbols.h"
