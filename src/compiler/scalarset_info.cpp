// Collecting the scalar sets of a model while it is compiled (see scalarset_info.h).
#include "compiler/scalarset_info.h"

#include <boost/format.hpp>

#include "compiler/analyser_context.h"
#include "compiler/model_limits.h"
#include "model/expression.h"
#include "runtime/runtime_errors.h"
#include "runtime/variable.h"

using namespace VESK;

namespace {

// Peels reference, const and meta layers from the top while the layer has a child, and stops at a
// null type or at any other kind; for example ref(const(S)) becomes S.
type_t withoutQualifiers(type_t type) {
    while (!type.isNull() && type.childCount() > 0 &&
           (type.kindCode() == NK_REF || type.kindCode() == NK_CONSTANT || type.kindCode() == NK_META)) {
        type = type.child(0);
    }
    return type;
}

// Only the names of two named-type cores are compared, so two types whose cores are not named
// types never match, even when their ranges are equal.
bool sameScalarset(const type_t& a, const type_t& b) {
    const type_t x = withoutQualifiers(a);
    const type_t y = withoutQualifiers(b);
    return x.kindCode() == NK_LABEL && y.kindCode() == NK_LABEL && x.childLabel(0) == y.childLabel(0);
}

// Appends each list in order after what the target already holds; duplicates are kept and the
// target's index is left as it was.
void appendTo(ScalarsetInfo::Element& target, const ScalarsetInfo::Element& items) {
    target.processes.insert(target.processes.end(), items.processes.begin(), items.processes.end());
    target.clocks.insert(target.clocks.end(), items.clocks.begin(), items.clocks.end());
    target.variables.insert(target.variables.end(), items.variables.begin(), items.variables.end());
}

}  // namespace

// The search is linear, and the first record of the same scalar set wins, so an existing record is
// returned before the type's range is ever checked; a type that is no scalar set gets -1 and no
// record.
int32_t ScalarsetInfo::recordOf(const type_t& type) {
    if (!type.hasKind(NK_SCALAR)) return -1;
    for (size_t i = 0; i < records_.size(); ++i) {
        if (sameScalarset(records_[i].type, type)) return static_cast<int32_t>(i);
    }
    if (!type.hasKind(NK_RANGE)) throw Bug("Scalar set without a range: " + type.render());
    const auto [lower, upper] = type.bounds();
    // The size is taken in 64 bits so that bounds such as INT32_MIN..INT32_MAX give 2^32 rather
    // than wrapping; bounds 2..5 give 4.
    const int64_t size = int64_t{compiler_.evaluateConstant(upper)} - int64_t{compiler_.evaluateConstant(lower)} + 1;
    // Every element has a record: a set beyond the model's cells is refused
    // before they are made.
    if (size > elementLimit_) {
        const textspan_t& span = type.span();
        throw CompileError(model_limits::tooManyScalarsetElements(size, elementLimit_),
                           static_cast<int32_t>(span.start), static_cast<int32_t>(span.end));
    }
    Scalarset& record = records_.emplace_back();
    record.type = type;
    // An empty range (upper below lower) gives a size of zero or less, which is stored as 0 with
    // no element records.
    record.size = size > 0 ? static_cast<int32_t>(size) : 0;
    record.elements.resize(static_cast<size_t>(record.size));
    for (int32_t k = 0; k < record.size; ++k) record.elements[static_cast<size_t>(k)].index = k;
    return static_cast<int32_t>(records_.size() - 1);
}

// A scope entry and its empty pending map are pushed together, so openScopes_[i] and pending_[i]
// stay paired; recordOf may create the record here.
void ScalarsetInfo::enterScope(const type_t& type) {
    openScopes_.push_back(recordOf(type));
    pending_.emplace_back();
}

void ScalarsetInfo::popIndex() {
    if (indexStack_.empty()) throw Bug("ScalarsetInfo: no element index to pop");
    indexStack_.pop_back();
}

// Index stack entry i is the current element of scope i, so while fewer indices than scopes are
// pushed the innermost scopes get null; the pending record for an element is made on its first
// note.
ScalarsetInfo::Element* ScalarsetInfo::pendingElement(size_t scope) {
    // A scope over another type keeps nothing: leaveScope would drop it.
    if (scope >= indexStack_.size() || openScopes_[scope] < 0) return nullptr;
    const int32_t element = indexStack_[scope];
    auto [it, created] = pending_[scope].try_emplace(element);
    if (created) it->second.index = element;
    return &it->second;
}

// Every open scope is visited, so an item inside nested scopes goes to the current element of each
// one.
void ScalarsetInfo::noteProcessInstance(int32_t process) {
    for (size_t i = 0; i < openScopes_.size(); ++i) {
        if (Element* e = pendingElement(i)) e->processes.push_back(process);
    }
}

void ScalarsetInfo::noteClock(int32_t clock) {
    for (size_t i = 0; i < openScopes_.size(); ++i) {
        if (Element* e = pendingElement(i)) e->clocks.push_back(clock);
    }
}

// The set's list of valued variables grows whether or not any scope is open, and recordOf may
// create the record.
void ScalarsetInfo::addVariable(const type_t& type, Variable* variable) {
    const int32_t record = recordOf(type);
    if (record >= 0) records_[static_cast<size_t>(record)].valued.emplace_back(variable);
    for (size_t i = 0; i < openScopes_.size(); ++i) {
        if (Element* e = pendingElement(i)) e->variables.emplace_back(variable);
    }
}

// Only the innermost scope is closed and the index stack is left as it is. The pending map is
// ordered by element, so its items are appended in ascending element order; a scope over another
// type drops what it holds.
void ScalarsetInfo::leaveScope() {
    if (openScopes_.empty()) throw Bug("ScalarsetInfo: no scope to leave");
    const int32_t record = openScopes_.back();
    if (record >= 0) {
        Scalarset& set = records_[static_cast<size_t>(record)];
        for (const auto& [element, items] : pending_.back()) {
            // With a set of size 3, element 3 fails with the message "outside 0..2".
            if (element < 0 || element >= set.size) {
                throw Bug(boost::format("Scalar set element %1% outside 0..%2%") % element % (set.size - 1));
            }
            appendTo(set.elements[static_cast<size_t>(element)], items);
        }
    }
    openScopes_.pop_back();
    pending_.pop_back();
}
