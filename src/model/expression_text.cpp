// Printing expressions back as modelling-language and query-language text.
//
// One recursive walk appends the printed form of each node's kind to a
// string; operands are parenthesised only where their precedence requires it
// (equal precedence groups to the left). The old-syntax flag only changes
// plain assignment (":=" instead of "=").
#include <cstdio>
#include <ostream>
#include <stdexcept>

#include "model/expression.h"

namespace VESK {

namespace {

// Maps each binary operator kind to its printed text, spaces included, so print can place it
// between two operands. Returns nullptr for every other kind, which sends print on to the next
// table. Plain assignment is the only entry that changes with the old-syntax flag.
const char* infixOperator(nodekind_t k, bool oldSyntax) {
    switch (k) {
    case NK_ADD: return " + ";
    case NK_SUBTRACT: return " - ";
    case NK_MULTIPLY: return " * ";
    case NK_DIVIDE: return " / ";
    case NK_REMAINDER: return " % ";
    case NK_BIT_AND: return " & ";
    case NK_BIT_OR: return " | ";
    case NK_BIT_XOR: return " ^ ";
    case NK_SHIFT_LEFT: return " << ";
    case NK_SHIFT_RIGHT: return " >> ";
    case NK_AND: return " && ";
    case NK_OR: return " || ";
    case NK_MINIMUM: return " <? ";
    case NK_MAXIMUM: return " >? ";
    case NK_FRACTION: return " : ";
    case NK_LESS: return " < ";
    case NK_LESS_EQUAL: return " <= ";
    case NK_EQUAL: return " == ";
    case NK_NOT_EQUAL: return " != ";
    case NK_GREATER_EQUAL: return " >= ";
    case NK_GREATER: return " > ";
    case NK_QUOTIENT: return " \\ ";
    case NK_ASSIGN: return oldSyntax ? " := " : " = ";
    case NK_ADD_ASSIGN: return " += ";
    case NK_SUBTRACT_ASSIGN: return " -= ";
    case NK_DIVIDE_ASSIGN: return " /= ";
    case NK_REMAINDER_ASSIGN: return " %= ";
    case NK_MULTIPLY_ASSIGN: return " *= ";
    case NK_BIT_AND_ASSIGN: return " &= ";
    case NK_BIT_OR_ASSIGN: return " |= ";
    case NK_BIT_XOR_ASSIGN: return " ^= ";
    case NK_SHIFT_LEFT_ASSIGN: return " <<= ";
    case NK_SHIFT_RIGHT_ASSIGN: return " >>= ";
    default: return nullptr;
    }
}

// Each name carries its opening parenthesis, and print appends the closing one after operand 0.
// Returns nullptr for kinds that are not one-argument functions.
const char* functionName(nodekind_t k) {
    switch (k) {
    case NK_COS: return "cos(";
    case NK_SIN: return "sin(";
    case NK_LOG: return "log(";
    case NK_EXP: return "exp(";
    case NK_SQRT: return "sqrt(";
    case NK_RANDOM: return "random(";
    case NK_FABS: return "fabs(";
    case NK_LN: return "ln(";
    case NK_CEIL: return "ceil(";
    case NK_FLOOR: return "floor(";
    default: return nullptr;
    }
}

// Query prefixes are printed in front of operand 0 with no parentheses around it, whatever that
// operand's precedence.
const char* prefixText(nodekind_t k) {
    switch (k) {
    case NK_EXISTS_EVENTUALLY: return "E<> ";
    case NK_EXISTS_GLOBALLY: return "E[] ";
    case NK_ALL_EVENTUALLY: return "A<> ";
    case NK_ALL_GLOBALLY: return "A[] ";
    case NK_ALL_GLOBALLY_STAR: return "A[]* ";
    case NK_EXISTS_EVENTUALLY_STAR: return "E<>* ";
    case NK_CONTROL: return "control: ";
    case NK_CONTROL_REACH: return "E<> control: ";
    case NK_CONTROL_TIME: return "control_t*: ";
    case NK_IMPLEMENTATION: return "implementation: ";
    case NK_SPECIFICATION: return "specification: ";
    case NK_MITL_PROPERTY: return "MITL: ";
    default: return nullptr;
    }
}

// Measures the length first with a zero-size call, then writes into a string of exactly that
// length. The size passed is one more than the length so the terminator has room. "%f" always
// gives six decimals, so 2.5 prints as "2.500000".
std::string formatDouble(double value) {
    int n = std::snprintf(nullptr, 0, "%f", value);
    std::string text(static_cast<size_t>(n), '\0');
    std::snprintf(text.data(), text.size() + 1, "%f", value);
    return text;
}

// Appends into a caller-owned string held by reference, so a Printer must not outlive that buffer.
// It keeps no other state, so nested prints through operand share one output.
class Printer {
public:
    Printer(bool oldSyntax, std::string& out) : old_(oldSyntax), out_(out) {}

