// Formulas of metric interval temporal logic: the parsed formula of a query
// turned into the tree of run-time formula nodes that the statistical checker
// rewrites along simulated runs. Sub-formulas are compiled before their parent
// node is made, left before right, so the code of the atoms lies in the
// Program in the order of the formula's text.
#include "compiler/compiler.h"

#include "compiler/mitl_factory.h"
#include "compiler/operand_name.h"
#include "model/system.h"
#include "runtime/runtime_errors.h"

using namespace VESK;

ExpressionRef Compiler::compileMitl(const expression_t& e, MitlFactory& factory) {
    if (e.isNull()) throw Bug("Not an MITL formula");
    const nodekind_t kind = e.nodeKind();
    switch (kind) {
    case NK_MITL_RELEASE:
    case NK_MITL_UNTIL: {
        const ExpressionRef left = compileMitl(e.operandAt(0), factory);
        const ExpressionRef right = compileMitl(e.operandAt(3), factory);
        const auto lower = static_cast<double>(evaluateConstant(e.operandAt(1)));
        const auto upper = static_cast<double>(evaluateConstant(e.operandAt(2)));
        return kind == NK_MITL_UNTIL ? factory.makeUntil(left, right, lower, upper, 0)
                                     : factory.makeRelease(left, right, lower, upper, 0);
    }
    case NK_MITL_AND:
    case NK_MITL_OR: {
        const ExpressionRef left = compileMitl(e.operandAt(0), factory);
        const ExpressionRef right = compileMitl(e.operandAt(1), factory);
        return kind == NK_MITL_AND ? factory.makeConjunction(left, right) : factory.makeDisjunction(left, right);
    }
    case NK_MITL_NEXT: return factory.makeNext(compileMitl(e.operandAt(0), factory));
    case NK_MITL_ATOM: return factory.makeAtom(compilePredicate(e.operandAt(0), ExpressionRef()), e.operandAt(0));
    case NK_MITL_DYNAMIC_EXISTS:
    case NK_MITL_DYNAMIC_FORALL: return compileMitlQuantifier(e, factory);
    default: throw Bug("Not an MITL formula");
    }
}

// The iterator is a hidden state variable ("EXISTS" or "FORALL", range -1 to
// the largest int, initial value -1); the quantified name is bound to it and
// to the template before the body is compiled, so that member accesses in the
// body's atoms find them.
ExpressionRef Compiler::compileMitlQuantifier(const expression_t& e, MitlFactory& factory) {
    const bool exists = e.nodeKind() == NK_MITL_DYNAMIC_EXISTS;
    Variable* iterator = hidden_.take(*system_, exists ? HiddenKind::Exists : HiddenKind::Forall, false);
    templatedef_t* t = dynamicTemplateNamed(operandName(e.operandAt(1)), "temp should not be NULL at this time");
    const std::string name = operandName(e.operandAt(0));
    quantifierVariables_[name] = iterator;
    quantifierTemplates_[name] = t;
    const ExpressionRef body = compileMitl(e.operandAt(2), factory);
    return exists ? factory.makeExists(iterator, body, t->dynamicIndex)
                  : factory.makeForall(iterator, body, t->dynamicIndex);
}
