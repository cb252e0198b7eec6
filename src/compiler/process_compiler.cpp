// One process instance as a run-time Process: its index constant, its
// parameters, variables, locations and functions (allocated through the
// frame's Symbols in frame order), its edges and its initial location. An
// instance with unbound parameters is compiled once per combination of their
// values, the first parameter changing slowest; the innermost frame is laid
// out once and describes the last instance afterwards.
//
// Edges: one run-time edge per combination of select values of an edge
// between two locations; an edge into a branchpoint is combined with every
// edge out of it (branch group: the incoming edge's number plus one).
#include "compiler/compiler.h"

#include "model/system.h"
#include "model/template.h"
#include "runtime/process.h"
#include "runtime/runtime_errors.h"

using namespace VESK;

namespace {

std::string indexedName(const std::string& name, const std::vector<int32_t>& indices) {
    if (indices.empty()) return name;
    std::string text = name + "(";
    for (size_t k = 0; k < indices.size(); ++k) {
        if (k > 0) text += ',';
        text += std::to_string(indices[k]);
    }
    return text + ")";
}

}  // namespace

ProcessRef Compiler::compileProcess(const std::string& name, Symbol* frame, std::vector<int32_t>& indices,
                                    bool dynamic) {
    frame->setAbsoluteOffset(nextVariableId(dynamic));
    auto* instance = static_cast<instancedef_t*>(frame->getPayload());
    if (instance == nullptr || instance->templ == nullptr) throw Bug("Process frame without its instance");
    if (!dynamic && indices.size() < static_cast<size_t>(instance->unboundCount)) {
        compileInstances(name, frame, indices, *instance);
        return ProcessRef();
    }
    templatedef_t& templ = *instance->templ;
    setCurrentSymbol(frame);
    const std::string processName = indexedName(name, indices);
    ProcessRef process(new Process(static_cast<int32_t>(templ.locations.size()), processName));
    process->setTemplateName(templ.binding.name());
    if (dynamic) {
        process->dynamicTemplateIndex = templ.dynamicIndex;
        currentDynamicProcess_ = process.get();
    }
    system_->addProcess(process, dynamic);
    process->priority = dynamic ? -1 : parsed_->processPriorityOf(name);
    for (size_t k = 0; k < indices.size(); ++k) {
        Symbol* parameter = frame->lookup(instance->parameters.entry(static_cast<uint32_t>(k)));
        if (parameter == nullptr) throw Bug("No layout for a free parameter of " + processName);
        parameter->setInitialiser(expression_t::makeInt(indices[k], NO_SPAN));
    }
    compileFrame(process.get(), processName, frame, dynamic);
    buildEdges(process.get(), templ);

    const auto* initial = static_cast<const locationdef_t*>(templ.init.isNull() ? nullptr : templ.init.payload());
    if (initial == nullptr) throw Bug("Process " + processName + " without initial location");
    process->setInitialLocation(process->getLocations()[static_cast<size_t>(initial->number)]);
    if (switches_.compileOnly) {
        Symbol* initialSymbol = current_->lookup(templ.init);
        initialLocations_.push_back(initialSymbol != nullptr ? initialSymbol->getAbsoluteOffset() : -1);
    }
    setCurrentSymbol(frame->getParent());
    if (!dynamic) scalarsets_.noteProcessInstance(system_->getProcessCount() - 1);
    currentDynamicProcess_ = nullptr;
    frame->setSize(nextVariableId(dynamic) - frame->getAbsoluteOffset());
    return process;
}

