/*
 * Removes the successors of one source state that priorities overrule. put collects each
 * successor's transition into a flat edge buffer and one record per transition until an edgeless
 * successor marks the end of the state. At that marker put picks one of four emitters, by whether
 * the order is partial and whether the zone has clocks (dimension at least 2). The chosen emitter
 * sends each surviving transition on with a state of its own; then the buffers are emptied and a
 * null successor ends the batch downstream. Conditions of sets of outranking transitions go
 * through cache_, which setProperty empties with each new System.
 */
#include "explore/priority_filter.h"

#include "pipeline/property_values.h"
#include "runtime/connectives.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"

#include <algorithm>

void PriorityFilter::setProperty(const char* key, void* value) {
    if (key != pipeline::keys::kSystem) return;
    System* system = pipeline::read<pipeline::keys::kSystem>(value);
    ranking_.setSystem(system);
    cache_.clear();
    // A null System counts as a total order, so partial_ stays false until a System is set.
    partial_ = system != nullptr && !system->hasTotalPriorityOrder();
}

bool PriorityFilter::put(Successor* successor) {
    if (successor == nullptr) throw Bug("The priority filter received the end of a batch");
    // An edgeless transition is the end-of-state marker; every other successor only lends its
    // state and is collected.
    if (!hasNoEdge(successor->transition)) {
        collect(*successor);
        return true;
    }
    if (ranking_.getSystem() == nullptr) throw Bug("The priority filter has no system");
    SymbolicState* source = successor->state;
    // A zone of dimension below 2 has no clock besides the reference, so the clock-free emitters
    // apply.
    const bool clocks = source->zone.getDimension() >= 2;
    try {
        if (partial_) {
            clocks ? emitPartialWithClocks(*source) : emitPartial(source);
        } else {
            clocks ? emitTotalWithClocks(*source) : emitTotal(*source);
        }
    } catch (...) {
        // The buffers are emptied on both paths so the next state starts from an empty batch; each
        // emitter releases the source itself.
        batch_.clear();
        edges_.clear();
        throw;
    }
    batch_.clear();
    edges_.clear();
    sink_->put(nullptr);
    return true;
}

void PriorityFilter::collect(const Successor& successor) {
    if (ranking_.getSystem() == nullptr) throw Bug("The priority filter has no system");
    // Offsets rather than pointers locate a transition's edges, since later push_backs may
    // reallocate edges_.
    const auto offset = static_cast<uint32_t>(edges_.size());
    Transition t = successor.transition;
    // The do-while copies the terminating null too, so each transition stays null-terminated in
    // the buffer; e.g. edges {x, y} at offset 3 fill slots 3, 4 and 5.
    do {
        edges_.push_back(*t);
    } while (*t++ != nullptr);
    batch_.push_back(ranking_.describe(const_cast<Edge* const*>(successor.transition), *successor.state, offset));
}

void PriorityFilter::emit(const RankedTransition& t, SymbolicState* state, const ExpressionRef& attachment) {
    // The pointer into edges_ stays valid while the batch is emitted, since nothing is collected
    // during emission.
    Successor successor(state, edges() + t.offset, attachment);
    sink_->put(&successor);
}

void PriorityFilter::sortBatch() { std::sort(batch_.begin(), batch_.end(), PriorityRanking::before); }

void PriorityFilter::emitTotal(SymbolicState& source) {
    try {
        sortBatch();
        for (size_t i = 0; i < batch_.size(); ++i) {
            // batch_[0] always goes on; each later transition goes on only when batch_[0] does not
            // outrank it.
            if (i > 0 && ranking_.outranks(batch_[0], batch_[i], edges())) continue;
            emit(batch_[i], source.copy(), ExpressionRef());
        }
    } catch (...) {
        source.release();
        throw;
    }
    source.release();
}

template <typename Build>
ExpressionRef PriorityFilter::keptConjunction(size_t first, size_t end, Build build) {
    // The key is the edges of batch_[first, end) with their nulls, in batch order, the same shape
    // as the keys conditionFor builds.
    scratch_.clear();
    for (size_t k = first; k < end; ++k) {
        const Edge* const* e = edges() + batch_[k].offset;
        do {
            scratch_.push_back(*e);
        } while (*e++ != nullptr);
    }
    if (const ExpressionRef* kept = cache_.find(scratch_)) return *kept;
    // build runs only on a miss; insert may empty a full cache before keeping the new entry.
    return cache_.insert(scratch_, build());
}

