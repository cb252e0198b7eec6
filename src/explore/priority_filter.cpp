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
    partial_ = system != nullptr && !system->hasTotalPriorityOrder();
}

bool PriorityFilter::put(Successor* successor) {
    if (successor == nullptr) throw Bug("The priority filter received the end of a batch");
    if (!hasNoEdge(successor->transition)) {
        collect(*successor);
        return true;
    }
    if (ranking_.getSystem() == nullptr) throw Bug("The priority filter has no system");
    SymbolicState* source = successor->state;
    const bool clocks = source->zone.getDimension() >= 2;
    try {
        if (partial_) {
            clocks ? emitPartialWithClocks(*source) : emitPartial(source);
        } else {
            clocks ? emitTotalWithClocks(*source) : emitTotal(*source);
        }
    } catch (...) {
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
    const auto offset = static_cast<uint32_t>(edges_.size());
    Transition t = successor.transition;
    do {
        edges_.push_back(*t);
    } while (*t++ != nullptr);
    batch_.push_back(ranking_.describe(const_cast<Edge* const*>(successor.transition), *successor.state, offset));
}

void PriorityFilter::emit(const RankedTransition& t, SymbolicState* state, const ExpressionRef& attachment) {
    Successor successor(state, edges() + t.offset, attachment);
    sink_->put(&successor);
}

void PriorityFilter::sortBatch() { std::sort(batch_.begin(), batch_.end(), PriorityRanking::before); }

void PriorityFilter::emitTotal(SymbolicState& source) {
    try {
        sortBatch();
        for (size_t i = 0; i < batch_.size(); ++i) {
            if (i > 0 && ranking_.outranks(batch_[0], batch_[i], edges())) continue;
            emit(batch_[i], source.copy(), ExpressionRef());
        }
    } catch (...) {
        source.release();
        throw;
    }
    source.release();
}

// Group by group; the source's zone shrinks to where every group so far is
// disabled, so the copies of later groups carry that part only.
void PriorityFilter::emitTotalWithClocks(SymbolicState& source) {
    try {
        sortBatch();
        ExpressionRef attached;
        for (size_t first = 0; first < batch_.size();) {
            size_t end = first + 1;
            while (end < batch_.size() && !ranking_.outranks(batch_[first], batch_[end], edges())) ++end;
            for (size_t k = first; k < end; ++k) emit(batch_[k], source.copy(), attached);
            if (end == batch_.size()) break;
            ExpressionRef disabled;
            for (size_t k = first; k < end; ++k) disabled = makeConjunction(disabled, ranking_.disabled(batch_[k], edges()));
            attached = makeConjunction(attached, disabled);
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
        keep_.assign(batch_.size(), 1);
        size_t last = batch_.size();
        for (size_t i = 0; i < batch_.size(); ++i) {
            for (size_t j = 0; j < batch_.size() && keep_[i] != 0; ++j) {
                if (j != i && ranking_.outranks(batch_[j], batch_[i], edges())) keep_[i] = 0;
            }
            if (keep_[i] != 0) last = i;
        }
        for (size_t i = 0; i < batch_.size(); ++i) {
            if (keep_[i] == 0) continue;
            handedOn = i == last;
            emit(batch_[i], handedOn ? source : source->copy(), ExpressionRef());
        }
    } catch (...) {
        if (!handedOn) source->release();
        throw;
    }
    if (!handedOn) source->release();
}

void PriorityFilter::emitPartialWithClocks(SymbolicState& source) {
    try {
        for (size_t i = 0; i < batch_.size(); ++i) {
            ExpressionRef condition;
            for (size_t j = 0; j < batch_.size(); ++j) {
                if (j != i && ranking_.outranks(batch_[j], batch_[i], edges())) {
                    condition = makeConjunction(condition, ranking_.disabled(batch_[j], edges()));
                }
            }
            SymbolicState* copy = source.copy();
            bool enabled = true;
            try {
                enabled = !condition || condition->evaluate(*copy) != 0;
            } catch (...) {
                copy->release();
                throw;
            }
            if (enabled) {
                emit(batch_[i], copy, condition);
            } else {
                copy->release();
            }
        }
    } catch (...) {
        source.release();
        throw;
    }
    source.release();
}
