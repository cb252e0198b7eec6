// The bound of a statistical run and the clock that measures it.
//
// A run is bounded either by its number of steps (kind 0), by the global time
// (kind 1, the "#time" clock that a check adds after the model's clocks), or
// by a named clock (kind 2: its compiled expression evaluates to the clock's
// index). BoundClock is the base part of the checkers and stages that read the
// bound clock; a null expression means the "#time" clock. The clocks of
// spawned instances come after "#time" in a state, so it is the state's last
// clock only while no instance lives.
#pragma once

#include "runtime/expression.h"

#include <cstdint>

class ConcreteState;

namespace smc {

enum class RunBoundKind : int32_t { Steps = 0, GlobalTime = 1, NamedClock = 2 };

struct RunBound {
    RunBoundKind kind = RunBoundKind::Steps;
    int32_t value = 0;
    ExpressionRef clock;  // the named clock (kind NamedClock); null otherwise

    bool isClock() const { return kind != RunBoundKind::Steps; }
};

class BoundClock {
public:
    ExpressionRef clockExpression;  // null: the "#time" clock
};

// The index of the "#time" clock in the state's clock values (the last clock
// of the state when its System has no "#time" clock).
int32_t timeClockIndex(ConcreteState& state);

// The current value of the bound clock on the state: the clock the
// expression names, or the "#time" clock when it is null.
double boundClockValue(Expression* clock, ConcreteState& state);

}  // namespace smc
