// One run-time edge from a parsed edge record (selects already bound): its
// weight, its two guards, its update and its synchronisation, compiled in
// that order, so the code of one edge lies in that order in the program.
//
// Guards: the data guard is the whole guard, whose clock comparisons only
// test satisfiability; the clock guard is the predicate of the guard's clock
// conjuncts (the constant 1 when there are none). A guard that involves a
// double serves as both and makes the model non-symbolic; it is tested on the
// clock values only, so it sets the double-guard mark of its source location,
// under which concrete delays step time.
//
// A label the record lacks (a record made by a translation rather than the
// reader) counts as the integer constant 1, as the reader would give it.
#include "compiler/compiler.h"

#include "compiler/expression_analyser.h"
#include "compiler/no_state.h"
#include "model/template.h"
#include "runtime/location.h"
#include "runtime/process.h"
#include "runtime/runtime_errors.h"

using namespace VESK;

namespace {

const expression_t& orOne(const expression_t& e, const expression_t& one) { return e.isNull() ? one : e; }

}  // namespace

EdgeRef Compiler::compileBranchEdge(Process* process, const edgedef_t& into, const edgedef_t& out) {
    if (out.dst == nullptr) {
        // Only a location may follow a branchpoint: after the combination
        // the edge would have no target.
        throw CompileError("$Edge_from_a_branchpoint_must_end_in_a_location", 0, static_cast<int32_t>(NO_SPAN.end));
    }
    edgedef_t combined = into;
    combined.dst = out.dst;
    combined.dstb = nullptr;
    combined.prob = out.prob;
    if (!out.assign.isNull()) {
        combined.assign = into.assign.isNull()
                              ? out.assign
                              : expression_t::makeBinaryNode(NK_COMMA, into.assign, out.assign, NO_SPAN, type_t());
    }
    return compileEdge(process, combined);
}

EdgeRef Compiler::compileEdge(Process* process, const edgedef_t& e) {
    if (e.src == nullptr || e.dst == nullptr) throw Bug("Edge without source or target location");
    const expression_t one = expression_t::makeInt(1, NO_SPAN);
    EdgeRef edge(new Edge());
    Location* source = process->getLocations()[static_cast<size_t>(e.src->number)];
    edge->setSource(source);
    edge->setTarget(process->getLocations()[static_cast<size_t>(e.dst->number)]);
    edge->controllable = e.controllable;

    const expression_t& weight = orOne(e.prob, one);
    edge->setWeight(makeExpression(weight, false), weight.render(true));

    const expression_t& guard = orOne(e.guard, one);
    int32_t guardAddress = 0;
    if (guard.involvesDouble()) {
        system_->flags.nonSymbolic = true;
        guardAddress = program_->startBlock();
        ExpressionRef whole = makeExpression(guard, false);
        if (guard.involvesClock()) whole->involvesClocks = true;
        edge->setGuard(whole, whole, guard.render(true));
        source->setDoubleGuard(true);
    } else {
        expression_t clockPart = clockGuardPart(guard);
        if (clockPart.isNull()) clockPart = one;
        guardAddress = program_->startBlock();
        ExpressionRef data = makeExpression(guard, false);
        edge->setGuard(data, compilePredicate(clockPart, ExpressionRef()), guard.render(true));
    }

    const expression_t& update = orOne(e.assign, one);
    const int32_t updateAddress = program_->startBlock();
    edge->setUpdate(compileExpression(update), update.render(true));

    int32_t syncAddress = 0;
    if (e.sync.isNull()) {
        syncAddress = program_->startBlock();
        edge->setSync(makeExpression(expression_t::makeInt(0, NO_SPAN), false), {}, "tau");
    } else {
        const std::set<int32_t> channels = synchronisationChannels(e.sync);
        syncAddress = program_->startBlock();
        edge->setSync(makeExpression(e.sync, false), channels, e.sync.render(true));
    }

    if (switches_.compileOnly) {
        const Symbol* from = current_->lookup(e.src->binding);
        const Symbol* to = current_->lookup(e.dst->binding);
        edgesDump_ << system_->getProcessCount() - 1 << ':' << (from ? from->getAbsoluteOffset() : -1) << ':'
                   << (to ? to->getAbsoluteOffset() : -1) << ':' << guardAddress << ':' << syncAddress << ':'
                   << updateAddress << '\n';
    }
    return edge;
}

// The signed channel numbers a synchronisation may name: the numbers of the
// channel constants its channel expression may designate, negated for a
// receive; none for a direction that is neither send nor receive.
std::set<int32_t> Compiler::synchronisationChannels(const expression_t& sync) {
    std::set<int32_t> channels;
    const int32_t direction = sync.syncMode();
    if (direction < 0 || direction > 2) return channels;
    CellSet cells;
    analyser_->collectPossibleIndex(sync.operandAt(0), cells);
    NoState none;
    for (const Cell& cell : cells) {
        Variable* channel = getVariable(static_cast<int32_t>(cell.second));
        if (channel == nullptr) throw Bug("No channel constant for a synchronisation");
        const int32_t number = channel->getValue(none);
        channels.insert(direction == 0 ? -number : number);
    }
    return channels;
}
