// Stand-alone expressions (one parsed expression as a run-time expression
// backed by the program), the channel sets of I/O declarations and the
// System's progress measures.
#include "compiler/compiler.h"

#include "compiler/code_position.h"
#include "compiler/expression_analyser.h"
#include "model/system.h"
#include "runtime/process.h"

#include <ostream>

using namespace VESK;

namespace {

// Writes the ids in the set's iteration order, separated by commas with none trailing; an empty
// set writes nothing.
void writeIds(std::ostream& out, const VariableSet& ids) {
    bool first = true;
    for (int32_t id : ids) {
        if (!first) out << ',';
        out << id;
        first = false;
    }
}

}  // namespace

// Writes only when the compile-only switch is on, one line per expression as
// start:reads:writes:text, where an empty read or write set leaves its field empty.
void Compiler::dumpExpression(int32_t start, const VariableSet& reads, const VariableSet& writes,
                              const expression_t& e) {
    if (!switches_.compileOnly) return;
    expressionsDump_ << start << ':';
    writeIds(expressionsDump_, reads);
    expressionsDump_ << ':';
    writeIds(expressionsDump_, writes);
    expressionsDump_ << ':' << e.render(false) << '\n';
}

// The code opens a new block so that no folding joins it to earlier code, and it ends with a halt.
// The read and write sets come from the analyser's walk of the expression, not from the emitted
// code.
ExpressionRef Compiler::compileExpression(const expression_t& e) {
    const int32_t start = program_->startBlock();
    emitExpression(e);
    program_->emit(positionOf(e), bytecode::kHalt);
    VariableSet reads;
    VariableSet writes;
    analyser_->collectReads(e, reads);
    analyser_->collectWrites(e, writes);
    dumpExpression(start, reads, writes, e);
    return program_->makeExpression(start, reads, writes);
}

// Each declaration's instance name gets its evaluated parameters appended, for example P with
// parameters 1 and 2 gives "P(1,2)", and is matched against process names. A name that matches no
// process is skipped without an error.
void Compiler::compileIODeclarations(const std::list<iodecldef_t>& declarations) {
    for (const iodecldef_t& declaration : declarations) {
        std::string name = declaration.instanceName;
        if (!declaration.parameters.empty()) {
            name += '(';
            for (size_t k = 0; k < declaration.parameters.size(); ++k) {
                if (k > 0) name += ',';
                name += std::to_string(evaluateConstant(declaration.parameters[k]));
            }
            name += ')';
        }
        Process* process = nullptr;
        // Static processes are searched before dynamic ones, and the check on process keeps the
        // first match found.
        for (const auto* list : {&system_->getProcesses(), &system_->getDynamicProcesses()}) {
            for (const ProcessRef& p : *list) {
                if (process == nullptr && p->getName() == name) process = p.get();
            }
        }
        if (process == nullptr) continue;
        for (const expression_t& c : declaration.inputs) process->addInputChannel(evaluateConstant(c));
        for (const expression_t& c : declaration.outputs) process->addOutputChannel(evaluateConstant(c));
        for (const expression_t& c : declaration.csp) process->addCspChannel(evaluateConstant(c));
    }
}

void Compiler::compileProgressMeasures(const std::list<progressdef_t>& measures) {
    for (const progressdef_t& measure : measures) {
        ProgressMeasure entry;
        // A declaration without a guard leaves the entry's guard at its default.
        if (!measure.guard.isNull()) entry.guard = makeExpression(measure.guard, false);
        entry.measure = makeExpression(measure.measure, false);
        system_->progressMeasures.push_back(std::move(entry));
    }
}
