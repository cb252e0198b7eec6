// A compiled variable: a trivial expression that knows where its value lives.
//
// Every constant, integer, boolean, meta variable, double, clock and location
// predicate of a compiled model is a Variable. Members:
//   id        the System's number for it: static variables count from 0,
//             variables of dynamic instances from kInstanceIdBase; 0 until
//             the System registers it, and the System also puts it into
//             `reads`
//   constant  the value is known without a state (Expression::isConstant)
//   dynamic   it belongs to a dynamic process template
//   hybrid    a clock declared with the hybrid prefix
//   value     an integer constant's value, or the initial value
//   min, max  the admissible range
//   name      empty for constants; the elements of a large array share
//             theirs (variable_name.h)
// Subclasses decide where the value lives (state arrays, clock valuation, the
// object itself) and how a write is checked. As an expression a variable
// evaluates to getValue and is not visited.
//
// Variables are made with new and live in the variable arena
// (variable_arena.h): an array element costs its object and nothing more.
// Members are ordered so that a subclass's own 32-bit member fills the
// padding behind them.
#pragma once

#include "runtime/expression.h"
#include "runtime/variable_arena.h"
#include "runtime/variable_name.h"

#include <iosfwd>
#include <string>

// The id of the first variable of dynamic instances; static ids stay below.
inline constexpr int32_t kInstanceIdBase = 1 << 30;

class Variable : public TrivialExpression {
public:
    static void* operator new(size_t size) { return variable_arena::allocate(size); }
    static void operator delete(void* p, size_t size) noexcept { variable_arena::release(p, size); }

    void accept(ExpressionVisitor&) override {}
    int32_t evaluate(PublicState& state) override { return getValue(state); }
    bool isConstant() const override { return constant_; }

    virtual int32_t getValue(PublicState& state);
    virtual double getDoubleValue(PublicState& state);
    // False, with nothing changed, when the value is refused.
    virtual bool setValue(PublicState& state, int32_t value);
    // setValue with x truncated toward zero; false when x is no 32-bit integer.
    virtual bool setDoubleValue(PublicState& state, double value);
    // setValue(getValue + delta), the sum wrapping around in 32 bits.
    virtual bool addValue(PublicState& state, int32_t delta);
    std::string getName() const override { return name_.text(id_); }
    // Whether getName() would answer that text (without making it).
    bool hasName(const std::string& name) const { return name_.equals(name, id_); }
    // Writes the variable's descriptor; this default ends the line itself.
    virtual std::ostream& writeDescriptor(std::ostream& out) const;
    virtual bool setInitialValue(PublicState& state, int32_t value);
    virtual bool setInitialDoubleValue(PublicState& state, double value);

    int32_t getInitialValue() const { return value_; }
    int32_t getId() const { return id_; }
    void setId(int32_t id) { id_ = id; }
    bool isDynamic() const { return dynamic_; }
    void setDynamic(bool dynamic) { dynamic_ = dynamic; }
    bool isHybrid() const { return hybrid_; }
    void setHybrid(bool hybrid) { hybrid_ = hybrid; }
    int32_t getMin() const { return min_; }
    int32_t getMax() const { return max_; }

protected:
    Variable(bool constant, int32_t value, int32_t min, int32_t max, VariableName name);
    bool inRange(int32_t v) const { return v >= min_ && v <= max_; }
    [[noreturn]] static void neverSet();

    VariableName name_;
    int32_t id_ = 0;
    int32_t value_;
    int32_t min_;
    int32_t max_;
    bool constant_;
    bool dynamic_ = false;
    bool hybrid_ = false;
};

// Writes the variable's descriptor.
std::ostream& operator<<(std::ostream& out, const Variable& variable);
