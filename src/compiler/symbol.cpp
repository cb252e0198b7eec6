// Building, searching and printing the layout tree (see symbol.h).
#include "compiler/symbol.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include "model/declarations.h"
#include "model/statement.h"
#include "model/template.h"

using namespace VESK;

namespace {

// Whether a variable of the type holds values: clocks, integers, doubles
// and booleans do, records when a field does, processes, instances and
// functions never; any other layer answers for its first child.
bool holdsValues(const type_t& type) {
    // For example an array of int answers through its element and holds values, a record whose
    // fields are all functions holds none, and a leaf of any other kind without children holds
    // none.
    switch (type.kindCode()) {
    case NK_CLOCK:
    case NK_INT:
    case NK_DOUBLE:
    case NK_BOOL: return true;
    case NK_RECORD:
        for (uint32_t i = 0; i < type.childCount(); ++i) {
            if (holdsValues(type.child(i))) return true;
        }
        return false;
    case NK_PROCESS:
    case NK_PROCESS_SET:
    case NK_INSTANCE:
    case NK_FUNCTION:
    case NK_LSC_INSTANCE: return false;
    default: return type.childCount() > 0 && holdsValues(type.child(0));
    }
}

// The type with every reference layer removed; prefix layers above a
// reference are kept around what it refers to.
type_t stripReferences(const type_t& type) {
    // Prefix layers are rebuilt around the stripped child without a span, so const(ref(int))
    // becomes const(int); a layer of any other kind is returned as it is, with any reference below
    // it kept.
    if (type.isNull()) return type;
    if (type.kindCode() == NK_REF) return stripReferences(type.child(0));
    if (type.isPrefixKind() && type.childCount() > 0) {
        return type_t::makePrefixed(stripReferences(type.child(0)), type.kindCode(), NO_SPAN);
    }
    return type;
}

bool isScalarShape(const type_t& type) {
    return type.isIntLike() || type.hasKind(NK_CLOCK) || type.hasKind(NK_CHANNEL) || type.hasKind(NK_LOCATION) ||
           type.hasKind(NK_SCALAR) || type.hasKind(NK_COST) || type.hasKind(NK_DOUBLE);
}

}  // namespace

// lastChild_ is a second handle to the final child, so it is released first, which lets that child
// be freed inside the loop like the others.
Symbol::~Symbol() {
    // Children are released one after the other rather than through the
    // sibling chain, so a long list of siblings does not nest destructors.
    lastChild_.reset();
    base::ObjectRef<Symbol> child = std::move(firstChild_);
    while (child) {
        // The sibling handle is moved out before the current child is released, so the released
        // child has no chain left to free recursively.
        base::ObjectRef<Symbol> next = std::move(child->nextSibling_);
        child = std::move(next);
    }
}

// The new node goes after the last child, found through lastChild_ with no walk. The node is owned
// by the sibling chain, and the raw pointer returned stays valid while this node lives.
Symbol* Symbol::addChild(const std::string& name, const type_t& type) {
    base::ObjectRef<Symbol> child(new Symbol());
    child->name_ = name;
    child->type_ = type;
    child->parent_ = this;
    if (lastChild_) {
        lastChild_->nextSibling_ = child;
    } else {
        firstChild_ = child;
    }
    lastChild_ = child;
    return child.get();
}

// The count returned covers every entry of the scope, including entries that got no node; each
// node made is indexed by its position in the scope.
uint32_t Symbol::layoutDeclarations(const scope_t& scope) {
    if (scope.isNull()) return 0;
    const uint32_t count = scope.count();
    for (uint32_t i = 0; i < count; ++i) {
        binding_t entry = scope.entry(i);
        Symbol* node = layoutDeclaration(entry.spelling(), entry.declaredType(), entry.payloadMutable());
        if (node) {
            node->index_ = static_cast<int32_t>(i);
            node->binding_ = entry;
        }
    }
    return count;
}

