// The Compiler object and the compile driver: the order in which the parts of
// a parsed model become the run-time System, compile-time constants, and the
// clock-assignment scan.
#include "compiler/compiler.h"

#include "compiler/expression_analyser.h"
#include "compiler/scratch_code.h"
#include "compiler/system_code_context.h"
#include "model/system.h"
#include "runtime/runtime_errors.h"

#include <cstdlib>
#include <iostream>

using namespace VESK;

// Output goes to std::cout by default. The default compile-only hook flushes std::cout and exits
// with status 0, so in compile-only mode compileModel never returns unless the hook is replaced.
Compiler::Compiler(TimedAutomataSystem& parsed, const base::EnvironmentSwitches& switches)
    : scalarsets_(*this), parsed_(&parsed), switches_(switches), dump_(&std::cout), compileOnlyHook_([] {
          std::cout.flush();
          std::exit(0);
      }) {}

// Releases in a fixed order: symbols and analyser first, then the Program. The spawner is detached
// before the Program goes, because compileDriver registered this Compiler as the Program's
// spawner; the System is released last.
Compiler::~Compiler() {
    current_ = nullptr;
    root_.reset();
    quantifierVariables_.clear();
    quantifierTemplates_.clear();
    intQueue_.reset();
    doubleQueue_.reset();
    analyser_.reset();
    if (program_) program_->setSpawner(nullptr);
    program_.reset();
    system_.reset();
}

// Keeps the analyser's symbol in step with current_; before compileDriver has created the
// analyser, only current_ changes.
void Compiler::setCurrentSymbol(Symbol* symbol) {
    current_ = symbol;
    if (analyser_) analyser_->setSymbol(symbol);
}

// Answers null when no System exists yet or the id is not one of its variables.
Variable* Compiler::getVariable(int32_t id) {
    if (!system_ || !system_->hasVariable(id)) return nullptr;
    return system_->getVariable(id);
}

// Does nothing for an id the System does not hold; otherwise hidden_ forgets from that id before
// the System drops the variables.
void Compiler::removeVariablesFrom(int32_t id) {
    if (!system_->hasVariable(id)) return;
    hidden_.forgetFrom(id);
    system_->removeVariablesFrom(id);
}

int32_t Compiler::nextVariableId(bool dynamic) const { return system_->nextVariableId(dynamic); }

// Runs only once. A CannotEvaluateExpression becomes a CompileError at the same position. When
// debugVm is set, the debug output replaces the compile-only dump.
SystemRef Compiler::compileModel() {
    if (compiled_) throw Bug("Compiler::compileModel called twice");
    compiled_ = true;
    try {
        compileDriver();
    } catch (const CannotEvaluateExpression& e) {
        const auto [start, end] = e.getPosition();
        throw CompileError(e.what(), start, end);
    }
    if (switches_.debugVm) {
        writeDebugOutput();
    } else if (switches_.compileOnly) {
        writeCompileOnlyDump();
        compileOnlyHook_();
    }
    return system_;
}

// The System, the Program viewing it, the analyser and the root symbol must exist before any part
// is compiled. Dynamic template tables come before the declarations, globals before processes, and
// the parsed flags are copied last.
void Compiler::compileDriver() {
    system_ = SystemRef(new System());
    program_ = ProgramRef(new Program(base::ObjectRef<CodeContext>(new SystemCodeContext(*system_)), switches_));
    program_->setSpawner(this);
    analyser_ = base::ObjectRef<ExpressionAnalyser>(new ExpressionAnalyser(*this));
    root_ = base::ObjectRef<Symbol>(new Symbol());
    setCurrentSymbol(root_.get());

    system_->dynamicTemplates = parsed_->dynamicTemplateTable();
    // One empty expression list for each dynamic template.
    system_->templateExpressions.assign(system_->dynamicTemplates.size(), {});

    root_->layoutDeclarations(parsed_->globalDeclarations().scope);
    compileGlobalDeclarations();
    requireProcessRoom();
    reserveLocations();
    compileProcesses();
    compileIODeclarations(parsed_->globalDeclarations().ioDeclarations);
    system_->flags.syncMode = static_cast<SyncStyle>(parsed_->syncStyle());
    compileProgressMeasures(parsed_->globalDeclarations().progress);
    compileGanttChart(parsed_->globalDeclarations().ganttCharts);
    compileSystemUpdates();
    if (parsed_->declaresChanPriorities()) compileChannelPriorities();
    copyParsedFlags();
}

void Compiler::compileGlobalDeclarations() {
    // Global state is flagged when compileVariables reports state for at least one top-level
    // symbol.
    bool state = false;
    for (Symbol* s = root_->getFirstChild(); s != nullptr; s = s->getNextSibling()) {
        compileTypes(s);
        requireRoomFor(*s, false);
        evaluateInitialValues(s, false);
        state |= compileVariables(nullptr, "", s, false);
    }
    system_->flags.globalState = state;
}

// The number of locations all processes of the system line will have: per
// process, its template's locations times the number of its instances.
void Compiler::reserveLocations() {
    // Processes without a template add nothing; for example, 3 instances of a 4-location template
    // add 12 to the total.
    int64_t total = 0;
    for (const instancedef_t& process : parsed_->processList()) {
        if (process.templ == nullptr) continue;
        total = model_limits::saturatedMultiplyAdd(instancesOf(process),
                                                   static_cast<int64_t>(process.templ->locations.size()), total);
    }
    system_->reserveLocations(total);
}