    // The tables are tried in order: infix, function, prefix, then the special cases. A lower
    // priority means a looser binding. The left operand is parenthesised only when its priority is
    // strictly lower, the right one also when it is equal. So (a - b) - c prints as "a - b - c",
    // while a - (b - c) keeps its parentheses.
    void print(const expression_t& e) {
        if (e.isNull()) return;
        nodekind_t k = e.nodeKind();
        // This call runs before the tables are consulted, so a kind with no precedence throws even
        // if a table could print it.
        int32_t p = priorityOf(k);  // throws for kinds without precedence
        if (const char* op = infixOperator(k, old_)) {
            operand(e, 0, precOf(e, 0) < p);
            out_ += op;
            operand(e, 1, precOf(e, 1) <= p);
        } else if (const char* name = functionName(k)) {
            out_ += name;
            operand(e, 0);
            out_ += ")";
        } else if (const char* pre = prefixText(k)) {
            out_ += pre;
            operand(e, 0);
        } else {
            printSpecial(e, k, p);
        }
    }

private:
    // A null operand counts as INT32_MAX so that it is never parenthesised.
    static int32_t precOf(const expression_t& e, uint32_t i) {
        const expression_t& op = e.operandAt(i);
        return op.isNull() ? INT32_MAX : priorityOf(op.nodeKind());
    }

    // An index past the operand count prints nothing and does not fail, so a node with fewer
    // operands than its form expects prints as partial text.
    void operand(const expression_t& e, uint32_t i, bool parenthesise = false) {
        if (i >= e.operandCount()) return;
        if (parenthesise) out_ += "(";
        print(e.operandAt(i));
        if (parenthesise) out_ += ")";
    }

    // Separators go only between items, so an empty range adds nothing and a one-item range adds
    // just that item.
    void list(const expression_t& e, uint32_t from, const char* separator) {
        for (uint32_t i = from; i < e.operandCount(); ++i) {
            if (i > from) out_ += separator;
            operand(e, i);
        }
    }

    // A bound that is null or not a constant is printed in full. A constant 0 prints as "#". Any
    // other constant prints nothing before "<=". The bound is rendered into a separate string and
    // then appended.
    void bound(const expression_t& e, uint32_t i) {
        if (i >= e.operandCount()) return;
        const expression_t& b = e.operandAt(i);
        if (b.isNull() || b.nodeKind() != NK_CONSTANT) {
            out_ += b.render(false);
        } else if (b.intValue() == 0) {
            out_ += "#";
        }
        out_ += "<=";
    }

    // The kind of the assigned type selects the form. Double and int constants print as numbers.
    // Any other type prints "true" or "false", depending on whether the stored value is non-zero.
    void constant(const expression_t& e) {
        type_t t = e.typeOf();
        if (t.hasKind(NK_DOUBLE)) {
            out_ += formatDouble(e.realValue());
        } else if (t.hasKind(NK_INT)) {
            out_ += std::to_string(e.intValue());
        } else {
            out_ += e.realValue() != 0.0 ? "true" : "false";
        }
    }

    // Operand 0 names the bound variable through its primary symbol, and operand 1 is the body.
    // With a variable i of type T the output reads "forall (i:T) body". If operand 0 is null, only
    // the parentheses and the body are printed.
    void quantifier(const expression_t& e, const char* word) {
        binding_t var = e.operandAt(0).isNull() ? binding_t() : e.operandAt(0).primarySymbol();
        out_ += word;
        if (!var.isNull()) out_ += var.spelling() + ":" + var.declaredType().render();
        out_ += ") ";
        operand(e, 1);
    }

