// Language variants and document parts of the model reader.
//
// A syntax mask is a bit set: 0x1 old model syntax, 0x2 new model syntax,
// 0x4 query syntax, 0x8 set in both model syntaxes, 0x10 a word the scanner
// never reserves, 0x20 carried by one query keyword only. The parse drivers
// use exactly three masks: 10 (new model text), 9 (old model text) and
// 4 (queries). A document part names the kind of text fragment handed to the
// grammar; it selects the grammar's start token.
#pragma once

namespace VESK {

enum SyntaxMask : int {
    SYNTAX_OLD_BIT = 0x1,
    SYNTAX_NEW_BIT = 0x2,
    SYNTAX_PROPERTY_BIT = 0x4,
    SYNTAX_MODEL_BIT = 0x8,
    SYNTAX_NEVER_RESERVED_BIT = 0x10,
    SYNTAX_PMAX_BIT = 0x20,

    SYNTAX_NEW = SYNTAX_NEW_BIT | SYNTAX_MODEL_BIT,  // 10
    SYNTAX_OLD = SYNTAX_OLD_BIT | SYNTAX_MODEL_BIT,  // 9
    SYNTAX_PROPERTY = SYNTAX_PROPERTY_BIT,           // 4
};

enum DocumentPart : int {
    PART_MODEL = 0,
    PART_DECLARATIONS = 1,
    PART_LOCAL_DECLARATIONS = 2,
    PART_INSTANTIATION = 3,
    PART_SYSTEM = 4,
    PART_PARAMETERS = 5,
    PART_INVARIANT = 6,
    PART_EXPONENTIAL_RATE = 7,
    PART_SELECT = 8,
    PART_GUARD = 9,
    PART_SYNC = 10,
    PART_ASSIGNMENT = 11,
    PART_EXPRESSION = 12,
    PART_EXPRESSION_LIST = 13,
    PART_PROPERTY = 14,
    PART_PROCESS = 15,
    PART_PROBABILITY = 16,
    PART_INSTANCE_LINE = 17,
    PART_MESSAGE = 18,
    PART_UPDATE = 19,
    PART_CONDITION = 20,
};

}  // namespace VESK