// References are tested first, so ref(int) is laid out as a reference and not as a scalar. A void
// declaration gets a node but returns null, so its caller gives it no index or binding; a kind of
// no branch gets no node at all.
Symbol* Symbol::layoutDeclaration(const std::string& name, const type_t& type, void* payload) {
    Symbol* node = nullptr;
    if (type.hasKind(NK_REF)) {
        node = layoutReference(name, type, payload);
    } else if (isScalarShape(type)) {
        node = addChild(name, type);
        node->payload_ = payload;
    } else if (type.hasKind(NK_ARRAY)) {
        node = layoutArray(name, type, payload);
    } else if (type.hasKind(NK_RECORD)) {
        node = layoutRecord(name, type, payload);
    } else if (type.hasKind(NK_PROCESS) || type.hasKind(NK_PROCESS_SET)) {
        node = layoutInstance(name, type, payload);
    } else if (type.hasKind(NK_FUNCTION)) {
        node = layoutFunction(name, type, payload);
    } else if (type.hasKind(NK_VOID)) {
        addChild(name, type);
        return nullptr;
    } else {
        return nullptr;
    }
    // Only a node with a payload can get storage here, and its initialiser is read from that
    // payload as a variable definition; fields, return values and the inner node of a reference
    // all get a null payload and so no storage at this step.
    if (node->payload_ && holdsValues(node->type_)) {
        node->hasStorage_ = true;
        node->initialiser_ = static_cast<variabledef_t*>(node->payload_)->initialiser;
    }
    return node;
}

// The reference node has one child, laid out from the stripped type with no payload. The reference
// node's payload is set only after that child is made.
Symbol* Symbol::layoutReference(const std::string& name, const type_t& type, void* payload) {
    Symbol* node = addChild(name, type);
    node->isReference_ = true;
    node->layoutDeclaration(name, stripReferences(type), nullptr);
    node->payload_ = payload;
    return node;
}

// The element node has an empty name and shares the array's payload, so a scalar element can get
// storage and the array's initialiser as well.
Symbol* Symbol::layoutArray(const std::string& name, const type_t& type, void* payload) {
    Symbol* node = addChild(name, type);
    node->payload_ = payload;
    node->layoutDeclaration("", type.elementType(), payload);
    return node;
}

// Fields are laid out without a payload and indexed by field position, so a field that gets no
// node leaves a gap in the indices.
Symbol* Symbol::layoutRecord(const std::string& name, const type_t& type, void* payload) {
    Symbol* node = addChild(name, type);
    node->payload_ = payload;
    const uint32_t fields = type.fieldCount();
    for (uint32_t i = 0; i < fields; ++i) {
        Symbol* field = node->layoutDeclaration(type.fieldLabel(i), type.fieldType(i), nullptr);
        if (field) field->index_ = static_cast<int32_t>(i);
    }
    return node;
}

// A process: one chained level per unbound parameter of the instance, then
// the parameters and local declarations below the innermost level.
Symbol* Symbol::layoutInstance(const std::string& name, const type_t& type, void* payload) {
    Symbol* node = addChild(name, type);
    node->payload_ = payload;
    auto* instance = static_cast<instancedef_t*>(payload);
    // Without an instance definition only the outer node is made.
    if (instance == nullptr) return node;
    Symbol* innermost = node;
    // Each unbound parameter adds one nested node with the same name and type; two unbound
    // parameters give node, child and grandchild, with the body below the grandchild.
    for (int32_t level = 0; level < instance->unboundCount; ++level) {
        innermost = innermost->addChild(name, type);
        innermost->payload_ = payload;
    }
    innermost->layoutInstanceBody(*instance);
    return node;
}

// Parameters are laid out first. Each is marked as a parameter with storage, whether or not its
// type holds values, and its initialiser is the instance's argument for it. Then come the template
// declarations from position unboundCount on (a negative count counts as 0).
void Symbol::layoutInstanceBody(instancedef_t& instance) {
    templatedef_t* templ = instance.templ;
    const scope_t& declarations = templ ? templ->declarations.scope : scope_t();
    const uint32_t parameters = instance.parameters.isNull() ? 0 : instance.parameters.count();
    for (uint32_t i = 0; i < parameters; ++i) {
        binding_t entry = instance.parameters.entry(i);
        Symbol* node = layoutDeclaration(entry.spelling(), entry.declaredType(), entry.payloadMutable());
        if (!node) continue;
        // A parameter missing from the template declarations is indexed 0.
        const int32_t position = declarations.isNull() ? -1 : declarations.positionOf(entry);
        node->index_ = position < 0 ? 0 : position;
        node->binding_ = entry;
        node->isParameter_ = true;
        node->hasStorage_ = true;
        node->initialiser_ = instance.arguments[entry];
    }
    if (templ == nullptr || declarations.isNull()) return;
    const uint32_t count = declarations.count();
    for (uint32_t i = static_cast<uint32_t>(std::max(templ->unboundCount, 0)); i < count; ++i) {
        binding_t entry = declarations.entry(i);
        Symbol* node = layoutDeclaration(entry.spelling(), entry.declaredType(), entry.payloadMutable());
        if (!node) continue;
        node->index_ = static_cast<int32_t>(i);
        node->binding_ = entry;
        node->isParameter_ = false;
    }
}

