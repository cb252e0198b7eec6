// Chart observer translation: the order of the passes, fresh names, the
// variables the translation declares, and the expression helpers shared by
// the passes (see translator.h).
#include "compiler/observer/translator.h"

#include <stdexcept>

#include "compiler/observer/chart_shape.h"
#include "model/declaration_text.h"
#include "reader/parse_drivers.h"

using namespace VESK;

namespace observer {

namespace {

// Booleans are int nodes retyped as bool, so a bool constant is 0 or 1 with the bool type
// assigned.
type_t boolType() { return type_t::makePrimitive(NK_BOOL); }

expression_t boolConstant(bool value) {
    expression_t c = expression_t::makeInt(value ? 1 : 0);
    c.assignType(boolType());
    return c;
}

// Recognises the literal 1 that conjoin treats as an empty guard.
bool isConstantOne(const expression_t& e) { return !e.isNull() && e.nodeKind() == NK_CONSTANT && e.intValue() == 1; }

}  // namespace

Translator::Translator(TimedAutomataSystem& system, const instancedef_t& chartInstance, ObserverServices& services)
    : SystemBuilder(system), services_(services), chartInstance_(chartInstance) {
    // Rejects an instance with no template or with a timed-automaton template; only a chart
    // template passes.
    if (!chartInstance.templ || chartInstance.templ->isTA) throw UnsupportedChart("the scenario names no chart");
}

Translator::~Translator() = default;

// Order matters. splitObservedSends and redirectObserverSyncs fill observerChannels_, which the
// later passes use to skip observer edges. The observer process is enlisted only after every pass,
// so the passes' walks over processList do not include it.
void Translator::translate() {
    checkChartShape(chart());
    buildObserver();
    chooseChannelSuffix();
    splitObservedSends();
    redirectObserverSyncs();
    addCommittedHandshake();
    recordSendersAndReceivers();
    binding_t observer = resolve(system.observerName());
    system.enlistProcess(instanceRecord(observer));
    procPriority(system.observerName().c_str());
}

void Translator::buildObserver() {
    // Process preparation runs first. The observer template then takes a fresh name and starts
    // from the chart's parameters, variables and functions.
    prepare();
    templateName_ = freshName(templateName_);
    beginTemplateFrom(chart(), templateName_);
    buildLocations();
    addSkipLoops();
    addColdConditionExits();
    // Prechart resets are added only for charts with a prechart. Invariant self-loops are added
    // only for invariant charts that also have a prechart.
    if (chart().hasPrechart) {
        addPrechartResets();
        if (chart().isInvariantChart()) addInvariantSelfLoops();
    }
    addErrorEdges();
    procEnd();
    // The observer takes a fresh name from "obsTA" (e.g. obsTA_o if obsTA is taken). It is
    // instantiated with the chart instance's own argument count, arguments and unbound count.
    system.setObserverName(freshName("obsTA"));
    observerInstance_ = &instantiate(system.observerName(), templateName_, chartInstance_.argumentCount,
                                     chartInstance_.arguments, chartInstance_.unboundCount);
}

// ---- names and declarations ----

std::string Translator::freshName(std::string name) const {
    binding_t found;
    while (findSymbol(name, found)) name += "_o";
    return name;
}

binding_t Translator::resolve(const std::string& name) const {
    binding_t found;
    if (!findSymbol(name, found)) throw std::runtime_error("Unresolved symbol");
    return found;
}

void Translator::declareIntVariable(std::string& name) {
    // The name is updated in place, so later resolve() calls through the member use the fresh
    // name. The variable is an int over -32767..32767 with no initialiser.
    name = freshName(name);
    type_t type = type_t::makeRange(type_t::makePrimitive(NK_INT), expression_t::makeInt(-32767),
                                    expression_t::makeInt(32767));
    system.declareVariable(system.globalDeclarations(), type, name, expression_t());
}

void Translator::declareBoolVariable(std::string& name, bool value) {
    // Same renaming as declareIntVariable, but the bool gets an initial value.
    name = freshName(name);
    system.declareVariable(system.globalDeclarations(), boolType(), name, boolConstant(value));
}

// The template stays open: the caller adds locations and edges and closes it.
void Translator::beginTemplateFrom(const templatedef_t& t, const std::string& name) {
    // Uses the chart's parameter scope, or a new root scope when the chart has none.
    parameterFrame = t.parameters.isNull() ? scope_t::makeRoot() : t.parameters;
    procBegin(name.c_str(), true, std::string(), std::string());
    if (!currentTemplate) throw std::runtime_error("Unresolved symbol");
    // Variables are absorbed directly. Functions are written out as text and read again through
    // this builder into the open template.
    templatedef_t::absorbVariables(t, *currentTemplate);
    std::string functions;
    for (const functiondef_t& f : t.declarations.functions) functions += writeFunctionDefinition(f) + "\n";
    if (!functions.empty()) readFragment(functions.c_str(), *this, true, 1, std::string());
    currentTemplate->unboundCount = t.unboundCount;
}

// The arguments go in the order of the template's parameters, which is the
// order in which the instantiation takes them; the mapping itself is
// ordered by binding identity.
instancedef_t& Translator::instantiate(const std::string& name, const std::string& templateName, int32_t count,
                                       const std::map<binding_t, expression_t>& mapping, int32_t unbound) {
    instantiationBegin(name.c_str(), 0, templateName.c_str());
    binding_t templ;
    // Arguments are pushed only when the template symbol resolves with a payload. Parameters that
    // have no entry in the mapping push nothing.
    if (findSymbol(templateName, templ) && templ.payload() != nullptr) {
        const instancedef_t& record = instanceRecord(templ);
        for (uint32_t i = 0; !record.parameters.isNull() && i < record.parameters.count(); ++i) {
            auto it = mapping.find(record.parameters.entry(i));
            if (it != mapping.end()) pushFragment(it->second);
        }
    }
    instantiationEnd(name.c_str(), 0, templateName.c_str(), static_cast<uint32_t>(count));
    binding_t found = resolve(name);
    // The name must resolve to an instance record, otherwise the builder produced something else
    // and the call throws.
    if (found.declaredType().kindCode() != NK_INSTANCE) throw std::runtime_error("Unresolved symbol");
    instancedef_t& instance = instanceRecord(found);
    instance.unboundCount = unbound;
    return instance;
}

// ---- expression helpers ----

expression_t Translator::conjoin(const expression_t& a, const expression_t& b) {
    // Only the left operand is simplified: a null guard or the constant 1 is dropped, so
    // conjoin(1, x == 2) gives x == 2. Otherwise the result is a && b typed bool.
    if (a.isNull() || isConstantOne(a)) return b;
    return expression_t::makeBinaryNode(NK_AND, a, b, NO_SPAN, boolType());
}

expression_t Translator::sequence(const expression_t& a, const expression_t& b) {
    // A null or any constant left update is dropped. Otherwise the comma takes the type of its
    // right operand.
    if (a.isNull() || a.nodeKind() == NK_CONSTANT) return b;
    return expression_t::makeBinaryNode(NK_COMMA, a, b, NO_SPAN, b.typeOf());
}

expression_t Translator::makeEquals(const std::string& name, int32_t n) const {
    // resolve() throws "Unresolved symbol" for an undeclared name, so every variable used here
    // must already be declared.
    return expression_t::makeBinaryNode(NK_EQUAL, expression_t::makeIdentifier(resolve(name)), expression_t::makeInt(n),
                                        NO_SPAN, boolType());
}

expression_t Translator::addEquals(const expression_t& g, const std::string& name, int32_t n) const {
    return conjoin(g, makeEquals(name, n));
}

expression_t Translator::makeAssign(const std::string& name, int32_t n) const {
    expression_t id = expression_t::makeIdentifier(resolve(name));
    return expression_t::makeBinaryNode(NK_ASSIGN, id, expression_t::makeInt(n), NO_SPAN, id.typeOf());
}

expression_t Translator::addAssign(const expression_t& u, const std::string& name, int32_t n) const {
    return sequence(u, makeAssign(name, n));
}

expression_t Translator::makeFlagTest(const std::string& name, bool positive) const {
    expression_t id = expression_t::makeIdentifier(resolve(name));
    return positive ? id : expression_t::makeUnaryNode(NK_NOT, id, NO_SPAN, boolType());
}

expression_t Translator::addFlagTest(const expression_t& g, const std::string& name, bool positive) const {
    return conjoin(g, makeFlagTest(name, positive));
}

expression_t Translator::makeFlagAssign(const std::string& name, bool value) const {
    expression_t id = expression_t::makeIdentifier(resolve(name));
    return expression_t::makeBinaryNode(NK_ASSIGN, id, boolConstant(value), NO_SPAN, id.typeOf());
}

expression_t Translator::addFlagAssign(const expression_t& u, const std::string& name, bool value) const {
    return sequence(u, makeFlagAssign(name, value));
}

expression_t Translator::resetSenderReceiver() const {
    // Yields src = 0, dst = 0 as one comma expression.
    expression_t second = makeAssign(receiverName_, 0);
    return expression_t::makeBinaryNode(NK_COMMA, makeAssign(senderName_, 0), second, NO_SPAN, second.typeOf());
}

expression_t Translator::messageGuard(const messagedef_t& m) {
    // A missing instance line looks up the empty name; operator[] then inserts it with number 0.
    auto number = [this](const instancelinedef_t* line) {
        return processNumbers_[line ? line->binding.name() : std::string()];
    };
    expression_t guard = expression_t::makeInt(1);
    guard = addEquals(guard, senderName_, number(m.src));
    return addEquals(guard, receiverName_, number(m.dst));
}

// Names, not bindings, are compared: a name declared again elsewhere is
// replaced all the same. A reference parameter (a channel passed by
// reference, say) has no value: it is replaced by a copy of its argument.
void Translator::substituteParameters(expression_t& e, const instancedef_t& instance) {
    if (e.isNull()) return;
    // Recurses to the leaves. A leaf whose symbol has no argument of the same name stays as it is.
    if (e.operandCount() > 0) {
        for (uint32_t i = 0; i < e.operandCount(); ++i) substituteParameters(e.operandAtMutable(i), instance);
        return;
    }
    binding_t symbol = e.primarySymbol();
    if (symbol.isNull()) return;
    for (const auto& [parameter, argument] : instance.arguments) {
        if (parameter.name() != symbol.name()) continue;
        // A reference parameter becomes a deep copy of its argument expression. A value parameter
        // becomes the integer the services evaluate for it, e.g. a parameter bound to 1+1 becomes
        // 2.
        if (parameter.declaredType().hasKind(NK_REF)) {
            e = argument.deepCopy();
        } else {
            e = expression_t::makeInt(services_.evaluateConstant(argument));
        }
        return;
    }
}

expression_t Translator::substitutedCopy(const expression_t& e, const instancedef_t& instance) {
    // Works on a deep copy, so the template's own expression is left unchanged.
    expression_t copy = e.deepCopy();
    substituteParameters(copy, instance);
    return copy;
}

bool Translator::isObservedChannel(const expression_t& channel) {
    binding_t symbol = channel.primarySymbol();
    // For an array channel, a message on any element of the same-named array matches regardless of
    // index: c[1] matches a message on c[2]. Otherwise the rendered channel text must be equal.
    bool isArray = !symbol.isNull() && symbol.declaredType().hasKind(NK_ARRAY);
    const std::string text = channel.render();
    for (const messagedef_t& m : chart().messages) {
        if (m.label.isNull()) continue;
        binding_t used = m.label.primarySymbol();
        if (isArray && !used.isNull() && used.name() == symbol.name()) return true;
        if (channelOperand(m.label).render() == text) return true;
    }
    return false;
}

std::string Translator::channelName(const expression_t& sync) {
    binding_t symbol = sync.primarySymbol();
    // Gives an empty name when the sync has no primary symbol.
    return symbol.isNull() ? std::string() : symbol.name();
}

// Operand 0 of a sync is its channel; the sync must have at least one operand.
const expression_t& Translator::channelOperand(const expression_t& sync) { return sync.operandAt(0); }

bool Translator::isCommitted(const locationdef_t* location) {
    // A null location counts as not committed.
    return location && location->binding.declaredType().hasKind(NK_COMMITTED);
}

bool Translator::isConstantOneGuard(const edgedef_t& edge) { return isConstantOne(edge.guard); }

void Translator::renumberEdges(templatedef_t& t) {
    // Renumbers from 0 in list order.
    int32_t number = 0;
    for (edgedef_t& e : t.edges) e.number = number++;
}

}  // namespace observer
