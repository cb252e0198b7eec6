// The compiler's record of scalar sets, for symmetry reduction.
//
// Representation: one Scalarset per distinct scalar-set type, in order of
// first use, with its size n, its type, the variables whose values are
// elements of it, and n Element records (index 0..n-1) listing the process
// indices, variables and clock indices declared for that element.
//
// While the compiler unfolds a declaration or process parameter over a
// scalar set it opens a scope (enterScope), and for each element pushes its
// index, declares what belongs to it (addVariable, noteClock,
// noteProcessInstance) and pops the index; leaveScope moves what was
// collected into the scalar set's element records. Scopes nest: an item
// declared inside two open scopes is recorded for the current element of
// each. Open scope i pairs with index stack entry i.
//
// Identity: two types denote the same scalar set when, below their
// reference, const and meta layers, both are named types (kind 132) with
// the same name. The reader names every scalar-set declaration uniquely, and
// typedef names wrap that, so uses of one typedef share a record.
//
// Owner: embedded in the Compiler; complete when compilation ends. Variables
// are held by counted handles.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "base/object.h"
#include "compiler/model_limits.h"
#include "model/type.h"

class AnalyserContext;
class Variable;

class ScalarsetInfo {
public:
    struct Element {
        int32_t index = 0;
        std::vector<int32_t> processes;
        std::vector<base::ObjectRef<Variable>> variables;
        std::vector<int32_t> clocks;
    };

    struct Scalarset {
        int32_t size = 0;
        VESK::type_t type;
        std::vector<base::ObjectRef<Variable>> valued;  // variables of this type, in declaration order
        std::vector<Element> elements;
    };

    explicit ScalarsetInfo(AnalyserContext& compiler) : compiler_(compiler) {}
    ScalarsetInfo(const ScalarsetInfo&) = delete;
    ScalarsetInfo& operator=(const ScalarsetInfo&) = delete;

    // A set may have as many elements as the model may have cells (each
    // element has a record); a larger one is refused before they are made.
    void setElementLimit(int64_t limit) { elementLimit_ = limit; }

    bool isEmpty() const { return records_.empty(); }
    const std::vector<Scalarset>& records() const { return records_; }

    // Opens a scope over the type; a scalar-set type finds or creates its
    // record (the size evaluated from the type's range).
    void enterScope(const VESK::type_t& type);
    void pushIndex(int32_t element) { indexStack_.push_back(element); }
    // Pre: an index was pushed.
    void popIndex();
    // Record the process, clock or variable for the current element of
    // every open scope; a variable of a scalar-set type is also listed as
    // one of that set's element-valued variables.
    void noteProcessInstance(int32_t process);
    void noteClock(int32_t clock);
    void addVariable(const VESK::type_t& type, Variable* variable);
    // Pre: a scope is open. Moves the innermost scope's collected items into
    // its scalar set's element records (Bug for an element outside the set)
    // and closes the scope.
    void leaveScope();

    // Position of the type's record, created on first use; -1 when the type
    // is no scalar set.
    int32_t recordOf(const VESK::type_t& type);

private:
    // The pending element record of the current element of open scope i;
    // null when no index is current for it or the scope is over a type that
    // is no scalar set.
    Element* pendingElement(size_t scope);

    std::vector<int32_t> indexStack_;
    std::vector<int32_t> openScopes_;  // record position, -1 for a scope over another type
    std::vector<std::map<int32_t, Element>> pending_;
    std::vector<Scalarset> records_;
    AnalyserContext& compiler_;
    int64_t elementLimit_ = model_limits::kMaxVariableCells;
};