// A function: its return value first, then every name its body declares,
// at any depth, in the order the walk meets them.
Symbol* Symbol::layoutFunction(const std::string& name, const type_t& type, void* payload) {
    Symbol* node = addChild(name, type);
    node->payload_ = payload;
    const type_t core = type.core();
    // The first child of the core type is the return type; its node is named "return value" and
    // carries no binding, so lookup never finds it.
    if (core.childCount() > 0) node->layoutDeclaration("return value", core.child(0), nullptr);
    auto* function = static_cast<functiondef_t*>(payload);
    // The body is walked with the function node as the visitor, so the body's locals become
    // children of that node.
    if (function && function->body) function->body->dispatch(*node);
    return node;
}

Symbol* Symbol::layoutProcess(templatedef_t* dynamicTemplate) {
    Symbol* node = addChild("", type_t::makeProcess(dynamicTemplate->declarations.scope, NO_SPAN));
    node->payload_ = dynamicTemplate;
    node->layoutInstanceBody(*dynamicTemplate);
    return node;
}

// The block's declarations are laid out before the base visitor walks its statements, so the
// locals of nested blocks also become children of the same node, one flat list.
int32_t Symbol::layoutBlockStatement(BlockStatement* block) {
    layoutDeclarations(block->getScope());
    return AbstractStatementVisitor::onBlockStatement(block);
}

// The loop variable is laid out without a payload, so this path does not give it storage; it gets
// a binding but no index.
int32_t Symbol::layoutIterationStatement(IterationStatement* loop) {
    const binding_t& variable = loop->symbol;
    if (!variable.isNull()) {
        Symbol* node = layoutDeclaration(variable.spelling(), variable.declaredType(), nullptr);
        if (node) node->binding_ = variable;
    }
    return AbstractStatementVisitor::onIterationStatement(loop);
}

// The children of this node are searched first, then those of each ancestor, nearest first, and
// the first match in sibling order wins.
Symbol* Symbol::lookup(const binding_t& binding) {
    // Element, return-value and field nodes carry no binding: no name finds them.
    if (binding.isNull()) return nullptr;
    for (Symbol* s = this; s != nullptr; s = s->parent_) {
        for (Symbol* child = s->firstChild_.get(); child != nullptr; child = child->nextSibling_.get()) {
            if (child->binding_ == binding) return child;
        }
    }
    return nullptr;
}

// Only direct children are searched, with no ancestors, and the first child with that index is
// returned.
Symbol* Symbol::lookupById(int32_t index) const {
    for (Symbol* child = firstChild_.get(); child != nullptr; child = child->nextSibling_.get()) {
        if (child->index_ == index) return child;
    }
    return nullptr;
}

// The absolute offset is the sum of the offsets along the path to the root; offsets 0, 10 and 3
// give 13.
int32_t Symbol::getAbsoluteOffset() const {
    int32_t sum = 0;
    for (const Symbol* s = this; s != nullptr; s = s->parent_) sum += s->offset_;
    return sum;
}

// The inverse of getAbsoluteOffset: with a parent at absolute 10, setting 13 stores 3. The
// parent's offset must be final first, since changing it later moves every child.
void Symbol::setAbsoluteOffset(int32_t absolute) { offset_ = absolute - (parent_ ? parent_->getAbsoluteOffset() : 0); }

// Prints to standard output and flushes it.
void Symbol::print(const std::string& indent) const {
    print(std::cout, indent);
    std::cout.flush();
}

// Prints one line per node, depth first in sibling order, with each level indented four more
// spaces; size and offset are printed unsigned.
void Symbol::print(std::ostream& out, const std::string& indent) const {
    out << indent << "name: '" << name_ << "', array: " << arrayLower_ << " to " << arrayUpper_
        << ", size: " << static_cast<uint32_t>(size_) << ", offset: " << static_cast<uint32_t>(offset_)
        << ", ref: " << (isReference_ ? 1 : 0) << ", type: " << type_.render() << "\n";
    const std::string deeper = indent + "    ";
    for (Symbol* child = firstChild_.get(); child != nullptr; child = child->nextSibling_.get()) {
        child->print(out, deeper);
    }
}
