// Static properties of node kinds: operand counts, precedences, prefix test
// and the words printed for type kinds. All tables are indexed by the kind
// number; kinds outside [0, NK_LAST_KIND] take the "none" answer.
#include "model/node_kind.h"

#include <climits>
#include <stdexcept>

namespace VESK {

namespace {

// Marks a kind without precedence; INT32_MIN can never be a real precedence, since table entries
// lie between -1 and 110.
constexpr int32_t NO_PRIORITY = INT32_MIN;

bool inRange(nodekind_t kind) { return kind >= 0 && kind <= NK_LAST_KIND; }

bool between(nodekind_t k, int32_t lo, int32_t hi) { return k >= lo && k <= hi; }

// Precedence by kind for 0..163; NO_PRIORITY where a kind has none.
int32_t priorityTable(nodekind_t k) {
    // Higher numbers bind tighter: NK_MULTIPLY (2) is 80 and NK_ADD (0) is 70, so a product inside
    // a sum is printed without parentheses.
    static const int32_t table[] = {
        70,  70,          80,  80,  80,          37,          30,          35,  60,  60,   // 0..9
        25,  22,          20,  55,  55,          100,         14,          50,  50,  40,   // 10..19
        40,  50,          50,  50,  50,          50,          50,          7,   7,   7,    // 20..29
        90,  8,           8,   8,   100,         100,         100,         100, 100, 100,  // 30..39
        100, 100,         100, 100, 100,         10,          10,          10,  10,  10,   // 40..49
        10,  10,          10,  10,  10,          10,          6,           6,   6,   6,    // 50..59
        5,   7,           7,   6,   6,           7,           NO_PRIORITY, 3,   3,   3,    // 60..69
        3,   NO_PRIORITY, 3,   50,  NO_PRIORITY, NO_PRIORITY, NO_PRIORITY, 3,   3,   3,    // 70..79
        3,   3,           3,   3,   7,           60,          7,           7,   7,   3,    // 80..89
        3,   5,           5,   110, 110,         100,         100,         100, 100, 100,  // 90..99
        90,  -1,          100, 15,  4,           0,           110,         110,            // 100..107
    };
    // Only expression kinds 0..107 are looked up in the table; the checks below settle every other
    // number.
    if (k >= 0 && k <= NK_CALL) return table[k];
    if (between(k, NK_UNKNOWN, NK_LSC_INSTANCE)) return NO_PRIORITY;
    if (k == NK_MITL_DYNAMIC_EXISTS || k == NK_MITL_DYNAMIC_FORALL) return NO_PRIORITY;
    // MITL and later dynamic kinds get -1, the weakest precedence, except 153 and 154 tested just
    // above, which have none. Numbers past 163 fall through to none as well.
    if (between(k, NK_MITL_PROPERTY, NK_PROCESS_VARIABLE)) return -1;
    return NO_PRIORITY;
}

}  // namespace

// For these kinds the arity is not fixed, so operandCount reports 0 and the count is read from the
// node itself.
bool hasCountedOperands(nodekind_t kind) {
    switch (kind) {
    case NK_COMPOSITION:
    case NK_CONJUNCTION:
    case NK_SIMULATE:
    case NK_SIMULATE_FILTERED:
    case NK_STRUCT_COMPOSITION:
    case NK_LIST:
    case NK_CALL:
    case NK_SPAWN: return true;
    default: return false;
    }
}

uint32_t operandCount(nodekind_t kind) {
    // Counted kinds, kinds past NK_PROCESS_MEMBER (162) and out-of-range numbers all answer 0
    // before the switch is reached.
    if (!inRange(kind) || kind > NK_PROCESS_MEMBER || hasCountedOperands(kind)) return 0;
    switch (kind) {
    case NK_BOX:
    case NK_DIAMOND:
    case NK_IDENTIFIER:
    case NK_CONSTANT:
    case NK_DEADLOCK:
    case NK_EXIT: return 0;
    case NK_RATE:
    case NK_NOT:
    case NK_COS:
    case NK_SIN:
    case NK_LOG:
    case NK_EXP:
    case NK_SQRT:
    case NK_RANDOM:
    case NK_FABS:
    case NK_LN:
    case NK_CEIL:
    case NK_FLOOR:
    case NK_EXISTS_EVENTUALLY:
    case NK_EXISTS_GLOBALLY:
    case NK_ALL_EVENTUALLY:
    case NK_ALL_GLOBALLY:
    case NK_ALL_GLOBALLY_STAR:
    case NK_EXISTS_EVENTUALLY_STAR:
    case NK_UNNAMED_66:
    case NK_CONTROL:
    case NK_CONTROL_REACH:
    case NK_CONTROL_TIME:
    case NK_IMPLEMENTATION:
    case NK_SPECIFICATION:
    case NK_SCENARIO:
    case NK_POST_INCREMENT:
    case NK_PRE_INCREMENT:
    case NK_POST_DECREMENT:
    case NK_PRE_DECREMENT:
    case NK_NEGATE:
    case NK_MEMBER:
    case NK_SYNC:
    case NK_MITL_PROPERTY:
    case NK_MITL_NEXT:
    case NK_MITL_ATOM:
    case NK_NUMOF: return 1;
    case NK_CONTROL_TIME_TWO:
    case NK_CONTROL_BOUNDED:
    case NK_INLINE_IF:
    case NK_MITL_DYNAMIC_EXISTS:
    case NK_MITL_DYNAMIC_FORALL:
    case NK_DYNAMIC_FORALL:
    case NK_DYNAMIC_EXISTS:
    case NK_DYNAMIC_SUM:
    // The ternary NK_INLINE_IF, the control forms and the quantifier and foreach kinds in this
    // group take three operands.
    case NK_FOREACH: return 3;
    case NK_PROB_BOX_TEST:
    case NK_PROB_DIAMOND_TEST:
    case NK_PROB_BOX_ESTIMATE:
    case NK_PROB_DIAMOND_ESTIMATE:
    case NK_MITL_RELEASE:
    case NK_MITL_UNTIL: return 4;
    case NK_EXPECTATION: return 5;
    case NK_PROB_COMPARE: return 8;
    default: break;
    }
    // Type kinds 108..145 carry no operands; every kind not named in the switch, e.g. NK_ADD or
    // NK_ASSIGN, is taken as binary and gets 2.
    if (between(kind, NK_UNKNOWN, NK_LSC_INSTANCE)) return 0;
    return 2;
}

bool hasPriority(nodekind_t kind) { return priorityTable(kind) != NO_PRIORITY; }

// Same lookup as hasPriority; callers that can meet type or unknown kinds should test hasPriority
// first to avoid the throw.
int32_t priorityOf(nodekind_t kind) {
    int32_t p = priorityTable(kind);
    if (p == NO_PRIORITY) throw std::runtime_error("Strange expression");
    return p;
}

bool isPrefixKind(nodekind_t k) {
    if (k == NK_RATE || k == NK_FRACTION || k == NK_ARRAY) return false;
    if (between(k, NK_UNKNOWN, NK_GUARD + 4)) return false;  // 108..124
    if (between(k, NK_TIGRAPH, NK_REF)) return false;        // 126..134
    if (between(k, NK_TYPEDEF, NK_INSTANCE)) return false;   // 139..142
    return k != NK_FUNCTION && k != NK_LSC_INSTANCE;
}

// Contiguous range test, valid only while the MITL kinds keep their numbers 146..154.
bool isMITLNodeKind(nodekind_t k) { return between(k, NK_MITL_PROPERTY, NK_MITL_DYNAMIC_FORALL); }

// Includes NK_SPAWN, NK_EXIT and NK_NUMOF along with the three dynamic quantifiers; 161 and 162
// lie outside.
bool isDynamicNodeKind(nodekind_t k) { return between(k, NK_SPAWN, NK_DYNAMIC_SUM); }

// Kinds 15, 16, 94 and 95 are expression numbers reused as type kinds, which is why they appear
// here with type words.
const char* typeKindName(nodekind_t k) {
    switch (k) {
    case NK_RATE: return "rate";
    case NK_FRACTION: return "fraction";
    case NK_CONSTANT: return "const";
    case NK_ARRAY: return "array";
    case NK_UNKNOWN: return "unknown";
    case NK_VOID: return "void";
    case NK_CLOCK: return "clock";
    case NK_INT: return "int";
    case NK_DOUBLE: return "double";
    case NK_BOOL: return "bool";
    case NK_SCALAR: return "scalar";
    case NK_LOCATION: return "location";
    case NK_CHANNEL: return "channel";
    case NK_COST: return "cost";
    case NK_INVARIANT: return "invariant";
    case NK_GUARD: return "guard";
    case NK_DIFF: return "diff";
    case NK_CONSTRAINT: return "constraint";
    case NK_FORMULA: return "formula";
    case NK_BRANCHPOINT: return "branchpoint";
    case NK_TIGRAPH: return "TIgraph";
    case NK_INSTANCE_LINE: return "instance line";
    case NK_MESSAGE: return "message";
    case NK_CONDITION: return "condition";
    case NK_UPDATE: return "update";
    case NK_RANGE: return "range";
    case NK_LABEL: return "label";
    case NK_RECORD: return "struct";
    case NK_REF: return "ref";
    case NK_URGENT: return "urgent";
    case NK_COMMITTED: return "committed";
    case NK_BROADCAST: return "broadcast";
    case NK_TYPEDEF: return "def";
    case NK_PROCESS: return "process";
    case NK_INSTANCE: return "instance";
    case NK_FUNCTION: return "function";
    case NK_LSC_INSTANCE: return "LSC instance";
    case NK_PROCESS_VARIABLE: return "PROCESSVAR";
    default: return nullptr;
    }
}

// Differs from typeKindName in the words for 116 ("chan") and 139 ("typedef"), and gives no word
// for fraction, array, location, branchpoint or the chart kinds 126..132.
const char* declKindName(nodekind_t k) {
    switch (k) {
    case NK_RATE: return "rate";
    case NK_CONSTANT: return "const";
    case NK_UNKNOWN: return "unknown";
    case NK_VOID: return "void";
    case NK_CLOCK: return "clock";
    case NK_INT: return "int";
    case NK_DOUBLE: return "double";
    case NK_BOOL: return "bool";
    case NK_SCALAR: return "scalar";
    case NK_CHANNEL: return "chan";
    case NK_COST: return "cost";
    case NK_INVARIANT: return "invariant";
    case NK_GUARD: return "guard";
    case NK_DIFF: return "diff";
    case NK_CONSTRAINT: return "constraint";
    case NK_FORMULA: return "formula";
    case NK_RECORD: return "struct";
    case NK_REF: return "ref";
    case NK_URGENT: return "urgent";
    case NK_COMMITTED: return "committed";
    case NK_BROADCAST: return "broadcast";
    case NK_TYPEDEF: return "typedef";
    case NK_PROCESS: return "process";
    case NK_INSTANCE: return "instance";
    case NK_FUNCTION: return "function";
    default: return nullptr;
    }
}

}  // namespace VESK