void Compiler::compileProcesses() {
    for (const instancedef_t& process : parsed_->processList()) {
        // Every process of the system line must already have a layout symbol under the root; a
        // missing one is an internal bug.
        Symbol* symbol = root_->lookup(process.binding);
        if (symbol == nullptr) throw Bug("No layout for process " + process.binding.name());
        std::vector<int32_t> indices;
        compileProcess(symbol->getName(), symbol, indices, false);
    }
}

void Compiler::compileSystemUpdates() {
    if (!parsed_->beforeUpdateExpr().isNull()) {
        system_->addGlobalUpdate(compileExpression(parsed_->beforeUpdateExpr()));
    }
    if (!parsed_->afterUpdateExpr().isNull()) {
        system_->addStepUpdate(compileExpression(parsed_->afterUpdateExpr()));
    }
}

void Compiler::copyParsedFlags() {
    SystemFlags& flags = system_->flags;
    flags.clockRates = parsed_->sawClockRate();
    flags.broadcastClockGuard = parsed_->sawBroadcastClockGuard();
    flags.strictInvariant = parsed_->sawStrictInvariant();
    flags.strictControllableBound = parsed_->sawStrictLowerBoundControllable();
    flags.urgentClockGuard = parsed_->sawUrgentClockGuard();
}

// Emits the value code and a halt into scratch code, then runs it with no state. A positive stack
// top means a result was left there; otherwise the answer is 0.
int32_t Compiler::evaluateConstant(const expression_t& e) {
    ScratchCode scratch(*this, dynamicTemplate_);
    emitValue(e);
    program_->emit({e.span().start, e.span().end}, bytecode::kHalt);
    const int32_t top = program_->execute(nullptr, scratch.start());
    return top > 0 ? program_->intResult(top) : 0;
}

bool Compiler::hasNonZeroClockAssignment() {
    // Saves current_ so the caller's scope is restored on every exit. Each process's symbol
    // becomes current while its edges are scanned, so names in its updates resolve there. The scan
    // stops at the first match.
    Symbol* const start = current_;
    bool found = false;
    for (const instancedef_t& process : parsed_->processList()) {
        Symbol* node = current_->lookup(process.binding);
        if (node == nullptr || process.templ == nullptr) continue;
        setCurrentSymbol(node);
        for (const edgedef_t& edge : process.templ->edges) {
            if (updateAssignsNonZeroClock(edge.assign)) {
                found = true;
                break;
            }
        }
        setCurrentSymbol(node->getParent());
        if (found) break;
    }
    setCurrentSymbol(start);
    return found;
}

// Recurses into every operand, so nested assignments are found. x = 0 (range upper 0) does not
// count, x = n with n in [0,5] does, a double right side always counts, and a clock-to-clock copy
// never does.
bool Compiler::updateAssignsNonZeroClock(const expression_t& e) {
    if (e.isNull()) return false;
    if (e.nodeKind() == NK_ASSIGN && e.operandAt(0).typeOf().hasKind(NK_CLOCK)) {
        const expression_t& right = e.operandAt(1);
        if (right.typeOf().hasKind(NK_DOUBLE)) return true;
        if (!right.typeOf().hasKind(NK_CLOCK) && analyser_->getRange(right).upper > 0) return true;
    }
    for (uint32_t i = 0; i < e.operandCount(); ++i) {
        if (updateAssignsNonZeroClock(e.operandAt(i))) return true;
    }
    return false;
}

// A block of push and halt, with empty read and write sets.
ExpressionRef Compiler::makeConstantExpression(int32_t value) {
    const int32_t start = program_->startBlock();
    program_->emit({0, kWholeText}, bytecode::kPush, value);
    program_->emit({0, kWholeText}, bytecode::kHalt);
    return program_->makeExpression(start, {}, {});
}

// Keeps only the conjuncts whose type is guard-like and not int-like. For example, x < 5 && i == 2
// yields x < 5 alone, and a null result means no clock part. The rebuilt conjunction carries no
// source span.
expression_t Compiler::clockGuardPart(const expression_t& guard) const {
    if (guard.isNull()) return guard;
    if (guard.nodeKind() != NK_AND) {
        const type_t type = guard.typeOf();
        return type.isGuardLike() && !type.isIntLike() ? guard : expression_t();
    }
    expression_t left = clockGuardPart(guard.operandAt(0));
    expression_t right = clockGuardPart(guard.operandAt(1));
    if (left.isNull()) return right;
    if (right.isNull()) return left;
    const type_t lt = left.typeOf();
    const type_t rt = right.typeOf();
    nodekind_t kind = NK_INVARIANT;
    // By the strongest own kind of either part (every guard-like type is also
    // constraint-like, so the kind tests look for the kinds themselves).
    if (lt.hasKind(NK_CONSTRAINT) || rt.hasKind(NK_CONSTRAINT)) {
        kind = NK_CONSTRAINT;
    } else if (lt.hasKind(NK_GUARD) || rt.hasKind(NK_GUARD)) {
        kind = NK_GUARD;
    }
    return expression_t::makeBinaryNode(NK_AND, left, right, NO_SPAN, type_t::makePrimitive(kind));
}

VESK::interval_t Compiler::getRange(const VESK::expression_t& e) { return analyser_->getRange(e); }