    // Nothing is printed, not even the record, when operand 0 is null or its type is neither a
    // process nor a record. The field label is left off when the member index is not below the
    // type's field count.
    void member(const expression_t& e, int32_t p) {
        const expression_t& rec = e.operandAt(0);
        if (rec.isNull()) return;
        type_t t = rec.typeOf();
        if (!t.hasKind(NK_PROCESS) && !t.hasKind(NK_RECORD)) return;
        operand(e, 0, priorityOf(rec.nodeKind()) < p);
        out_ += ".";
        uint32_t index = static_cast<uint32_t>(e.memberIndex());
        if (index < t.fieldCount()) out_ += t.fieldLabel(index);
    }

    // Recognises A[] over the constant 1. NK_CONSISTENCY treats this as the default property and
    // leaves it out of the printed text.
    bool isDefaultProperty(const expression_t& e) {
        return !e.isNull() && e.nodeKind() == NK_ALL_GLOBALLY && e.operandCount() == 1 && !e.operandAt(0).isNull() &&
               e.operandAt(0).nodeKind() == NK_CONSTANT && e.operandAt(0).intValue() == 1;
    }

    // Operand 0 is the bound, and both forms print it first. The test form prints operand 1 inside
    // the brackets, operand 2 after the path, and operand 3 as a double threshold after ">=". The
    // estimate form skips operand 1, puts operand 2 inside the brackets and operand 3 after the
    // path, and ends with "?".
    void probability(const expression_t& e, const char* path, bool test) {
        out_ += "Pr[";
        bound(e, 0);
        if (test) {
            operand(e, 1);
            out_ += "](";
            out_ += path;
            operand(e, 2);
            out_ += ") >= ";
            if (e.operandCount() > 3 && !e.operandAt(3).isNull()) out_ += formatDouble(e.operandAt(3).realValue());
        } else {
            operand(e, 2);
            out_ += "](";
            out_ += path;
            operand(e, 3);
            out_ += ") ?";
        }
    }

    // Prints operand 0, then operand 1 after a colon, then operand 2 in the trailing parentheses.
    void dynamicQuantifier(const expression_t& e, const char* word) {
        out_ += word;
        operand(e, 0);
        out_ += " : ";
        operand(e, 1);
        out_ += " )( ";
        operand(e, 2);
        out_ += ")";
    }

    void printSpecial(const expression_t& e, nodekind_t k, int32_t p);

