// A discrete state whose clocks are a zone: the state of symbolic exploration,
// of client simulation and of diagnostic traces.
//
// Representation: the discrete part, the federation `zone` of the System's
// clock dimension (reference clock included), and two words of the engines:
// `mark` (flag word of the exploration engine, 0 when new) and `tag` (the
// state's number for error reports, -1 when new); both travel with every copy.
// Symbolic states come from their System's pool (System::takeState) and go
// back with release(); a pooled state keeps its arrays and its last zone, and
// copies share the zone (copy-on-write in the zone library), so a copy only
// copies word arrays.
//
// Process-wide (single-threaded, listed in server/process_tables.h): the key
// function, a per-search setting that refines the relation between states for
// cost-minimising searches and is set only through a ScopedKeyFunction, and
// tauClockIndex, the clock of the compiled model that client texts leave out
// (-1: none). resetSettings() restores both when the model is dropped.
#pragma once

#include "runtime/discrete_state.h"

#include "dbm/fed.h"

#include <iosfwd>

class SymbolicState : public DiscreteState {
public:
    using KeyFunction = int32_t (*)(const SymbolicState&);

    static int32_t tauClockIndex;

    // An empty federation of the System's clock dimension; use System::takeState.
    explicit SymbolicState(System* system);
    ~SymbolicState() override = default;

    // --- pool and copies: the new states come from the System's pool ------------------
    // Gives the state back to its System's pool; the caller must not use it after.
    void release();
    // A state equal to this one (zone shared; floats not copied).
    SymbolicState* copy() const;
    // Locations of the static processes, state and meta variables, mark and tag.
    void copyTo(SymbolicState& other) const;
    // copyTo a pooled state, whose zone is stale: the caller sets it.
    SymbolicState* cloneDiscrete() const;
    SymbolicState* clone() const;
    // The discrete part of another state, and the single unconstrained zone.
    void assignDiscrete(DiscreteState& other);

    // --- PublicState ---------------------------------------------------------------------
    bool constrain(const dbm::DiffConstraint* constraints, uint32_t count) override;
    // Always true: a zone takes a real bound only through the integer form of
    // its DoubleClockExpr, in a symbolic search (runtime/real_clock_bounds.h).
    bool satisfiesDouble(int32_t, int32_t, double, bool) override { return true; }
    bool satisfies(int32_t i, int32_t j, int32_t bound) override;
    void resetClock(int32_t i, int32_t value) override { zone.assignClock(i, value); }
    void copyClock(int32_t i, int32_t j) override { zone.copyClock(i, j); }
    // Both throw CannotEvaluateExpression.
    void setClockValue(int32_t i, double value) override;
    void getClockValue(int32_t i, double& value) override;
    SymbolicState* asSymbolic() override { return this; }
    dbm::fed_t* getFederation() override { return &zone; }
    std::ostream& print(std::ostream& out) override;

    // --- exploration ---------------------------------------------------------------------
    // Lets time pass in every zone; clocks stopped in the current locations
    // (when the System uses clock rates) stay still.
    void delay();
    // Static locations and state-variable words equal (word by word).
    bool equalsDiscrete(const SymbolicState& other) const;
    // Relation of this state to other: Superset when this one includes other;
    // with a key function, a state with the larger key includes none.
    dbm::Relation relation(const SymbolicState& other) const;
    static KeyFunction keyFunction() { return keyFunction_; }
    // Sets the key function for the length of one search and restores the
    // previous one when it ends.
    class ScopedKeyFunction {
    public:
        explicit ScopedKeyFunction(KeyFunction function) : saved_(keyFunction_) { keyFunction_ = function; }
        ~ScopedKeyFunction() { keyFunction_ = saved_; }
        ScopedKeyFunction(const ScopedKeyFunction&) = delete;
        ScopedKeyFunction& operator=(const ScopedKeyFunction&) = delete;

    private:
        KeyFunction saved_;
    };
    // The settings of no model: no key function, no left-out clock.
    static void resetSettings() {
        keyFunction_ = nullptr;
        tauClockIndex = -1;
    }
    int32_t keyOf() const { return keyFunction_ != nullptr ? keyFunction_(*this) : 0; }

    // --- texts -----------------------------------------------------------------------------
    // The protocol text: locations, the first zone (all finite bounds, or the
    // minimal constraints), the variables; blocks closed by "." lines.
    void writeForClient(std::ostream& out, bool minimal);
    // "\n( P.l ... )\n" constraints, a blank, the variable values, "\n".
    void printFull(std::ostream& out, const uint8_t* mask);
    // Readable constraints: "x>=1, x<=5"; zones of a union in "(...)" joined by " or ".
    void printConstraints(std::ostream& out) const;

    dbm::fed_t zone;
    int32_t mark = 0;
    int32_t tag = -1;

private:
    std::string clockName(int32_t clock) const;
    void writeZone(std::ostream& out, bool minimal) const;

    static KeyFunction keyFunction_;
};
