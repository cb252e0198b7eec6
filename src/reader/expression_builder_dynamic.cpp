// Expression builder: spawn, exit, numOf and the quantifiers over the running
// processes of a dynamic template.
//
// A quantifier over a dynamic template pushes a frame declaring its process
// variable (type kind 163) and files the template's scope under the variable
// name in `dynamicFrames`, where member access on the variable finds the
// template's names. Entries of one name stack up, so an inner quantifier
// over the same name hides the outer entry only until its end.
#include "reader/expression_builder.h"


namespace VESK {

void ExpressionBuilder::exprSpawn(uint32_t count) {
    const std::vector<expression_t> operands = popFragments(std::size_t{count} + 1);
    const type_t type = operands.front().typeOf();
    pushFragment(expression_t::makeWithOperands(NK_SPAWN, operands, currentSpan(), type));
}

void ExpressionBuilder::exprExit() { pushFragment(expression_t::makeExit(currentSpan())); }

void ExpressionBuilder::exprNumOf() { replaceTop(NK_NUMOF, type_t::makePrimitive(NK_INT, currentSpan())); }

void ExpressionBuilder::dynamicBegin(const char* name, const char* templateName, const char* suffix) {
    scope_t frame = scope_t::makeNested(frames.back());
    enterScope(frame);
    quantifierFrames.push_back(QuantifierFrame{name, frame, false});
    frame.declare(name, type_t::makePrimitive(NK_PROCESS_VARIABLE, currentSpan()), nullptr);

    templatedef_t* templ = system.findDynamicTemplate(templateName);
    if (templ == nullptr) {
        throw TypeException(std::string("Unknown dynamic template ") + templateName + suffix);
    }
    dynamicQuantifierFrame(templ, name);
    quantifierFrames.back().dynamicEntry = true;
}

void ExpressionBuilder::dynamicQuantifierFrame(templatedef_t* templ, const std::string& name) {
    if (!templ->isDefined) throw TypeException("Template referenced before used");
    dynamicFrames[name].push_back(templ->declarations.scope);
}

void ExpressionBuilder::releaseDynamicQuantifierFrame(const std::string& name) {
    const auto entry = dynamicFrames.find(name);
    if (entry == dynamicFrames.end()) return;
    entry->second.pop_back();
    if (entry->second.empty()) dynamicFrames.erase(entry);
}

// kind: the node for a plain body; mitlKind: the node for a temporal-logic
// body (the same as kind where the form has no temporal-logic variant).
void ExpressionBuilder::dynamicEnd(const char* name, nodekind_t kind, nodekind_t mitlKind) {
    expression_t body = popFragment();
    const expression_t templ = popFragment();
    const scope_t frame = frames.back();
    bool dynamicEntry = false;
    if (!popQuantifierFrame(name, dynamicEntry)) {
        // The begin was skipped after a reported error (unknown template
        // identifier): no frame of this quantifier to pop.
        exprFalse();
        return;
    }
    const textspan_t span = currentSpan();
    const expression_t var = expression_t::makeIdentifier(frame.entry(0), span);

    bool mitl = kind != mitlKind && hasMitlKind(body);
    if (mitl && body.nodeKind() == NK_MITL_ATOM) {
        body = body.operandAt(0).shallowCopy();
        mitl = false;
    }
    type_t type;
    switch (kind) {
    case NK_DYNAMIC_SUM: type = body.typeOf(); break;
    case NK_FOREACH: type = type_t::makePrimitive(NK_INT, span); break;
    default: type = type_t::makePrimitive(NK_BOOL, span); break;
    }
    pushFragment(expression_t::makeTernaryNode(mitl ? mitlKind : kind, var, templ, body, span, type));
    if (dynamicEntry) releaseDynamicQuantifierFrame(name);
}

void ExpressionBuilder::exprForAllDynamicBegin(const char* name, const char* templateName) {
    dynamicBegin(name, templateName, " used in for all");
}

void ExpressionBuilder::exprExistsAllDynamicBegin(const char* name, const char* templateName) {
    dynamicBegin(name, templateName, " used in  exists");
}

void ExpressionBuilder::exprSumDynamicBegin(const char* name, const char* templateName) {
    dynamicBegin(name, templateName, " used in sum");
}

void ExpressionBuilder::exprForeachDynamicBegin(const char* name, const char* templateName) {
    dynamicBegin(name, templateName, " used in foreach");
}

void ExpressionBuilder::exprForAllDynamicEnd(const char* name) {
    dynamicEnd(name, NK_DYNAMIC_FORALL, NK_MITL_DYNAMIC_FORALL);
}

void ExpressionBuilder::exprExistsAllDynamicEnd(const char* name) {
    dynamicEnd(name, NK_DYNAMIC_EXISTS, NK_MITL_DYNAMIC_EXISTS);
}

void ExpressionBuilder::exprSumDynamicEnd(const char* name) { dynamicEnd(name, NK_DYNAMIC_SUM, NK_DYNAMIC_SUM); }

void ExpressionBuilder::exprForeachDynamicEnd(const char* name) { dynamicEnd(name, NK_FOREACH, NK_FOREACH); }

}  // namespace VESK
