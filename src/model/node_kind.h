// Node kinds shared by expression and type nodes of a parsed model.
//
// Every expression node and every type node carries one nodekind_t. The
// numbers are fixed (they are stored in nodes and compared against literals
// throughout the engine), so the enumerators below carry explicit values.
// A few numbers name both an expression and a type kind (94 constant / const
// prefix, 95 indexing / array type, 15 rate, 16 fraction); the kind of handle
// says which one is meant.
//
// Groups: 0..107 expression kinds, 108..145 type kinds (108 the null type),
// 146..154 MITL formula kinds, 155..160 dynamic kinds, 161..162 further
// dynamic-template kinds, 163..164 type kinds compared exactly.
#pragma once

#include <cstdint>

namespace VESK {

enum nodekind_t : int32_t {
    NK_ADD = 0,
    NK_SUBTRACT = 1,
    NK_MULTIPLY = 2,
    NK_DIVIDE = 3,
    NK_REMAINDER = 4,
    NK_BIT_AND = 5,
    NK_BIT_OR = 6,
    NK_BIT_XOR = 7,
    NK_SHIFT_LEFT = 8,
    NK_SHIFT_RIGHT = 9,
    NK_AND = 10,
    NK_OR = 11,
    NK_XOR = 12,
    NK_MINIMUM = 13,
    NK_MAXIMUM = 14,
    NK_RATE = 15,
    NK_FRACTION = 16,
    NK_LESS = 17,
    NK_LESS_EQUAL = 18,
    NK_EQUAL = 19,
    NK_NOT_EQUAL = 20,
    NK_GREATER_EQUAL = 21,
    NK_GREATER = 22,
    NK_SIMULATION_LE = 23,
    NK_SIMULATION_GE = 24,
    NK_REFINEMENT_LE = 25,
    NK_REFINEMENT_GE = 26,
    NK_COMPOSITION = 27,
    NK_CONJUNCTION = 28,
    NK_QUOTIENT = 29,
    NK_NOT = 30,
    NK_FORALL = 31,
    NK_EXISTS = 32,
    NK_SUM = 33,
    NK_COS = 34,
    NK_SIN = 35,
    NK_LOG = 36,
    NK_EXP = 37,
    NK_SQRT = 38,
    NK_RANDOM = 39,
    NK_FABS = 40,
    NK_LN = 41,
    NK_POW = 42,
    NK_CEIL = 43,
    NK_FLOOR = 44,
    NK_ASSIGN = 45,
    NK_ADD_ASSIGN = 46,
    NK_SUBTRACT_ASSIGN = 47,
    NK_DIVIDE_ASSIGN = 48,
    NK_REMAINDER_ASSIGN = 49,
    NK_MULTIPLY_ASSIGN = 50,
    NK_BIT_AND_ASSIGN = 51,
    NK_BIT_OR_ASSIGN = 52,
    NK_BIT_XOR_ASSIGN = 53,
    NK_SHIFT_LEFT_ASSIGN = 54,
    NK_SHIFT_RIGHT_ASSIGN = 55,
    NK_EXISTS_EVENTUALLY = 56,
    NK_EXISTS_GLOBALLY = 57,
    NK_ALL_EVENTUALLY = 58,
    NK_ALL_GLOBALLY = 59,
    NK_LEADS_TO = 60,
    NK_ALL_UNTIL = 61,
    NK_ALL_WEAK_UNTIL = 62,
    NK_ALL_GLOBALLY_STAR = 63,
    NK_EXISTS_EVENTUALLY_STAR = 64,
    NK_ALL_GLOBALLY_AND_EVENTUALLY = 65,
    NK_UNNAMED_66 = 66,
    NK_PROB_BOX_TEST = 67,
    NK_PROB_DIAMOND_TEST = 68,
    NK_PROB_BOX_ESTIMATE = 69,
    NK_PROB_DIAMOND_ESTIMATE = 70,
    NK_PROB_COMPARE = 71,
    NK_EXPECTATION = 72,
    NK_SIMULATE = 73,
    NK_SIMULATE_FILTERED = 74,
    NK_BOX = 75,
    NK_DIAMOND = 76,
    NK_CONTROL = 77,
    NK_CONTROL_BRACED = 78,
    NK_CONTROL_REACH = 79,
    NK_CONTROL_TIME_TWO = 80,
    NK_CONTROL_TIME_ONE = 81,
    NK_CONTROL_TIME = 82,
    NK_CONTROL_BOUNDED = 83,
    NK_CONSISTENCY = 84,
    NK_RESTRICTION = 85,
    NK_IMPLEMENTATION = 86,
    NK_SPECIFICATION = 87,
    NK_STRUCT_COMPOSITION = 88,
    NK_SUPREMUM = 89,
    NK_INFIMUM = 90,
    NK_SCENARIO = 91,
    NK_LMIN_LMAX = 92,
    NK_IDENTIFIER = 93,
    NK_CONSTANT = 94,
    NK_ARRAY = 95,
    NK_POST_INCREMENT = 96,
    NK_PRE_INCREMENT = 97,
    NK_POST_DECREMENT = 98,
    NK_PRE_DECREMENT = 99,
    NK_NEGATE = 100,
    NK_LIST = 101,
    NK_MEMBER = 102,
    NK_INLINE_IF = 103,
    NK_COMMA = 104,
    NK_SYNC = 105,
    NK_DEADLOCK = 106,
    NK_CALL = 107,
    NK_UNKNOWN = 108,
    NK_VOID = 109,
    NK_CLOCK = 110,
    NK_INT = 111,
    NK_DOUBLE = 112,
    NK_BOOL = 113,
    NK_SCALAR = 114,
    NK_LOCATION = 115,
    NK_CHANNEL = 116,
    NK_COST = 117,
    NK_INVARIANT = 118,
    NK_UNNAMED_119 = 119,
    NK_GUARD = 120,
    NK_DIFF = 121,
    NK_CONSTRAINT = 122,
    NK_FORMULA = 123,
    NK_BRANCHPOINT = 124,
    NK_UNNAMED_125 = 125,
    NK_TIGRAPH = 126,
    NK_INSTANCE_LINE = 127,
    NK_MESSAGE = 128,
    NK_CONDITION = 129,
    NK_UPDATE = 130,
    NK_RANGE = 131,
    NK_LABEL = 132,
    NK_RECORD = 133,
    NK_REF = 134,
    NK_URGENT = 135,
    NK_COMMITTED = 136,
    NK_BROADCAST = 137,
    NK_HYBRID = 138,
    NK_TYPEDEF = 139,
    NK_PROCESS = 140,
    NK_PROCESS_SET = 141,
    NK_INSTANCE = 142,
    NK_META = 143,
    NK_FUNCTION = 144,
    NK_LSC_INSTANCE = 145,
    NK_MITL_PROPERTY = 146,
    NK_MITL_RELEASE = 147,
    NK_MITL_UNTIL = 148,
    NK_MITL_AND = 149,
    NK_MITL_OR = 150,
    NK_MITL_NEXT = 151,
    NK_MITL_ATOM = 152,
    NK_MITL_DYNAMIC_EXISTS = 153,
    NK_MITL_DYNAMIC_FORALL = 154,
    NK_SPAWN = 155,
    NK_EXIT = 156,
    NK_NUMOF = 157,
    NK_DYNAMIC_FORALL = 158,
    NK_DYNAMIC_EXISTS = 159,
    NK_DYNAMIC_SUM = 160,
    NK_FOREACH = 161,
    NK_PROCESS_MEMBER = 162,
    NK_PROCESS_VARIABLE = 163,
    NK_UNNAMED_164 = 164,
};

// Number of the last kind; every valid kind lies in [0, NK_LAST_KIND].
constexpr int32_t NK_LAST_KIND = NK_UNNAMED_164;

// Whether the operand count of the kind is stored in a node's value field
// (27, 28, 73, 74, 88, 101, 107, 155).
bool hasCountedOperands(nodekind_t kind);

// Fixed operand count of a kind; for the counted kinds this is 0 and the
// count lives in the node (see expression_t::getSize).
uint32_t operandCount(nodekind_t kind);

// Whether the kind has a printing precedence.
bool hasPriority(nodekind_t kind);

// Printing precedence of a kind (higher binds tighter, -1 weakest).
// Throws std::runtime_error("Strange expression") for kinds without one.
int32_t priorityOf(nodekind_t kind);

// Prefix layer test for type kinds, by exclusion: every kind except 15, 16,
// 95, 108..124, 126..134, 139..142, 144 and 145.
bool isPrefixKind(nodekind_t kind);

// The nine MITL formula kinds 146..154.
bool isMITLNodeKind(nodekind_t kind);

// The dynamic kinds 155..160 (spawn, exit, numof and the dynamic quantifiers).
bool isDynamicNodeKind(nodekind_t kind);

// Word printed for a type kind in a type text ("channel", "def", ...), or
// nullptr when the kind has none (printed as "type(N)").
const char* typeKindName(nodekind_t kind);
// Word printed for a type kind in a declaration text ("chan", "typedef", ...),
// or nullptr when the kind has none (printed as "type(N)").
const char* declKindName(nodekind_t kind);

}  // namespace VESK