// One process per value of the next unbound parameter (the frame's index
// range), each compiled through the frame's only child.
void Compiler::compileInstances(const std::string& name, Symbol* frame, std::vector<int32_t>& indices,
                                const instancedef_t& instance) {
    requireOrderedArrayBounds(*frame);
    Symbol* inner = frame->getFirstChild();
    if (inner == nullptr) throw Bug("Partial instance without its inner frame");
    scalarsets_.enterScope(instance.parameters.entry(static_cast<uint32_t>(indices.size())).declaredType());
    for (int64_t v = frame->getArrayLower(); v <= frame->getArrayUpper(); ++v) {
        const InstanceCost before = instanceCostSoFar();
        indices.push_back(static_cast<int32_t>(v));
        scalarsets_.pushIndex(static_cast<int32_t>(v));
        compileProcess(name, inner, indices, false);
        scalarsets_.popIndex();
        indices.pop_back();
        // Every instance takes what the first took: refuse the rest at once
        // when they would not fit.
        if (v == frame->getArrayLower()) {
            const textspan_t span =
                instance.parameters.entry(static_cast<uint32_t>(indices.size())).declaredType().span();
            const InstanceCost after = instanceCostSoFar();
            const InstanceCost one{after.cells - before.cells, after.clocks - before.clocks,
                                   after.edges - before.edges};
            requireRoomForRepeats(one, frame->getArrayUpper() - v, span);
        }
    }
    scalarsets_.leaveScope();
    currentDynamicProcess_ = nullptr;
    frame->setSize(nextVariableId(false) - frame->getAbsoluteOffset());
}

// Types, initial values and variables of every declaration of the frame, in
// frame order (locations and functions among them); the parameters' values
// as text.
void Compiler::compileFrame(Process* process, const std::string& processName, Symbol* frame, bool dynamic) {
    std::vector<std::pair<std::string, std::string>> parameters;
    for (Symbol* child = frame->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        compileTypes(child);
        requireRoomFor(*child, dynamic);
        if (child->isParameter()) {
            const expression_t& value = child->getInitialiser();
            parameters.emplace_back(child->getName(), value.isNull() ? std::string() : value.render(false));
        }
        evaluateInitialValues(child, dynamic);
        compileVariables(process, processName + ".", child, dynamic);
    }
    process->parameters = std::move(parameters);
}

// The edges of a static process count against the model's limit, each
// before it is expanded. Every edge's select ranges are evaluated in edge
// order (their errors come first); an edge is expanded only when it is built.
void Compiler::buildEdges(Process* process, const templatedef_t& templ) {
    const bool counted = currentDynamicProcess_ == nullptr;
    std::vector<EdgeRef> edges;
    for (const edgedef_t& into : templ.edges) {
        const int64_t intoCount = selectCombinations(into);
        if (into.src == nullptr) continue;  // built with the edges into its branchpoint
        if (into.dst != nullptr) {
            if (counted) {
                requireEdges(intoCount, selectSpan(into));
                compiledEdges_ += intoCount;
            }
            for (const edgedef_t& e : expandSelect(into)) {
                EdgeRef edge = compileEdge(process, e);
                edge->addRecord(e.number, e.selectValues);
                edge->branchGroup = 0;
                edges.push_back(edge);
            }
            continue;
        }
        if (into.dstb == nullptr) continue;
        std::deque<edgedef_t> expanded;
        for (const edgedef_t& out : templ.edges) {
            if (out.srcb != into.dstb) continue;
            const int64_t pairs = model_limits::saturatedMultiplyAdd(intoCount, selectCombinations(out), 0);
            if (counted) {
                requireEdges(pairs, selectSpan(into.select.isNull() || into.select.count() == 0 ? out : into));
                compiledEdges_ += pairs;
            }
            if (expanded.empty()) expanded = expandSelect(into);
            const std::deque<edgedef_t> branches = expandSelect(out);
            for (const edgedef_t& e1 : expanded) {
                for (const edgedef_t& e2 : branches) {
                    EdgeRef edge = compileBranchEdge(process, e1, e2);
                    edge->addRecord(e1.number, e1.selectValues);
                    edge->addRecord(e2.number, e2.selectValues);
                    edge->branchGroup = into.number + 1;
                    edges.push_back(edge);
                }
            }
        }
    }
    process->setEdges(edges);
}
