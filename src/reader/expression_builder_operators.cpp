// Expression builder: operators, calls, member access and quantifiers.
//
// Each operation takes its operands from the top of the expression fragment
// stack (the last pushed is the right-most operand) and pushes one node.
// Nodes are made at the current source range with the null type unless an
// operation gives them a type; the type checker judges them later.
#include "reader/expression_builder.h"

#include <boost/format.hpp>


namespace VESK {

// Operator, call, member-access and quantifier callbacks each pop their operands from the
// expression fragment stack, or rewrite its top, and leave exactly one node in their place through
// pushFragment or replaceTopFragment. A node whose operands are already known to be wrong gets the
// error mark, so later callbacks on it stay quiet. Quantifier begins push a scope frame and a
// record in quantifierFrames, and the matching end checks that record before popping. Member
// access on a process variable looks up the scope filed under the variable's name in
// dynamicFrames.
void ExpressionBuilder::replaceTop(nodekind_t kind, const type_t& type) {
    replaceTopFragment(expression_t::makeUnaryNode(kind, fragmentAt(0), currentSpan(), type));
}

void ExpressionBuilder::exprPostIncrement() { replaceTop(NK_POST_INCREMENT, type_t()); }

void ExpressionBuilder::exprPreIncrement() { replaceTop(NK_PRE_INCREMENT, type_t()); }

void ExpressionBuilder::exprPostDecrement() { replaceTop(NK_POST_DECREMENT, type_t()); }

void ExpressionBuilder::exprPreDecrement() { replaceTop(NK_PRE_DECREMENT, type_t()); }

void ExpressionBuilder::exprUnary(nodekind_t kind) {
    // The readers pass the kind of the two-operand operator of the same sign.
    if (kind == NK_ADD) return;
    // Unary plus has already returned, leaving the operand fragment untouched. NK_SUBTRACT becomes
    // NK_NEGATE, and any other kind is used as given.
    replaceTop(kind == NK_SUBTRACT ? NK_NEGATE : kind, type_t());
}

void ExpressionBuilder::exprBuiltinFunction1(nodekind_t kind) { replaceTop(kind, type_t()); }

void ExpressionBuilder::exprBinary(nodekind_t kind) {
    // The right operand was pushed last, so it is popped first; swapping these pops would reverse
    // every binary operator.
    expression_t right = popFragment();
    expression_t left = popFragment();
    const bool mitlLeft = hasMitlKind(left);
    const bool mitlRight = hasMitlKind(right);
    // If either side is temporal-logic, the node becomes temporal-logic too: NK_AND maps to
    // NK_MITL_AND and every other kind to NK_MITL_OR. The plain side is wrapped as an atom, so a
    // && F(b) becomes NK_MITL_AND(atom(a), F(b)).
    if (mitlLeft || mitlRight) {
        kind = kind == NK_AND ? NK_MITL_AND : NK_MITL_OR;
        if (!mitlLeft) left = wrapMitlAtom(left);
        if (!mitlRight) right = wrapMitlAtom(right);
    }
    pushFragment(expression_t::makeBinaryNode(kind, left, right, currentSpan(), type_t()));
}

void ExpressionBuilder::exprBuiltinFunction2(nodekind_t kind) {
    const expression_t right = popFragment();
    const expression_t left = popFragment();
    // The result is typed as the left operand.
    pushFragment(expression_t::makeBinaryNode(kind, left, right, currentSpan(), left.typeOf()));
}

void ExpressionBuilder::exprAssignment(nodekind_t kind) {
    const expression_t value = popFragment();
    const expression_t target = popFragment();
    // An assignment is typed as its target.
    pushFragment(expression_t::makeBinaryNode(kind, target, value, currentSpan(), target.typeOf()));
}

void ExpressionBuilder::exprComma() {
    const expression_t right = popFragment();
    const expression_t left = popFragment();
    // A comma sequence takes the type of its right operand, the value it yields.
    pushFragment(expression_t::makeBinaryNode(NK_COMMA, left, right, currentSpan(), right.typeOf()));
}

void ExpressionBuilder::exprInlineIf() {
    const expression_t otherwise = popFragment();
    const expression_t then = popFragment();
    const expression_t condition = popFragment();
    // The inline if is typed by its then branch.
    pushFragment(expression_t::makeTernaryNode(NK_INLINE_IF, condition, then, otherwise, currentSpan(), then.typeOf()));
}

void ExpressionBuilder::exprTernary(nodekind_t kind, bool firstIsOne) {
    const expression_t third = popFragment();
    const expression_t second = popFragment();
    // With firstIsOne, only two fragments are taken and a literal 1 fills the first slot;
    // otherwise three are popped.
    const expression_t first = firstIsOne ? expression_t::makeInt(1, currentSpan()) : popFragment();
    pushFragment(expression_t::makeTernaryNode(kind, first, second, third, currentSpan(), type_t()));
}

void ExpressionBuilder::exprNary(nodekind_t kind, uint32_t count) {
    std::vector<expression_t> operands = popFragments(count);
    pushFragment(expression_t::makeWithOperands(kind, operands, currentSpan(), type_t()));
}

void ExpressionBuilder::exprArray() {
    const expression_t index = popFragment();
    const expression_t array = popFragment();
    const type_t arrayType = array.typeOf();
    // Indexing a non-array leaves the null type, for the type checker to judge.
    const type_t element = arrayType.hasKind(NK_ARRAY) ? arrayType.elementType() : type_t();
    pushFragment(expression_t::makeBinaryNode(NK_ARRAY, array, index, currentSpan(), element));
}

// ---------------------------------------------------------------------------
// Calls

void ExpressionBuilder::exprCallBegin() {}

void ExpressionBuilder::exprCallEnd(uint32_t count) {
    // The callee lies below its count arguments, so it ends up at the front of the popped
    // operands.
    std::vector<expression_t> operands = popFragments(std::size_t{count} + 1);
    const expression_t callee = operands.front();
    const type_t type = callee.typeOf();
    // A callee that already has an error is not judged again.
    const bool judged = !callee.errorReported();
    switch (type.kindCode()) {
    // Child 0 of a function type is the result type and the rest are parameters, so f(a, b) needs
    // three children. The node is pushed before the check so that markTopErrorReported marks the
    // call itself.
    case NK_FUNCTION:
        pushFragment(expression_t::makeWithOperands(NK_CALL, operands, currentSpan(), type.child(0)));
        if (judged && type.childCount() != count + 1) {
            reportError("$Wrong_number_of_arguments");
            markTopErrorReported();
        }
        return;
    case NK_PROCESS_SET: {
        // The count check uses the callee's type and is taken before the callee is erased, since
        // callProcessSet wants the arguments only.
        const bool wrongCount = judged && type.childCount() != count;
        operands.erase(operands.begin());
        callProcessSet(callee, operands);
        if (wrongCount) {
            reportError("$Wrong_number_of_arguments");
            markTopErrorReported();
        }
        return;
    }
    default:
        if (judged) reportError("$Function_expected");
        // A non-callable callee and all its arguments are replaced by one marked int 0, so the
        // stack still gains exactly one fragment.
        pushFragment(expression_t::makeInt(0, currentSpan()));
        fragmentAt(0).markErrorReported();
        return;
    }
}

// A call P(x, y) of a set of processes selects one process: it becomes the
// indexing P[x][y] over an array type built from P's unbound parameters.
void ExpressionBuilder::callProcessSet(const expression_t& callee, const std::vector<expression_t>& args) {
    expression_t callNode = callee;
    const binding_t symbol = callee.primarySymbol();
    // Without an instance record the callee keeps its own type, and each index node gets the null
    // type.
    const auto* inst = symbol.isNull() ? nullptr : static_cast<const instancedef_t*>(symbol.payload());
    type_t type;
    if (inst != nullptr) {
        type = type_t::makeProcess(inst->templ->declarations.scope, defaultSpan());
        // Unbound parameters are wrapped from last to first, so for (x: A, y: B) the type becomes
        // array over A of array over B of process. The first argument then indexes the outermost
        // dimension.
        for (int32_t i = 0; i < inst->unboundCount; ++i) {
            const binding_t param = inst->parameters.entry(inst->unboundCount - 1 - i);
            type = type_t::makeArray(type, param.declaredType(), defaultSpan());
        }
        callNode.assignType(type);
    }
    expression_t result = callNode;
    for (const expression_t& arg : args) {
        // Arguments beyond the unbound parameters (already reported) index
        // nothing further: their nodes keep the null type.
        type = type.hasKind(NK_ARRAY) ? type.elementType() : type_t();
        result = expression_t::makeBinaryNode(NK_ARRAY, result, arg, currentSpan(), type);
    }
    pushFragment(result);
}

// ---------------------------------------------------------------------------
// Member access

void ExpressionBuilder::reportNoMember(const expression_t& obj, const char* name) {
    // The object is still the top fragment, so marking the top silences the rest of a chain such
    // as a.b.c.
    reportErrorFormatted("%s $has_no_member_named %s", obj.render(true).c_str(), name);
    markTopErrorReported();
}

void ExpressionBuilder::exprDot(const char* name) {
    // The object stays on the stack; each path below replaces it in place or marks it.
    const expression_t obj = fragmentAt(0);
    if (obj.errorReported()) return;  // the object stands in for a fault already reported
    const type_t type = obj.typeOf();
    if (type.hasKind(NK_RECORD)) {
        memberOfRecord(obj, type, name);
    } else if (type.hasKind(NK_PROCESS)) {
        memberOfProcess(obj, type, name);
    } else if (type.hasKind(NK_PROCESS_VARIABLE)) {
        memberOfProcessVariable(obj, name);
    } else {
        reportErrorFormatted("%s $is_not_a_structure", obj.render(true).c_str());
        markTopErrorReported();
    }
}

void ExpressionBuilder::memberOfRecord(const expression_t& obj, const type_t& type, const char* name) {
    // fieldIndexOf returns -1 for an unknown field name.
    const int32_t index = type.fieldIndexOf(name);
    if (index == -1) {
        reportNoMember(obj, name);
        return;
    }
    replaceTopFragment(expression_t::makeMember(obj, index, currentSpan(), type.fieldType(index)));
}

void ExpressionBuilder::memberOfProcess(const expression_t& obj, const type_t& type, const char* name) {
    const int32_t index = type.fieldIndexOf(name);
    if (index == -1) {
        reportNoMember(obj, name);
        return;
    }
    type_t fieldType = type.fieldType(index);
    // A location member yields a bool node rather than the location type.
    if (fieldType.hasKind(NK_LOCATION)) {
        // P.loc tests whether process P is in location loc.
        replaceTopFragment(
            expression_t::makeMember(obj, index, currentSpan(), type_t::makePrimitive(NK_BOOL, defaultSpan())));
        return;
    }
    const binding_t symbol = obj.primarySymbol();
    const auto* inst = symbol.isNull() ? nullptr : static_cast<const instancedef_t*>(symbol.payload());
    // Without an instance record the field keeps the type declared in the template.
    if (inst != nullptr) {
        // Scalar sets of the template become those of this process, and the
        // template's parameters its arguments.
        fieldType = fieldType.relabel(inst->templ->binding.spelling() + "::", symbol.spelling() + "::");
        for (const auto& [param, arg] : inst->arguments) fieldType = fieldType.substitute(param, arg);
    }
    replaceTopFragment(expression_t::makeMember(obj, index, currentSpan(), fieldType));
}

void ExpressionBuilder::memberOfProcessVariable(const expression_t& obj, const char* name) {
    const binding_t symbol = obj.primarySymbol();
    const std::string key = symbol.isNull() ? std::string() : symbol.spelling();
    const auto entry = dynamicFrames.find(key);
    // Having no entry means no dynamic quantifier over this name is open. The top is marked before
    // throwing, so the fragment left behind stays quiet.
    if (entry == dynamicFrames.end() || entry->second.empty()) {
        markTopErrorReported();
        throw TypeException(boost::format("$Unknown_identifier: %1%") % key);
    }

    // The template scope is entered only for this lookup and left before any throw, so the frame
    // stack stays balanced on both outcomes.
    enterScope(entry->second.back());
    binding_t member;
    const bool found = findSymbol(name, member);
    leaveScope();
    if (!found) {
        // An unknown member replaces the object with a marked false, keeping the stack depth and
        // silencing later callbacks.
        popFragment();
        exprFalse();
        fragmentAt(0).markErrorReported();
        throw TypeException(boost::format("$Unknown_identifier: %1%") % name);
    }
    const textspan_t span = currentSpan();
    const expression_t id = expression_t::makeIdentifier(member, span);
    const type_t idType = id.typeOf();
    const type_t type = idType.hasKind(NK_LOCATION) ? type_t::makePrimitive(NK_BOOL, span) : idType;
    // The member identifier is operand 0 and the process variable is operand 1.
    replaceTopFragment(expression_t::makeBinaryNode(NK_PROCESS_MEMBER, id, obj, span, type));
}

// ---------------------------------------------------------------------------
// Quantifiers over a type

void ExpressionBuilder::quantifierBegin(const char* name) {
    // The range type comes from the type stack and is made constant before it is declared.
    type_t type = popType();
    if (!type.hasKind(NK_CONSTANT)) type = type_t::makePrefixed(type, NK_CONSTANT, defaultSpan());
    scope_t frame = scope_t::makeNested(frames.back());
    enterScope(frame);
    quantifierFrames.push_back(QuantifierFrame{name, frame, false});
    frame.declare(name, type, nullptr);
    // The error is reported but the frame stays, so the matching end still finds and pops it.
    if (!type.hasKind(NK_INT) && !type.hasKind(NK_SCALAR))
        reportError("$Quantifier_must_range_over_integer_or_scalar_set");
}

// Pops the frame of the quantifier `name` when its begin pushed the top
// frame; false when the begin did not run (nothing popped).
bool ExpressionBuilder::popQuantifierFrame(const char* name, bool& dynamicEntry) {
    if (quantifierFrames.empty()) return false;
    const QuantifierFrame& record = quantifierFrames.back();
    // Both the name and the frame must match the top. For example, if the begin of an inner j was
    // skipped, the end of j sees i's record and pops nothing.
    if (record.name != name || !(record.frame == frames.back())) return false;
    dynamicEntry = record.dynamicEntry;
    quantifierFrames.pop_back();
    leaveScope();
    return true;
}

void ExpressionBuilder::quantifierEnd(const char* name, nodekind_t kind) {
    const expression_t body = popFragment();
    // The frame is captured before popping so the quantified variable can be rebuilt from its
    // first entry.
    const scope_t frame = frames.back();
    bool dynamicEntry = false;
    // When the begin did not run, the body is discarded and false pushed, so each quantifier still
    // leaves one fragment.
    if (!popQuantifierFrame(name, dynamicEntry)) {
        // The begin was skipped after a reported error: keep one fragment.
        exprFalse();
        return;
    }
    // Entry 0 is the variable that quantifierBegin declared.
    const expression_t var = expression_t::makeIdentifier(frame.entry(0), currentSpan());
    pushFragment(expression_t::makeBinaryNode(kind, var, body, currentSpan(), type_t()));
}

// All three begins are identical; the node kind is chosen only at the matching end.
void ExpressionBuilder::exprForAllBegin(const char* name) { quantifierBegin(name); }

void ExpressionBuilder::exprExistsBegin(const char* name) { quantifierBegin(name); }

void ExpressionBuilder::exprSumBegin(const char* name) { quantifierBegin(name); }

void ExpressionBuilder::exprForAllEnd(const char* name) { quantifierEnd(name, NK_FORALL); }

void ExpressionBuilder::exprExistsEnd(const char* name) { quantifierEnd(name, NK_EXISTS); }

void ExpressionBuilder::exprSumEnd(const char* name) { quantifierEnd(name, NK_SUM); }

}  // namespace VESK
