// One location of a process: its entry in the System's location table, its
// invariant (a predicate; the constant 1 when it has none), exponential rate
// and cost rate, the clock rates its invariant declares, its location
// variable and its slot in the process.
//
// The location's Symbol designates the location variable: compileVariables
// set its offset before the invariant was compiled, and a call or quantifier
// in the invariant may have added hidden variables in between.
#include "compiler/compiler.h"

#include "model/template.h"
#include "runtime/location.h"
#include "runtime/process.h"
#include "runtime/runtime_errors.h"

using namespace VESK;

namespace {

// Clears the compiler's current location on every way out.
class CurrentLocation {
public:
    CurrentLocation(Location*& slot, Location* location) : slot_(slot) { slot_ = location; }
    ~CurrentLocation() { slot_ = nullptr; }
    CurrentLocation(const CurrentLocation&) = delete;
    CurrentLocation& operator=(const CurrentLocation&) = delete;

private:
    Location*& slot_;
};

}  // namespace

void Compiler::compileLocation(Symbol* symbol, bool dynamic, Process* process) {
    if (!dynamic) {
        if (system_->getProcessCount() == 0) throw Bug("Location outside a process");
        process = system_->getProcesses().back().get();
    }
    if (process == nullptr) throw Bug("Location of a dynamic instance without its process");
    const int32_t processIndex = process->getNumber();
    const auto* record = static_cast<const locationdef_t*>(symbol->getPayload());
    if (record == nullptr) throw Bug("Location without its record");

    const type_t type = record->binding.declaredType();
    Location& location = system_->getLocationTable().addLocation(processIndex, record->number, record->binding.name(),
                                                                 type.hasKind(NK_COMMITTED), type.hasKind(NK_URGENT),
                                                                 dynamic);
    const expression_t invariant = record->invariant.isNull() ? expression_t::makeInt(1, NO_SPAN) : record->invariant;
    {
        CurrentLocation current(currentLocation_, &location);
        location.setInvariant(compilePredicate(invariant, ExpressionRef()),
                              record->invariant.isNull() ? std::string() : record->invariant.render(true));
        if (invariant.involvesDouble()) system_->flags.floatingInvariant = true;
        if (!record->expRate.isNull()) {
            location.setExponentialRate(makeExpression(record->expRate, true), record->expRate.render(false));
        }
        location.setCostRate(record->costRate.isNull() ? makeConstantExpression(0)
                                                       : makeExpression(record->costRate, false));
    }
    const int32_t locationVariable = system_->addLocationVariable(processIndex, &location, dynamic)->getId();
    symbol->setAbsoluteOffset(locationVariable);
    process->setLocation(record->number, &location);
    if (switches_.compileOnly) dumpLocation(location, invariant, locationVariable);
}

// The locations line of the compile-only dump: the location variable, the
// process and the address of a second compilation of the invariant, whose
// clock rates go to a scratch location.
void Compiler::dumpLocation(const Location& location, const expression_t& invariant, int32_t locationVariable) {
    Location scratch(-1, location.getProcessIndex(), location.getLocalIndex(), location.getName(),
                     location.isCommitted(), location.isUrgent());
    CurrentLocation current(currentLocation_, &scratch);
    const int32_t address = program_->startBlock();
    compilePredicate(invariant, ExpressionRef());
    locationsDump_ << locationVariable << ':' << location.getProcessIndex() << ':' << address << '\n';
}
