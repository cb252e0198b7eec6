// System instrumentation for the observer: observed sends split through a
// committed location that reports them on observer channels, the observer
// redirected to those channels, the committed handshake, and the sender and
// receiver numbers written by observed communications (see translator.h).
// These passes walk the system line before the observer joins it, with the
// global frame as the builder's current frame.
#include <algorithm>
#include <stdexcept>

#include "compiler/observer/chart_shape.h"
#include "compiler/observer/translator.h"

using namespace VESK;

namespace observer {

namespace {

// Recurses through nested array types, so an array of channels at any depth counts. A null type
// counts as no channel.
bool isChannelLike(const type_t& type) {
    if (type.isNull()) return false;
    if (type.hasKind(NK_CHANNEL)) return true;
    return type.hasKind(NK_ARRAY) && isChannelLike(type.elementType());
}

}  // namespace

// Parameters are replaced before matching. A template edge on a parameter is therefore compared
// with the chart by what this instance actually passes.
bool Translator::isObservedSync(const expression_t& sync, const instancedef_t& process) {
    return isObservedChannel(channelOperand(substitutedCopy(sync, process)));
}

// Tries "_o", then "_o0", "_o1" and so on, until no global channel or channel array has a name
// ending in the suffix. Only channel-like variables are checked.
void Translator::chooseChannelSuffix() {
    int32_t k = 0;
    while (channelNameClashes()) suffix_ = "_o" + std::to_string(k++);
}

bool Translator::channelNameClashes() const {
    for (const variabledef_t& v : system.globalDeclarations().variables) {
        if (isChannelLike(v.binding.declaredType()) && v.binding.name().ends_with(suffix_)) return true;
    }
    return false;
}

// A name that is already declared is reused only if this translation declared it as an observer
// channel. Several observed syncs on one channel therefore share one observer copy, while any
// other symbol of that name throws UnsupportedChart.
binding_t Translator::declareObserverChannel(const expression_t& sync, const std::string& name) {
    binding_t found;
    if (findSymbol(name, found)) {
        // The suffix keeps clear of channel names only; any other name in
        // the way cannot serve as an observer channel.
        if (observerChannels_.count(found) == 0) throw UnsupportedChart("the name " + name + " is taken");
        return found;
    }
    type_t type = type_t::makePrimitive(NK_CHANNEL);
    const expression_t& channel = channelOperand(sync);
    // For a sync on an array element, say c[i] with c indexed 0..3, the observer channel is
    // declared over the same bounds. Renaming only the array symbol then keeps the index.
    if (channel.operandCount() > 0) {
        const type_t arrayType = channel.operandAt(0).typeOf();
        if (!arrayType.isNull() && arrayType.hasKind(NK_ARRAY)) {
            const auto [lower, upper] = arrayType.indexType().bounds();
            type = type_t::makeArray(type, type_t::makeRange(type_t::makePrimitive(NK_INT), lower, upper));
        }
    }
    // Declared in the global frame with no initialiser, then resolved again to obtain its binding.
    system.declareVariable(system.globalDeclarations(), type, name, expression_t());
    binding_t declared = resolve(name);
    observerChannels_.insert(declared);
    return declared;
}

bool Translator::isObserverSync(const expression_t& sync) const {
    return observerChannels_.count(sync.primarySymbol()) != 0;
}

// mayFire starts true. While any process sits between the two halves of a split send, the flag is
// false and blocks every other split send.
void Translator::splitObservedSends() {
    declareBoolVariable(fireName_, true);
    // The edges of every process are copied out before any template is rewritten. Declaring
    // locations and edges then never changes a list that is still being walked.
    std::vector<std::pair<instancedef_t*, std::vector<edgedef_t>>> collected;
    for (instancedef_t& process : system.processList()) {
        std::vector<edgedef_t>& edges = collected.emplace_back(&process, std::vector<edgedef_t>()).second;
        templatedef_t* t = process.templ;
        // Skips processes with no template, non-TA templates and the observer template. Only edges
        // in sync mode 1 (the mode that recordSendersAndReceivers treats as the sender) on
        // observed channels are split.
        if (!t || !t->isTA || t->binding.name() == templateName_) continue;
        for (const edgedef_t& e : t->edges) {
            if (!e.sync.isNull() && e.sync.syncMode() == 1 && isObservedSync(e.sync, process)) edges.push_back(e);
        }
    }
    for (auto& [process, edges] : collected) {
        if (edges.empty()) continue;
        templatedef_t& t = *process->templ;
        int32_t k = 0;
        for (const edgedef_t& e : edges) {
            checkSplittable(t, e);
            // Each split edge gets its own location o_id0, o_id1 and so on. A name already visible
            // in the template is prefixed with "o_" until it is free, e.g. o_id0 becomes o_o_id0.
            std::string name = "o_id" + std::to_string(k++);
            binding_t visible;
            while (t.declarations.scope.lookup(name, visible)) name = "o_" + name;
            // The intermediate location takes a deep copy of the destination's invariant, so the
            // split does not relax what holds on arrival.
            expression_t invariant = e.dst->invariant.isNull() ? expression_t() : e.dst->invariant.deepCopy();
            locationdef_t& between = t.declareLocation(name, invariant, expression_t());
            between.binding.setDeclaredType(type_t::makePrefixed(between.binding.declaredType(), NK_COMMITTED));

            // First half, from the original source: it keeps the original sync, adds mayFire to
            // the guard and appends mayFire = false to the original update.
            edgedef_t& first = t.declareEdge(e.src->binding, between.binding, false, "SKIP");
            first.sync = e.sync;
            first.assign = addFlagAssign(e.assign, fireName_, false);
            first.guard = addFlagTest(e.guard, fireName_, true);
            first.select = scope_t::makeNested(t.declarations.scope);
            first.prob = expression_t::makeInt(1);

            // The channel as the process sees it: a channel passed by
            // reference is reported on the observer copy of its argument.
            const expression_t reported = substitutedCopy(e.sync, *process);
            const binding_t observed = declareObserverChannel(reported, channelName(reported) + suffix_);
            // Second half, into the original destination: it has an always-true guard, restores
            // mayFire and reports the send on the observer copy of the channel.
            edgedef_t& second = t.declareEdge(between.binding, e.dst->binding, false, "SKIP");
            second.guard = expression_t::makeInt(1);
            second.assign = makeFlagAssign(fireName_, true);
            second.sync = reported.renameSymbol(reported.primarySymbol(), observed);
            second.select = scope_t::makeNested(t.declarations.scope);
            second.prob = expression_t::makeInt(1);
            // The original edge is found by its number and erased. renumberEdges runs once all of
            // this process's edges are split, so numbers are positions again afterwards.
            eraseEdge(t, e);
        }
        renumberEdges(t);
    }
}

void Translator::eraseEdge(templatedef_t& t, const edgedef_t& edge) {
    auto it = std::find_if(t.edges.begin(), t.edges.end(), [&](const edgedef_t& e) { return e.number == edge.number; });
    if (it != t.edges.end()) t.edges.erase(it);
}

// Every synchronising observer edge is moved onto the observer copy of its channel. Copies already
// declared by splitObservedSends under the same name are reused.
void Translator::redirectObserverSyncs() {
    for (edgedef_t& e : observerInstance_->templ->edges) {
        if (e.sync.isNull()) continue;
        const binding_t observed = declareObserverChannel(e.sync, channelName(e.sync) + suffix_);
        e.sync = e.sync.renameSymbol(e.sync.primarySymbol(), observed);
    }
}

// nxtCmt is true while the observer is in a committed location. Edges entering one set it and
// edges leaving one clear it; an edge between two committed locations sets it.
void Translator::addCommittedHandshake() {
    declareBoolVariable(committedName_, false);
    for (edgedef_t& e : observerInstance_->templ->edges) {
        if (isCommitted(e.dst)) {
            e.assign = addFlagAssign(e.assign, committedName_, true);
        } else if (isCommitted(e.src)) {
            e.assign = addFlagAssign(e.assign, committedName_, false);
        }
    }
    // In every process, observed sync-mode-1 edges leaving a committed location wait while nxtCmt
    // is set. Edges on observer channels are left alone.
    for (instancedef_t& process : system.processList()) {
        if (!process.templ) continue;
        for (edgedef_t& e : process.templ->edges) {
            if (e.sync.isNull() || isObserverSync(e.sync)) continue;
            if (isCommitted(e.src) && e.sync.syncMode() == 1 && isObservedSync(e.sync, process)) {
                e.guard = addFlagTest(e.guard, committedName_, false);
            }
        }
    }
}

// Each observed communication writes its process number into src for sync mode 1 and into dst
// otherwise. Edges on observer channels are excluded, so the reporting half of a split send writes
// nothing. A process absent from processNumbers_ gets 0, which operator[] inserts.
void Translator::recordSendersAndReceivers() {
    for (instancedef_t& process : system.processList()) {
        if (!process.templ) continue;
        const int32_t n = processNumbers_[process.binding.name()];
        for (edgedef_t& e : process.templ->edges) {
            if (e.sync.isNull() || isObserverSync(e.sync) || !isObservedSync(e.sync, process)) continue;
            e.assign = addAssign(e.assign, e.sync.syncMode() == 1 ? senderName_ : receiverName_, n);
        }
    }
}

}  // namespace observer