// Group by group; the source's zone shrinks to where every group so far is
// disabled, so the copies of later groups carry that part only. The
// conditions of a group and of all groups so far are conditions of sets of
// transitions, kept across states like those of the partial order.
void PriorityFilter::emitTotalWithClocks(SymbolicState& source) {
    try {
        sortBatch();
        ExpressionRef attached;
        for (size_t first = 0; first < batch_.size();) {
            size_t end = first + 1;
            while (end < batch_.size() && !ranking_.outranks(batch_[first], batch_[end], edges())) ++end;
            for (size_t k = first; k < end; ++k) emit(batch_[k], source.copy(), attached);
            // The last group needs no condition, since no later group would carry it.
            if (end == batch_.size()) break;
            const ExpressionRef disabled = keptConjunction(first, end, [&] {
                ExpressionRef group;
                for (size_t k = first; k < end; ++k) {
                    group = makeConjunction(group, ranking_.disabled(batch_[k], edges()));
                }
                return group;
            });
            // attached now covers every group before end, so the next group's copies carry the
            // condition that all of them are disabled.
            attached = keptConjunction(0, end, [&] { return makeConjunction(attached, disabled); });
            // Evaluating restricts the source's zone to where this group is disabled; zero means
            // nothing is left for later groups.
            if (disabled->evaluate(source) == 0) break;
            first = end;
        }
    } catch (...) {
        source.release();
        throw;
    }
    source.release();
}

void PriorityFilter::emitPartial(SymbolicState* source) {
    bool handedOn = false;
    try {
        // keep_[i] drops to 0 once any other transition outranks batch_[i], and the inner loop
        // stops there.
        keep_.assign(batch_.size(), 1);
        size_t last = batch_.size();
        for (size_t i = 0; i < batch_.size(); ++i) {
            for (size_t j = 0; j < batch_.size() && keep_[i] != 0; ++j) {
                if (j != i && ranking_.outranks(batch_[j], batch_[i], edges())) keep_[i] = 0;
            }
            // last ends as the highest kept index, the one that receives the source state without
            // a copy.
            if (keep_[i] != 0) last = i;
        }
        for (size_t i = 0; i < batch_.size(); ++i) {
            if (keep_[i] == 0) continue;
            // handedOn is set before emit, so once the last kept transition is being emitted the
            // source is not released here, even if emit throws.
            handedOn = i == last;
            emit(batch_[i], handedOn ? source : source->copy(), ExpressionRef());
        }
    } catch (...) {
        if (!handedOn) source->release();
        throw;
    }
    // When no transition was kept, no successor took the source, so it is released.
    if (!handedOn) source->release();
}

// The outrankers of a transition depend only on its channel and process
// priority, so the condition is looked up once per such key and batch; the
// conjunction itself is built once per set of outranking transitions and
// kept across states.
PriorityFilter::KeyedCondition& PriorityFilter::conditionFor(const RankedTransition& t) {
    // Entries match on channel and process priority only, since outranks compares no other field
    // for transitions with different edges.
    for (KeyedCondition& known : conditions_) {
        if (known.channel == t.channel && known.priority == t.priority) return known;
    }
    // scratch_ collects the edges of every outranker in batch order; this is the key under which
    // the conjunction is cached.
    scratch_.clear();
    for (const RankedTransition& u : batch_) {
        if (!ranking_.outranks(u, t, edges())) continue;
        const Edge* const* e = edges() + u.offset;
        do {
            scratch_.push_back(*e);
        } while (*e++ != nullptr);
    }
    ExpressionRef condition;
    // With no outranker the condition stays null, which the emitter treats as always enabled.
    if (!scratch_.empty()) {
        if (const ExpressionRef* kept = cache_.find(scratch_)) {
            condition = *kept;
        } else {
            for (const RankedTransition& u : batch_) {
                if (ranking_.outranks(u, t, edges())) {
                    condition = makeConjunction(condition, ranking_.disabled(u, edges()));
                }
            }
            cache_.insert(scratch_, condition);
        }
    }
    conditions_.push_back({t.channel, t.priority, std::move(condition), KeyedCondition::Unknown, dbm::fed_t()});
    // The returned reference is valid only until the next push_back into conditions_, that is, the
    // next conditionFor call that adds a key.
    return conditions_.back();
}

// The condition of a key is evaluated once, on the copy for its first
// transition; the later transitions of the key share the zone it left.
void PriorityFilter::emitPartialWithClocks(SymbolicState& source) {
    // Keys belong to one batch, so the list is emptied before and after it.
    conditions_.clear();
    try {
        for (const RankedTransition& t : batch_) {
            KeyedCondition& key = conditionFor(t);
            if (key.outcome == KeyedCondition::Disabled) continue;
            SymbolicState* copy = source.copy();
            if (key.outcome == KeyedCondition::Unknown) {
                bool enabled = true;
                try {
                    // Evaluating restricts the copy's zone to where the condition holds; a null
                    // condition counts as enabled.
                    enabled = !key.condition || key.condition->evaluate(*copy) != 0;
                } catch (...) {
                    copy->release();
                    throw;
                }
                key.outcome = enabled ? KeyedCondition::Enabled : KeyedCondition::Disabled;
                if (!enabled) {
                    copy->release();
                    continue;
                }
                // The restricted zone is saved so later transitions of the key take it without
                // evaluating again.
                key.zone = copy->zone;
            } else {
                copy->zone = key.zone;
            }
            emit(t, copy, key.condition);
        }
    } catch (...) {
        conditions_.clear();
        source.release();
        throw;
    }
    conditions_.clear();
    // No successor receives the source itself here, so it is always released.
    source.release();
}
