/*
 * Builds classified properties from query text. parse or parseFile empties the entry list and both
 * fragment stacks, then hands the text to the reader, which calls back into this builder.
 * property() pops the finished expression, type-checks it, and refuses forms the loaded model
 * rules out. It then appends an entry and sets the entry's type from the kind of the top node.
 * Refusals are thrown as TypeExceptions. containsDeadlock walks an expression tree, and the model
 * checker uses it too.
 */
#include "check/property_builder.h"

#include "check/property_type.h"
#include "model/model_exceptions.h"
#include "reader/not_supported_exception.h"
#include "reader/parse_drivers.h"
#include "runtime/channel_table.h"
#include "runtime/runtime_errors.h"

#include <boost/format.hpp>

using namespace VESK;

namespace {

constexpr const char* kPrioritiesFormula =
    "$Cannot_handle_this_formula_for_models_with_priorities_or_guarded_broadcast_receivers";
constexpr const char* kPrioritiesDeadlock =
    "$Cannot_handle_deadlock_predicate_for_models_with_priorities_or_guarded_broadcast_receivers";
constexpr const char* kDeadlockForm = "$Cannot_handle_this_deadlock_predicate";
constexpr const char* kDynamicTemplates = "Dynamic templates are only supported for SMC queries";
constexpr const char* kInvalidType = "$Invalid_property_type";
constexpr const char* kNoPriorities = "Priorities are not supported";
constexpr const char* kAllBroadcast = "All channels must be broadcast";
constexpr const char* kCspPriorities = "CSP synchronization is not implemented with priorities.";

// The forms that priorities and guarded broadcast receivers rule out.
bool isPriorityRefusedKind(nodekind_t kind) {
    return kind == NK_EXISTS_EVENTUALLY_STAR || kind == NK_ALL_GLOBALLY_STAR || kind == NK_SCENARIO ||
           kind == NK_LMIN_LMAX;
}

// Probability, comparison, expectation and simulation forms (not MITL).
bool isSampledKind(nodekind_t kind) { return kind >= NK_PROB_BOX_TEST && kind <= NK_SIMULATE_FILTERED; }

}  // namespace

// Depth-first search that stops at the first NK_DEADLOCK node found. A null expression or a leaf
// without that kind gives false.
bool containsDeadlock(const expression_t& expression) {
    if (expression.isNull()) return false;
    if (expression.nodeKind() == NK_DEADLOCK) return true;
    for (uint32_t i = 0; i < expression.operandCount(); ++i) {
        if (containsDeadlock(expression.operandAt(i))) return true;
    }
    return false;
}

PropertyBuilder::PropertyBuilder(TimedAutomataSystem& system) : StatementBuilder(system), checker_(system, false) {}

PropertyBuilder::~PropertyBuilder() { properties_.clear(); }

// All three stacks are cleared so that a reused builder starts from nothing. parseResult_ keeps
// whatever the reader returns.
void PropertyBuilder::parse(const char* text) {
    properties_.clear();
    fragments.clear();
    typeFragments.clear();
    parseResult_ = readPropertyText(text, *this);
}

void PropertyBuilder::parseFile(FILE* file) {
    properties_.clear();
    fragments.clear();
    typeFragments.clear();
    parseResult_ = readPropertyFile(file, *this);
}

void PropertyBuilder::property() {
    // The grammar calls property() right after building the expression.
    if (fragments.empty()) throw Bug("A finished property left no expression");
    // The expression is copied before dropFragments pops it, because a reference into the fragment
    // stack would not survive the pop.
    const expression_t property = fragments.back();
    dropFragments(1);

    checker_.verifyProperty(property);
    // When the parsed system reports errors after type checking, no entry is appended and no
    // refusal is tried.
    if (system.anyErrors()) return;

    const nodekind_t kind = property.nodeKind();
    // Refusals thrown here come before appendEntry, so a refused form gets no entry. Refusals in
    // typeProperty come after it, so that entry stays in the list.
    refuseForModel(property, kind);
    appendEntry(property);
    typeProperty(property);
}

void PropertyBuilder::refuseForModel(const expression_t& property, nodekind_t kind) const {
    const bool deadlock = containsDeadlock(property);
    // Priorities and broadcast clock guards rule out the starred, scenario and lmin/lmax forms,
    // and any use of the deadlock atom.
    if (system.declaresChanPriorities() || system.sawBroadcastClockGuard()) {
        if (isPriorityRefusedKind(kind)) throw TypeException(kPrioritiesFormula);
        if (deadlock) throw TypeException(kPrioritiesDeadlock);
    }
    // Apart from that case, deadlock is accepted only when the top node is NK_EXISTS_EVENTUALLY or
    // NK_ALL_GLOBALLY.
    if (kind != NK_EXISTS_EVENTUALLY && kind != NK_ALL_GLOBALLY && deadlock) throw TypeException(kDeadlockForm);
    // A model with dynamic templates accepts only statistical kinds.
    if (!system.dynamicTemplates().empty() && !isStatisticalKind(kind)) throw TypeException(kDynamicTemplates);
}

void PropertyBuilder::appendEntry(const expression_t& property) {
    PropertyEntry entry;
    entry.line = system.lineAt(static_cast<uint32_t>(rangeStart())).line;
    // The index is the list size before the push, which keeps each index equal to the entry's
    // position.
    entry.index = static_cast<int32_t>(properties_.size());
    entry.type = 0;
    entry.expression = property;
    properties_.push_back(entry);
}

void PropertyBuilder::typeProperty(const expression_t& property) {
    if (properties_.empty()) throw Bug("typeProperty needs an entry to classify");
    const nodekind_t kind = property.nodeKind();
    const int32_t type = propertyTypeOfKind(kind);
    // A kind with no property type gives a negative code. In that case the entry keeps type 0 and
    // the exception records the error.
    if (type < 0) throw TypeException(kInvalidType);
    properties_.back().type = type;

    // Sampled kinds get the type first, then the model checks. So an entry refused by
    // checkStatisticalModel keeps its new type.
    if (isSampledKind(kind)) checkStatisticalModel();
    if (system.syncStyle() == VESK::SyncStyle::Csp && system.declaresChanPriorities()) {
        throw TypeException(kCspPriorities);
    }
}

void PropertyBuilder::checkStatisticalModel() const {
    if (system.declaresChanPriorities()) throw TypeException(kNoPriorities);
    const int32_t count = getChannelCount();
    // Channels are numbered from 1 to the count inclusive, and number 0 is not checked. Any
    // channel that is not broadcast refuses the property.
    for (int32_t c = 1; c <= count; ++c) {
        if (!getChannel(c).broadcast) throw TypeException(kAllBroadcast);
    }
}

// A bad scenario name is a fault of the client's query, so it is refused
// like every other: recorded as an error of the parsed system, not thrown
// past the parser.
void PropertyBuilder::scenario(const char* name) {
    binding_t binding;
    // Success records nothing. The name must be bound, and its declared type must be an LSC
    // instance.
    if (!findSymbol(name, binding)) throw TypeException(boost::format("$No_such_scenario: %1%") % name);
    if (binding.declaredType().kindCode() != NK_LSC_INSTANCE) {
        throw TypeException(boost::format("$Not_a_LSC_template: %1%") % binding.spelling());
    }
}

variabledef_t& PropertyBuilder::addVariable(const type_t&, const char*, const expression_t&) {
    throw NotSupportedException("addVariable is not supported");
}

bool PropertyBuilder::addFunction(const type_t&, const char*) {
    throw NotSupportedException("addFunction is not supported");
}
