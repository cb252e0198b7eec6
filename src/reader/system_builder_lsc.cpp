// System builder: live sequence charts (see system_builder.h).
//
// A chart template holds instance lines, messages, conditions and updates
// in queues of the template record. The XML walk declares each element
// first (with names resolved to instance-line bindings) and hands its text
// to the grammar second; the text's callback then fills the record that
// the declaration left current. A declaration that is refused leaves no
// current record, so its text is read and dropped.
#include "reader/system_builder.h"

namespace VESK {

namespace {

// Instance lines are declared over the whole text: their names carry no
// position of their own.
constexpr textspan_t kWholeText{0, 0x7fffffff};

bool isTemplateBinding(const binding_t& binding) { return binding.declaredType().kindCode() == NK_INSTANCE; }

}  // namespace

void SystemBuilder::clearChartRecords() {
    currentInstanceLine = nullptr;
    currentMessage = nullptr;
    currentCondition = nullptr;
    currentUpdate = nullptr;
}

bool SystemBuilder::findInstanceLine(const char* name, binding_t& binding) const {
    return findSymbol(name, binding) && binding.declaredType().hasKind(NK_INSTANCE_LINE);
}

scope_t SystemBuilder::closeInstanceNameScope() {
    if (instanceNameDepth == 0) return scope_t();
    scope_t parameters;
    if (frameCount() > instanceNameDepth) parameters = topFrame();
    leaveScopesDownTo(instanceNameDepth);
    instanceNameDepth = 0;
    return parameters;
}

void SystemBuilder::procInstanceLine() {
    closeInstanceNameScope();
    currentInstanceLine = currentTemplate ? &currentTemplate->newInstanceLine() : nullptr;
}

// Pre: none. Post: the whole name refers to currentInstanceLine in the
// chart's scope (when there is a chart and a line); a later line of the
// same name takes the name over.
void SystemBuilder::instanceName(const char* name, bool hasArguments) {
    binding_t found;
    if (hasArguments) {
        std::string head(name);
        head = head.substr(0, head.find('('));
        if (!findSymbol(head, found) || !isTemplateBinding(found)) reportError("$Not_a_template");
    } else if (findSymbol(name, found) && isTemplateBinding(found) && found.declaredType().childCount() != 0) {
        // A template or partial instance whose parameters are still open.
        reportError("$Wrong_number_of_arguments_in_instance_line_name");
    }
    if (!currentTemplate || !currentInstanceLine) return;
    scope_t chartScope = currentTemplate->declarations.scope;
    currentInstanceLine->binding = chartScope.declare(name, type_t::makePrimitive(NK_INSTANCE_LINE, kWholeText),
                                                      currentInstanceLine);
}

void SystemBuilder::instanceNameBegin(const char*) {
    closeInstanceNameScope();
    instanceNameDepth = frameCount();
    scope_t own = scope_t::makeNested(topFrame());
    own.appendAll(parameterFrame);
    enterScope(own);
    parameterFrame = scope_t::makeRoot();
}

void SystemBuilder::instancNameEnd(const char* name, uint32_t count) {
    scope_t parameters = closeInstanceNameScope();
    if (parameters.isNull()) parameters = scope_t::makeRoot();
    binding_t templ;
    if (!findSymbol(name, templ) || !isTemplateBinding(templ)) {
        takeExpressions(count);
        return;
    }
    std::vector<expression_t> arguments;
    if (!takeTemplateArguments(templ, count, arguments)) return;
    std::string fullName = std::string(name) + "(";
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i != 0) fullName += ",";
        fullName += arguments[i].render();
    }
    fullName += ")";
    instanceName(fullName.c_str(), true);
    if (!currentInstanceLine) return;
    instancedef_t& record = instanceRecord(templ);
    system.bindInstanceLine(*currentInstanceLine, record, parameters, arguments);
    for (uint32_t i = 0; i < arguments.size() && i < record.parameters.count(); ++i) {
        if (record.restricted.count(record.parameters.entry(i)) != 0) {
            collectParameterDependencies(currentInstanceLine->restricted, arguments[i]);
        }
    }
}

void SystemBuilder::procMessage(const char* source, const char* target, int32_t location, bool inPrechart) {
    currentMessage = nullptr;
    binding_t from, to;
    if (!findInstanceLine(source, from)) {
        reportError("$No_such_instance_line_(source)");
    } else if (!findInstanceLine(target, to)) {
        reportError("$No_such_instance_line_(destination)");
    } else if (currentTemplate) {
        currentMessage = &currentTemplate->declareMessage(from, to, location, inPrechart);
    }
}

void SystemBuilder::procMessage(int32_t direction) {
    expression_t label = takeExpression();
    if (currentMessage && !label.isNull())
        currentMessage->label = expression_t::makeSync(label, direction, currentSpan());
}

void SystemBuilder::procCondition(std::vector<std::string> anchors, int32_t location, bool inPrechart, bool hot) {
    currentCondition = nullptr;
    std::vector<binding_t> lines;
    bool allFound = true;
    for (const std::string& anchor : anchors) {
        binding_t line;
        if (findInstanceLine(anchor.c_str(), line)) {
            lines.push_back(line);
        } else {
            reportError("$No_such_instance_line_(anchor)");
            allFound = false;
        }
    }
    if (hot && inPrechart) {
        reportWarning("$In_the_prechart_all_conditions_are_cold");
        hot = false;
    }
    if (!allFound || !currentTemplate) return;
    currentCondition = &currentTemplate->declareCondition(lines, location, inPrechart, hot);
    currentCondition->label = integerConstant(1);
}

// A text whose expression the reader did not deliver keeps the default.
void SystemBuilder::procCondition() {
    expression_t condition = takeExpression();
    if (currentCondition && !condition.isNull()) currentCondition->label = condition;
}

void SystemBuilder::procLscUpdate(const char* anchor, int32_t location, bool inPrechart) {
    currentUpdate = nullptr;
    binding_t line;
    if (!findInstanceLine(anchor, line)) {
        reportError("$No_such_instance_line_(anchor)");
        return;
    }
    if (!currentTemplate) return;
    currentUpdate = &currentTemplate->declareLscUpdate(line, location, inPrechart);
    currentUpdate->label = integerConstant(1);
}

void SystemBuilder::procLscUpdate() {
    expression_t update = takeExpression();
    if (currentUpdate && !update.isNull()) currentUpdate->label = update;
}

void SystemBuilder::hasPrechart(bool present) {
    closeInstanceNameScope();
    if (currentTemplate) currentTemplate->hasPrechart = present;
}

}  // namespace VESK
