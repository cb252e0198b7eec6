// The compile-only dump and the bytecode debugging output, written to the
// Compiler's dump stream when compileModel has finished. Every line of the
// compile-only dump is flushed as it is written.
#include "compiler/compiler.h"

#include <ostream>

namespace {

// Each line ends with std::endl, which flushes, so every header reaches the dump stream as soon as
// it is written.
void line(std::ostream& out, const char* text) { out << text << std::endl; }

}  // namespace

// The sections come in a fixed order: layout, instructions, processes, locations, edges and
// expressions. Each starts with its name and a '#' line naming its colon-separated columns, and a
// blank line follows each one except the last. The location, edge and expression lines are not
// built here; they are copied from string buffers filled earlier.
void Compiler::writeCompileOnlyDump() {
    std::ostream& out = *dump_;
    for (const char* header : {"layout", "#index:const:value", "#index:clock:nr:name",
                               "#index:var:min:max:init:nr:name", "#index:meta:min:max:init:nr:name", "#index:cost",
                               "#index:location:flags:name", "#index:meta:min:max:name"}) {
        line(out, header);
    }
    system_->printVariables(out);
    out << std::endl;

    line(out, "instructions");
    line(out, "#address: opcode");
    program_->print(out);
    out << std::endl;

    line(out, "processes");
    line(out, "#index:initial:name");
    const std::vector<ProcessRef>& processes = system_->getProcesses();
    for (size_t k = 0; k < processes.size(); ++k) {
        // A process with no entry in initialLocations_ is listed with initial location -1.
        const int32_t initial = k < initialLocations_.size() ? initialLocations_[k] : -1;
        out << k << ':' << initial << ':' << processes[k]->getName() << std::endl;
    }
    out << std::endl;

    line(out, "locations");
    line(out, "#index:process:invariant");
    out << locationsDump_.str() << std::endl;

    line(out, "edges");
    line(out, "#process:source:target:guard:sync:update");
    out << edgesDump_.str() << std::endl;

    line(out, "expressions");
    line(out, "#address:reads:writes:text");
    // The expressions section gets no trailing std::endl, so an explicit flush is needed to push
    // its text out.
    out << expressionsDump_.str();
    out.flush();
}

// Writes the symbol tree, the variables and the full instruction listing, with no per-line
// flushing.
void Compiler::writeDebugOutput() {
    std::ostream& out = *dump_;
    root_->print(out, "");
    system_->printVariables(out);
    out << std::endl;
    program_->print(out);
    out << std::endl;
}