    bool old_;
    std::string& out_;
};

// Handles every kind that has a precedence but is missing from the three tables. The layout of
// each case fixes which operand goes where, so changing an operand order in the model also
// requires changing the matching case here.
void Printer::printSpecial(const expression_t& e, nodekind_t k, int32_t p) {
    switch (k) {
    case NK_XOR:
        out_ += "(";
        operand(e, 0);
        out_ += ") xor (";
        operand(e, 1);
        out_ += ")";
        break;
    case NK_RATE:
        operand(e, 0);
        out_ += "'";
        break;
    case NK_SIMULATION_LE:
        out_ += "simulation: ";
        operand(e, 0);
        out_ += " <= {";
        operand(e, 1);
        out_ += "}";
        break;
    case NK_SIMULATION_GE:
        out_ += "simulation: {";
        operand(e, 0);
        out_ += "} >= ";
        operand(e, 1);
        break;
    case NK_REFINEMENT_LE:
        out_ += "refinement: ";
        operand(e, 0);
        out_ += " <= ";
        operand(e, 1);
        break;
    case NK_REFINEMENT_GE:
        out_ += "refinement: {";
        operand(e, 0);
        out_ += "} >= ";
        operand(e, 1);
        break;
    case NK_COMPOSITION:
        out_ += "(";
        list(e, 0, " || ");
        out_ += ")";
        break;
    case NK_CONJUNCTION:
        out_ += "(";
        list(e, 0, " && ");
        out_ += ")";
        break;
    case NK_STRUCT_COMPOSITION:
        out_ += "(";
        list(e, 0, " + ");
        out_ += ")";
        break;
    case NK_NOT:
        out_ += "!";
        // Unary prefix and postfix forms parenthesise their operand only when it binds more
        // loosely than the operator itself.
        operand(e, 0, precOf(e, 0) < p);
        break;
    case NK_FORALL: quantifier(e, "forall ("); break;
    case NK_EXISTS: quantifier(e, "exists ("); break;
    case NK_SUM: quantifier(e, "sum ("); break;
    case NK_POW:
        out_ += "pow(";
        operand(e, 0);
        out_ += ",";
        operand(e, 1);
        out_ += ")";
        break;
    case NK_LEADS_TO:
        operand(e, 0);
        out_ += " --> ";
        operand(e, 1);
        break;
    case NK_ALL_UNTIL:
        out_ += "A[";
        operand(e, 0);
        out_ += " U ";
        operand(e, 1);
        out_ += "] ";
        break;
    case NK_ALL_WEAK_UNTIL:
        out_ += "A[";
        operand(e, 0);
        out_ += " W ";
        operand(e, 1);
        out_ += "] ";
        break;
    case NK_ALL_GLOBALLY_AND_EVENTUALLY:
        out_ += "A[] ((";
        operand(e, 0);
        out_ += ") and A<> ";
        operand(e, 1);
        out_ += ") ";
        break;
    case NK_PROB_BOX_TEST: probability(e, "[] ", true); break;
    case NK_PROB_DIAMOND_TEST: probability(e, "<> ", true); break;
    case NK_PROB_BOX_ESTIMATE: probability(e, "[] ", false); break;
    case NK_PROB_DIAMOND_ESTIMATE: probability(e, "<> ", false); break;
    case NK_EXPECTATION:
        out_ += "E[";
        bound(e, 0);
        operand(e, 1);
        out_ += "; ";
        operand(e, 2);
        out_ += "] (";
        // Operand 4, when present and non-zero, selects "max: "; a missing, null or zero operand 4
        // prints "min: ".
        out_ += e.operandCount() > 4 && !e.operandAt(4).isNull() && e.operandAt(4).intValue() != 0 ? "max: " : "min: ";
        operand(e, 3);
        out_ += ")";
        break;
    case NK_SIMULATE:
        // Operand 0 is printed before "x " and operand 1 is the bound. Every operand from index 3
        // onward is listed inside the braces.
        out_ += "simulate[";
        operand(e, 0);
        out_ += "x ";
        bound(e, 1);
        operand(e, 2);
        out_ += "]{";
        list(e, 3, ", ");
        out_ += "}";
        break;
    case NK_CONTROL_BRACED:
        out_ += "{ ";
        operand(e, 0);
        out_ += "} control: ";
        operand(e, 1);
        break;
    case NK_CONTROL_TIME_TWO:
        out_ += "control_t*(";
        operand(e, 0);
        out_ += ",";
        operand(e, 1);
        out_ += "): ";
        operand(e, 2);
        break;
    case NK_CONTROL_TIME_ONE:
        out_ += "control_t*(";
        operand(e, 0);
        out_ += "): ";
        operand(e, 1);
        break;
    case NK_CONTROL_BOUNDED:
        out_ += "control[";
        bound(e, 0);
        operand(e, 1);
        out_ += "]: ";
        operand(e, 2);
        break;
    case NK_CONSISTENCY:
        out_ += "consistency: ";
        operand(e, 0);
        // The second part is printed only when it is not the default A[] 1 property.
        if (!isDefaultProperty(e.operandAt(1))) {
            out_ += " : ";
            operand(e, 1);
        }
        break;
    case NK_RESTRICTION:
        out_ += "{";
        operand(e, 0);
        out_ += "}{";
        operand(e, 1);
        out_ += "}";
        break;
    case NK_SUPREMUM:
        out_ += "sup{";
        operand(e, 0);
        out_ += "}: ";
        operand(e, 1);
        break;
    case NK_INFIMUM:
        out_ += "inf{";
        operand(e, 0);
        out_ += "}: ";
        operand(e, 1);
        break;
    case NK_IDENTIFIER:
        if (!e.binding().isNull()) out_ += e.binding().name();
        break;
    case NK_CONSTANT: constant(e); break;
    case NK_ARRAY:
        operand(e, 0, precOf(e, 0) < p);
        out_ += "[";
        operand(e, 1);
        out_ += "]";
        break;
    case NK_POST_INCREMENT:
        operand(e, 0, precOf(e, 0) < p);
        out_ += "++";
        break;
    case NK_PRE_INCREMENT:
        out_ += "++";
        operand(e, 0, precOf(e, 0) < p);
        break;
    case NK_POST_DECREMENT:
        operand(e, 0, precOf(e, 0) < p);
        out_ += "--";
        break;
    case NK_PRE_DECREMENT:
        out_ += "--";
        operand(e, 0, precOf(e, 0) < p);
        break;
    case NK_NEGATE:
        out_ += "-";
        operand(e, 0, precOf(e, 0) < p);
        break;
    case NK_LIST: list(e, 0, ", "); break;
    case NK_MEMBER: member(e, p); break;
    case NK_INLINE_IF:
        // All three parts are parenthesised at equal priority as well, so a conditional nested in
        // any position keeps its parentheses.
        operand(e, 0, precOf(e, 0) <= p);
        out_ += " ? ";
        operand(e, 1, precOf(e, 1) <= p);
        out_ += " : ";
        operand(e, 2, precOf(e, 2) <= p);
        break;
    case NK_COMMA:
        operand(e, 0);
        out_ += ", ";
        operand(e, 1);
        break;
    case NK_SYNC:
        operand(e, 0);
        // Mode 0 prints "?" and mode 1 prints "!". Any other mode prints only the channel.
        if (e.syncMode() == 0) out_ += "?";
        else if (e.syncMode() == 1)
            out_ += "!";
        break;
    case NK_DEADLOCK: out_ += "deadlock"; break;
    case NK_CALL:
        // Operand 0 is the callee and the rest are the arguments, so a call with only operand 0
        // prints "f()".
        operand(e, 0);
        out_ += "(";
        list(e, 1, ", ");
        out_ += ")";
        break;
    case NK_MITL_RELEASE:
    case NK_MITL_UNTIL:
        operand(e, 0);
        out_ += "U[";
        operand(e, 1);
        out_ += ";";
        operand(e, 2);
        out_ += "]";
        operand(e, 3);
        break;
    case NK_MITL_AND:
        operand(e, 0);
        out_ += "/\\";
        operand(e, 1);
        break;
    case NK_MITL_OR:
        operand(e, 0);
        out_ += "\\/";
        operand(e, 1);
        break;
    case NK_MITL_NEXT:
        out_ += "X(";
        operand(e, 0);
        out_ += ")";
        break;
    case NK_MITL_ATOM: operand(e, 0); break;
    case NK_SPAWN: out_ += "SPAWN"; break;
    case NK_EXIT: out_ += "EXIT"; break;
    case NK_NUMOF:
        out_ += "numof(";
        operand(e, 0);
        out_ += ")";
        break;
    case NK_DYNAMIC_FORALL: dynamicQuantifier(e, "forall ("); break;
    case NK_DYNAMIC_EXISTS: dynamicQuantifier(e, "exists ("); break;
    case NK_DYNAMIC_SUM: dynamicQuantifier(e, "sum ("); break;
    case NK_FOREACH: dynamicQuantifier(e, "foreach ("); break;
    case NK_PROCESS_MEMBER:
        // Operand 1 is printed before the dot and operand 0 after it, which is the reverse of the
        // stored order.
        operand(e, 1);
        out_ += ".";
        operand(e, 0);
        break;
    default:
        // A kind with a precedence but without printed form (91, 92, 163).
        throw std::runtime_error("Strange exception");
    }
}

}  // namespace

// Appends to the buffer without clearing it, so several subtrees can be printed into one string
// one after another.
void appendText(const expression_t& expression, bool oldSyntax, std::string& buffer) {
    Printer(oldSyntax, buffer).print(expression);
}

// Starts from an empty string, so a null handle gives "". An exception from the printer propagates
// to the caller.
std::string expression_t::render(bool oldSyntax) const {
    std::string text;
    text.reserve(16);
    appendText(*this, oldSyntax, text);
    return text;
}

// The stream operator always uses the current syntax, so ":=" never appears in streamed output.
std::ostream& operator<<(std::ostream& os, const expression_t& expression) { return os << expression.render(false); }

}  // namespace VESK
