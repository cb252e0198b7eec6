/*
 * Ranks each channel from the System's priority relation and describes each collected transition
 * by channel, broadcast flag, process priority and rank. Outranking is decided from those records
 * and their edge lists. Disabled conditions are disjunctions of negated guards, each negation made
 * once per edge and reused until setSystem forgets them.
 */
#include "explore/priority_filter_ranking.h"

#include "runtime/channel_table.h"
#include "runtime/connectives.h"
#include "runtime/constant.h"
#include "runtime/intern_table.h"
#include "runtime/process.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"

#include <cstdlib>

void PriorityRanking::setSystem(System* system) {
    system_ = system;
    negations_.clear();
    ranks_.clear();
    if (system == nullptr) return;
    const int32_t dim = system->getPriorities().getDimension();
    // Index 0 stands for transitions without a channel, hence one slot more than there are
    // channels; e.g. if channel 1 outranks indices 0 and 2, ranks_[1] is 2.
    ranks_.assign(static_cast<size_t>(getChannelCount()) + 1, 0);
    for (int32_t a = 0; a < dim && a < static_cast<int32_t>(ranks_.size()); ++a) {
        for (int32_t b = 0; b < dim; ++b) ranks_[a] += system->hasPriority(a, b) ? 1 : 0;
    }
}

RankedTransition PriorityRanking::describe(Edge* const* edges, SymbolicState& state, uint32_t offset) const {
    RankedTransition t;
    t.offset = offset;
    const Edge* sender = edges[0];
    // The sign of the sender's sync value is dropped; only the channel index counts.
    t.channel = std::abs(sender->syncValue(state));
    if (t.channel > getChannelCount()) throw Bug("A synchronisation names a channel outside the channel table");
    t.broadcast = t.channel > 0 && getChannel(t.channel).broadcast;
    t.rank = static_cast<size_t>(t.channel) < ranks_.size() ? ranks_[static_cast<size_t>(t.channel)] : 0;
    for (Edge* const* e = edges; *e != nullptr; ++e) {
        const auto priority = static_cast<uint32_t>((*e)->getProcess()->priority);
        // The first edge sets the priority outright, and later edges can only raise it; a
        // broadcast stops after the sender.
        if (e == edges || priority > t.priority) t.priority = priority;
        if (t.broadcast) break;
    }
    return t;
}

bool PriorityRanking::outranks(const RankedTransition& a, const RankedTransition& b, const Edge* const* edges) const {
    // Identical edge lists never outrank each other, so a transition never outranks itself.
    if (equalNullTerminated(edges + a.offset, edges + b.offset)) return false;
    if (system_->hasPriority(a.channel, b.channel)) return true;
    if (system_->hasPriority(b.channel, a.channel)) return false;
    return a.priority > b.priority;
}

ExpressionRef PriorityRanking::negatedGuard(const Edge* edge) {
    if (edge->getGuard() == nullptr) return ExpressionRef();
    // operator[] makes an empty entry on first use, which is then filled once with the guard's
    // negation.
    ExpressionRef& negation = negations_[edge];
    if (!negation) negation = edge->getGuard()->negate();
    return negation;
}

ExpressionRef PriorityRanking::disabled(const RankedTransition& t, const Edge* const* edges) {
    ExpressionRef condition;
    for (const Edge* const* e = edges + t.offset; *e != nullptr; ++e) {
        ExpressionRef negation = negatedGuard(*e);
        if (negation) condition = condition ? ExpressionRef(new OrExpr(condition, negation)) : negation;
        if (t.broadcast) break;
    }
    if (condition) return condition;
    // A transition with no guard is never disabled; one constant false is made for that case and
    // shared.
    if (!false_) false_ = ExpressionRef(new Constant(0));
    return false_;
}
