/* Grammar of the modelling and query languages.
 *
 * One LALR(1) parser serves every kind of text: a start token injected by the
 * scanner ahead of the text (chosen from the document part and the syntax)
 * selects the sub-grammar. The parser has no tree of its own: each action
 * marks a source range on the current builder and calls one builder
 * operation; the builder assembles the model on its own stacks.
 *
 * Values: a token or production value is an int (prefix bits, node kinds,
 * counts, flags), a double (floating literals) or a name text pointing into
 * the parse's text arena. Ranges are pairs of global character positions.
 * The three parser stacks hold 200 entries; filling the state stack reports
 * "$memory_exhausted". The terminals are declared in one list whose order is
 * the order of the expected tokens in syntax error messages.
 */

%require "3.8"
%define api.prefix {vesk_}
%define parse.error verbose
%define api.location.type {VESK::SourceRange}
%define api.header.include {"reader/grammar.hpp"}
%locations

%code requires {
#include <cstdint>
namespace VESK {
struct SourceRange {
    int32_t start;
    int32_t end;
};
}  // namespace VESK

#define YYLLOC_DEFAULT(Current, Rhs, N)                          \
    do {                                                         \
        if (N) {                                                 \
            (Current).start = YYRHSLOC(Rhs, 1).start;            \
            (Current).end = YYRHSLOC(Rhs, N).end;                \
        } else {                                                 \
            (Current).start = (Current).end = YYRHSLOC(Rhs, 0).end; \
        }                                                        \
    } while (0)
}

%code provides {
int vesk_parse();
int vesk_lex();
namespace VESK {
// Sets the scanner's pending start token for (part, newSyntax); a part
// outside 0..20 sets none.
void selectStartToken(int part, bool newSyntax);
// The message key of one of the parser's English messages, or the message.
const char* translateParserMessage(const char* message);
}  // namespace VESK
}

%code {
#include "reader/grammar_actions.h"

#define YYMAXDEPTH 200
#define YYINITDEPTH 200
#define YY_(Msgid) ::VESK::translateParserMessage(Msgid)

// Reports a syntax error or a full stack. An exception of the builder is kept
// for the driver; the next action then abandons the parse.
static void vesk_error(const char* message)
{
    try {
        ::VESK::reportScanError(message);
    } catch (...) {
        ::VESK::parseContext().pendingException = std::current_exception();
    }
}
}

%union {
    int32_t number;
    double floating;
    const char* text;
}

/* Every terminal, in message order. */
%token YYEOF 0 "$end"
/* YYUNDEF is renamed "$undefined" when the parser is generated. */
%token T_ASSIGNMENT T_ASSPLUS T_ASSMINUS T_ASSMULT T_ASSDIV T_ASSMOD T_ASSOR T_ASSAND
%token T_ASSXOR T_ASSLSHIFT T_ASSRSHIFT T_EXCLAM T_INCREMENT T_DECREMENT T_PLUS T_MINUS
%token T_MULT T_DIV T_MOD T_OR T_XOR T_LSHIFT T_RSHIFT T_BOOL_AND T_BOOL_OR T_KW_AND
%token T_KW_OR T_KW_XOR T_KW_IMPLY T_KW_NOT T_SUP T_INF T_COS T_SIN T_EXP T_LOG T_SQRT
%token T_RANDOM T_LN T_FABS T_POW T_CEIL T_FLOOR T_FORALL T_EXISTS T_FOREACH T_SUM
%token T_LT T_LEQ T_EQ T_NEQ T_GEQ T_GT T_FOR T_WHILE T_DO T_BREAK T_CONTINUE T_SWITCH
%token T_IF T_ELSE T_CASE T_DEFAULT T_RETURN T_ASSERT T_PRIORITY T_TYPEDEF T_STRUCT
%token T_CONST T_OLDCONST T_URGENT T_BROADCAST T_TRUE T_FALSE T_META T_SYSTEM T_PROCESS
%token T_STATE T_BRANCH T_COMMIT T_INIT T_TRANS T_SELECT T_GUARD T_SYNC T_ASSIGN T_BEFORE
%token T_AFTER T_PROGRESS T_ARROW T_UNCONTROL_ARROW T_IO T_DEADLOCK T_EF T_EG T_AF T_AG
%token T_LEADSTO T_RESULTSET T_EF_PLUS T_AG_PLUS T_EF_MULT T_AG_MULT T_SCENARIO T_CONTROL
%token T_CONTROL_T T_SIMULATION T_SIMULATE T_CONSISTENCY T_SPECIFICATION T_IMPLEMENTATION
%token T_REFINEMENT T_GANTT T_PMAX T_PROBA T_DIAMOND T_BOX T_HASH T_ERROR
%token <text> T_ID T_TYPENAME
%token <number> T_NAT
%token <floating> T_FLOATING
%token T_POS_NEG_MAX T_BOOL T_INT T_CHAN T_CLOCK T_VOID T_SCALAR T_DOUBLE
%token T_NEW T_NEW_DECLARATION T_NEW_LOCAL_DECL T_NEW_INST T_NEW_SYSTEM T_NEW_PARAMETERS
%token T_NEW_INVARIANT T_NEW_GUARD T_NEW_SYNC T_NEW_ASSIGN T_NEW_SELECT T_EXPONENTIALRATE
%token T_OLD T_OLD_DECLARATION T_OLD_LOCAL_DECL T_OLD_INST T_OLD_PARAMETERS T_OLD_INVARIANT
%token T_OLD_GUARD T_OLD_ASSIGN T_PROPERTY T_EXPRESSION T_EXPRESSION_LIST T_XTA_PROCESS
%token T_PROBABILITY T_INSTANCELINE T_MESSAGE T_UPDATE T_CONDITION T_MITL_AND T_MITL_OR
%token T_MITL_NEXT T_DYNAMIC T_HYBRID T_SPAWN T_EXIT T_NUMOF
%token 'A' 'M' 'U' 'W' 'R' '?' ':' '&' T_MIN T_MAX UOPERATOR '(' ')' '[' ']' '.' '\''
%token ';' ',' '{' '}' 'E' '\n' '\\'

/* Precedence, loosest first. */
%precedence T_FORALL T_EXISTS T_SUM
%right T_ASSIGNMENT T_ASSPLUS T_ASSMINUS T_ASSMULT T_ASSDIV T_ASSMOD T_ASSOR T_ASSAND T_ASSXOR T_ASSLSHIFT T_ASSRSHIFT '?' ':'
%left T_BOOL_OR T_KW_OR T_KW_IMPLY T_KW_XOR
%left T_BOOL_AND T_KW_AND
%left T_OR
%left T_XOR
%left '&'
%left T_EQ T_NEQ
%left T_LT T_LEQ T_GT T_GEQ
%left T_MIN T_MAX
%left T_LSHIFT T_RSHIFT
%left T_PLUS T_MINUS
%left T_MULT T_DIV T_MOD
%right UOPERATOR T_INCREMENT T_DECREMENT
%left '(' ')' '[' '.' '\''
/* An else binds to the nearest open if. */
%precedence T_IF
%precedence T_ELSE

%type <text> Id NonTypeId
%type <number> VarInit FieldInitList FieldDeclList FieldDeclIdList TypePrefix ParameterList
%type <number> AssignOp UnaryOp BuiltinFunction1 BuiltinFunction2 ArgList
%type <number> OptionalInstanceParameterList SyncExprList
%type <number> NonEmptyExpressionList BoundType PathType CmpGLE

%start ORVELT

/* At the start of a query, 'A' '[' and 'E' '[' open the until and the
 * expectation forms; an array named A or E that starts a leads-to query must
 * be put in parentheses. These are the grammar's only two conflicts, both
 * resolved by shifting the '['. */
%expect 2

%%

ORVELT:
      T_NEW XTA { CALL(@2, @2, documentComplete()); }
    | T_NEW_DECLARATION Declarations
    | T_NEW_LOCAL_DECL ProcLocalDeclList
    | T_NEW_INST Declarations
    | T_NEW_SYSTEM XTA
    | T_NEW_PARAMETERS ParameterList
    | T_NEW_INVARIANT WholeExpression
    | T_EXPONENTIALRATE ExpRate
    | T_NEW_SELECT SelectList
    | T_NEW_GUARD WholeExpression { CALL(@2, @2, procGuard()); }
    | T_NEW_SYNC SyncExpr
    | T_NEW_ASSIGN WholeExprList { CALL(@2, @2, procUpdate()); }
    | T_OLD_ASSIGN WholeExprList { CALL(@2, @2, procUpdate()); }
    | T_EXPRESSION WholeExpression
    | T_EXPRESSION_LIST WholeExprList
    | T_PROPERTY PropertyList
    | T_XTA_PROCESS ProcDecl
    | T_PROBABILITY WholeExpression { CALL(@2, @2, procProb()); }
    | T_UPDATE WholeExprList { CALL(@2, @2, procLscUpdate()); }
    | T_CONDITION WholeExpression { CALL(@2, @2, procCondition()); }
    | T_INSTANCELINE InstanceLineExpression
    | T_MESSAGE MessExpr
    | T_OLD OldXTA { CALL(@2, @2, documentComplete()); }
    | T_OLD_DECLARATION OldDeclaration
    | T_OLD_LOCAL_DECL OldVarDeclList
    | T_OLD_INST Instantiations
    | T_OLD_PARAMETERS OldProcParamList
    | T_OLD_INVARIANT OldInvariant
    | T_OLD_GUARD OldGuardList { CALL(@2, @2, procGuard()); }
    ;

/* An expression fragment ends with its expression. The error alternatives
 * keep the state after a complete expression free of a default reduction, so
 * that a token that cannot follow is reported right there, as the one
 * unexpected token, before the fragment's callback runs. They recover
 * nothing: nothing in a fragment takes up an error at this level, so when
 * recovery reaches one of them the parse ends at once (result 1), before
 * the rest of the fragment is scanned and its lexical errors reported. */
WholeExpression:
      Expression
    | Expression error { YYABORT; }
    ;

WholeExprList:
      Expression
    | Expression error { YYABORT; }
    | ExprList ',' Expression { CALL(@1, @3, exprComma()); }
    | ExprList ',' Expression error { YYABORT; }
    ;

/* ---- The model: declarations, instantiations and the system section ---- */

XTA:
      Declarations System
    ;

Declarations:
      %empty
    | Declarations FunctionDecl
    | Declarations VariableDecl
    | Declarations TypeDecl
    | Declarations ProcDecl
    | Declarations BeforeUpdateDecl
    | Declarations AfterUpdateDecl
    | Declarations Instantiation
    | Declarations PriorityDecl
    | Declarations DynamicDeclaration
    | error ';'
    ;

Instantiations:
      %empty
    | Instantiations Instantiation
    | error ';'
    ;

/* The instance's own parameters are declared first; the arguments are read
 * in the scope that holds them. */
Instantiation:
      NonTypeId OptionalInstanceParameterList T_ASSIGNMENT NonTypeId '('
        { CALL(@1, @5, instantiationBegin($1, uint32_t($2), $4)); }
      ArgList ')' ';'
        { CALL(@1, @9, instantiationEnd($1, uint32_t($2), $4, uint32_t($7))); }
    ;

OptionalInstanceParameterList:
      %empty { $$ = 0; }
    | '(' ')' { $$ = 0; }
    | '(' ParameterList ')' { $$ = $2; }
    ;

System:
      SysDecl IODecl Progress GanttDecl
    ;

SysDecl:
      T_SYSTEM ProcessList ';'
    | T_SYSTEM error ';'
    ;

/* Every name after the k-th '<' gets priority level k. */
ProcessList:
      NonTypeId { CALL(@1, @1, process($1)); }
    | ProcessList ',' NonTypeId { CALL(@3, @3, process($3)); }
    | ProcessList ProcLessThan NonTypeId { CALL(@3, @3, process($3)); }
    ;

ProcLessThan:
      T_LT { CALL(@1, @1, incProcPriority()); }
    ;

IODecl:
      %empty
    | IODecl T_IO NonTypeId OptionalInstanceParameterList '{' SyncExprList '}'
        { CALL(@2, @7, declIO($3, uint32_t($4), uint32_t($6))); }
    ;

SyncExprList:
      IOSyncExpr { $$ = 1; }
    | SyncExprList ',' IOSyncExpr { $$ = $1 + 1; }
    ;

IOSyncExpr:
      ChanExpression { CALL(@1, @1, exprSync(2)); }
    | ChanExpression T_EXCLAM { CALL(@1, @2, exprSync(1)); }
    | ChanExpression error T_EXCLAM { CALL(@1, @3, exprSync(1)); }
    | ChanExpression '?' { CALL(@1, @2, exprSync(0)); }
    | ChanExpression error '?' { CALL(@1, @3, exprSync(0)); }
    ;

Progress:
      %empty
    | T_PROGRESS '{' ProgressMeasureList '}'
    ;

/* With a guard, the guard is read first and the measure second. */
ProgressMeasureList:
      %empty
    | ProgressMeasureList Expression ':' Expression ';' { CALL(@2, @4, declProgress(true)); }
    | ProgressMeasureList Expression ';' { CALL(@2, @2, declProgress(false)); }
    ;

GanttDecl:
      %empty
    | T_GANTT '{' GanttDef '}'
    ;

/* The chart opens its scope before its parameters are declared. */
GanttDef:
      %empty
    | GanttDef NonTypeId { CALL(@2, @2, ganttDeclStart($2)); } GanttArgs ':' GanttExprList ';'
        { CALL(@2, @7, ganttDeclEnd()); }
    ;

GanttArgs:
      %empty
    | '(' GanttDeclSelect ')'
    ;

GanttDeclSelect:
      Id ':' Type { CALL(@1, @3, ganttDeclSelect($1)); }
    | GanttDeclSelect ',' Id ':' Type { CALL(@3, @5, ganttDeclSelect($3)); }
    ;

GanttExprList:
      GanttExpr
    | GanttExprList ',' GanttExpr
    ;

GanttExpr:
      Expression T_ARROW Expression
        {
            CALL(@1, @3, ganttStart());
            CALL(@1, @3, ganttEntryEnd());
        }
    | T_FOR { CALL(@1, @1, ganttStart()); } '(' GanttEntrySelect ')' Expression T_ARROW Expression
        { CALL(@1, @8, ganttEntryEnd()); }
    ;

GanttEntrySelect:
      Id ':' Type { CALL(@1, @3, ganttEntrySelect($1)); }
    | GanttEntrySelect ',' Id ':' Type { CALL(@3, @5, ganttEntrySelect($3)); }
    ;

PriorityDecl:
      T_CHAN T_PRIORITY ChannelList ';'
    | T_CHAN T_PRIORITY error ';'
    ;

ChannelList:
      ChanElement { CALL(@1, @1, beginChanPriority()); }
    | ChannelList ',' ChanElement { CALL(@1, @3, addChanPriority(',')); }
    | ChannelList T_LT ChanElement { CALL(@1, @3, addChanPriority('<')); }
    ;

ChanElement:
      ChanExpression
    | T_DEFAULT { CALL(@1, @1, defaultChanPriority()); }
    ;

ChanExpression:
      NonTypeId { CALL(@1, @1, exprId($1)); }
    | ChanExpression '[' Expression ']' { CALL(@1, @4, exprArray()); }
    ;

/* The parameters are declared before the template; no scope is opened. */
DynamicDeclaration:
      T_DYNAMIC NonTypeId OptionalParameterList { CALL(@1, @3, declDynamicTemplate($2)); } ';'
    ;

BeforeUpdateDecl:
      T_BEFORE '{' ExprList '}' { CALL(@3, @3, beforeUpdate()); }
    ;

AfterUpdateDecl:
      T_AFTER '{' ExprList '}' { CALL(@3, @3, afterUpdate()); }
    ;

/* ---- Templates, locations, transitions and labels ---- */

/* The parameters are declared before procBegin, which finds them in the
 * builder's parameter frame. */
ProcDecl:
      T_PROCESS Id OptionalParameterList '{'
        { CALL(@1, @4, procBegin($2, true, std::string(), std::string())); }
      ProcBody '}' { CALL(@6, @7, procEnd()); }
    ;

ProcBody:
      ProcLocalDeclList States LocFlags Init Transitions
    | ProcLocalDeclList States Branches LocFlags Init Transitions
    | %empty
    ;

ProcLocalDeclList:
      %empty
    | ProcLocalDeclList FunctionDecl
    | ProcLocalDeclList VariableDecl
    | ProcLocalDeclList TypeDecl
    ;

States:
      T_STATE StateDeclList ';'
    | error ';'
    ;

StateDeclList:
      StateDecl
    | StateDeclList ',' StateDecl
    ;

StateDecl:
      NonTypeId { CALL(@1, @1, procState($1, false, false)); }
    | NonTypeId '{' Expression '}' { CALL(@1, @4, procState($1, true, false)); }
    | NonTypeId '[' ExpRate ']' { CALL(@1, @4, procState($1, false, true)); }
    | NonTypeId '{' error '}' { CALL(@1, @4, procState($1, false, false)); }
    ;

ExpRate:
      Expression
    | Expression ':' Expression { CALL(@1, @3, exprBinary(VESK::NK_FRACTION)); }
    ;

Branches:
      T_BRANCH BranchDeclList ';'
    ;

BranchDeclList:
      BranchDecl
    | BranchDeclList ',' BranchDecl
    ;

BranchDecl:
      NonTypeId { CALL(@1, @1, procBranchpoint($1)); }
    ;

LocFlags:
      %empty
    | LocFlags Commit
    | LocFlags Urgent
    ;

Commit:
      T_COMMIT CStateList ';'
    | T_COMMIT error ';'
    ;

Urgent:
      T_URGENT UStateList ';'
    | T_URGENT error ';'
    ;

CStateList:
      NonTypeId { CALL(@1, @1, procStateCommit($1)); }
    | CStateList ',' NonTypeId { CALL(@1, @3, procStateCommit($3)); }
    ;

UStateList:
      NonTypeId { CALL(@1, @1, procStateUrgent($1)); }
    | UStateList ',' NonTypeId { CALL(@1, @3, procStateUrgent($3)); }
    ;

Init:
      T_INIT NonTypeId ';' { CALL(@1, @3, procStateInit($2)); }
    | error ';'
    ;

Transitions:
      %empty
    | T_TRANS TransitionList ';'
    | T_TRANS error ';'
    ;

TransitionList:
      Transition
    | TransitionList ',' TransitionOpt
    ;

/* The edge is begun at its opening brace or bracket, so that its select
 * symbols and labels live in the edge's own scope. Only a transition with a
 * body sets the source that a following shorthand continues from. */
Transition:
      NonTypeId T_ARROW NonTypeId '{'
        { CALL(@1, @3, procEdgeBegin($1, $3, true, "")); }
      Select Guard Sync Assign '}'
        {
            LAST_SOURCE = $1;
            CALL(@1, @10, procEdgeEnd($1, $3));
        }
    | NonTypeId T_UNCONTROL_ARROW NonTypeId '{'
        { CALL(@1, @3, procEdgeBegin($1, $3, false, "")); }
      Select Guard Sync Assign '}'
        {
            LAST_SOURCE = $1;
            CALL(@1, @10, procEdgeEnd($1, $3));
        }
    | NonTypeId T_ARROW NonTypeId
        { CALL(@1, @3, procEdgeBegin($1, $3, true, "")); }
      '[' Expression ']'
        {
            CALL(@2, @2, procProb());
            CALL(@1, @7, procEdgeEnd($1, $3));
        }
    ;

TransitionOpt:
      T_ARROW NonTypeId '{'
        { CALL(@1, @2, procEdgeBegin(LAST_SOURCE.c_str(), $2, true, "")); }
      Select Guard Sync Assign '}'
        { CALL(@1, @9, procEdgeEnd(LAST_SOURCE.c_str(), $2)); }
    | T_UNCONTROL_ARROW NonTypeId '{'
        { CALL(@1, @2, procEdgeBegin(LAST_SOURCE.c_str(), $2, false, "")); }
      Select Guard Sync Assign '}'
        { CALL(@1, @9, procEdgeEnd(LAST_SOURCE.c_str(), $2)); }
    | Transition
    ;

Select:
      %empty
    | T_SELECT SelectList ';'
    ;

SelectList:
      Id ':' Type { CALL(@1, @3, procSelect($1)); }
    | SelectList ',' Id ':' Type { CALL(@3, @5, procSelect($3)); }
    ;

Guard:
      %empty
    | T_GUARD Expression ';' { CALL(@2, @2, procGuard()); }
    | T_GUARD Expression error ';' { CALL(@2, @3, procGuard()); }
    | T_GUARD error ';'
    ;

Sync:
      %empty
    | T_SYNC SyncExpr ';'
    | T_SYNC error ';'
    ;

SyncExpr:
      Expression { CALL(@1, @1, procSync(2)); }
    | Expression T_EXCLAM { CALL(@1, @2, procSync(1)); }
    | Expression error T_EXCLAM { CALL(@1, @3, procSync(1)); }
    | Expression '?' { CALL(@1, @2, procSync(0)); }
    | Expression error '?' { CALL(@1, @3, procSync(0)); }
    ;

Assign:
      %empty
    | T_ASSIGN ExprList ';' { CALL(@2, @2, procUpdate()); }
    | T_ASSIGN error ';'
    ;

/* ---- Live sequence chart fragments ---- */

/* A name with arguments is read in the scope that instanceNameBegin opens. */
InstanceLineExpression:
      NonTypeId { CALL(@1, @1, instanceName($1, false)); }
    | NonTypeId '(' { CALL(@1, @1, instanceNameBegin($1)); } ArgList ')'
        { CALL(@1, @5, instancNameEnd($1, uint32_t($4))); }
    ;

/* A message label followed by garbage is still delivered. */
MessExpr:
      Expression { CALL(@1, @1, procMessage(0)); }
    | Expression error { CALL(@1, @1, procMessage(0)); }
    ;

/* ---- The old syntax ---- */

OldXTA:
      OldDeclaration Instantiations System
    ;

OldDeclaration:
      %empty
    | OldDeclaration OldVarDecl
    | OldDeclaration OldProcDecl
    ;

/* Old constants are integers written "const name value", the value directly
 * after the name (and its array dimensions). */
OldVarDecl:
      VariableDecl
    | T_OLDCONST { CALL(@1, @1, typeInt(1)); } OldConstDeclIdList ';'
        { CALL(@1, @3, typePop()); }
    | T_OLDCONST error ';'
    ;

OldConstDeclIdList:
      OldConstDeclId
    | OldConstDeclIdList ',' OldConstDeclId
    ;

OldConstDeclId:
      NonTypeId { CALL(@1, @1, typeDuplicate()); } ArrayDecl Initializer
        { CALL(@1, @4, declVar($1, true)); }
    ;

/* A header with an error still opens the template; without a usable name it
 * is called "_". procEnd covers the body from the end of the '{'. */
OldProcDecl:
      T_PROCESS Id OldProcParams '{'
        { CALL(@1, @4, procBegin($2, true, std::string(), std::string())); }
      OldProcBody '}' { CALL(@5, @6, procEnd()); }
    | T_PROCESS Id OldProcParams error '{'
        { CALL(@1, @5, procBegin($2, true, std::string(), std::string())); }
      OldProcBody '}' { CALL(@6, @7, procEnd()); }
    | T_PROCESS Id error '{'
        { CALL(@1, @4, procBegin($2, true, std::string(), std::string())); }
      OldProcBody '}' { CALL(@5, @6, procEnd()); }
    | T_PROCESS error '{'
        { CALL(@1, @3, procBegin("_", true, std::string(), std::string())); }
      OldProcBody '}' { CALL(@4, @5, procEnd()); }
    | T_PROCESS Id '{'
        { CALL(@1, @3, procBegin($2, true, std::string(), std::string())); }
      OldProcBody '}' { CALL(@4, @5, procEnd()); }
    ;

OldProcParams:
      '(' ')'
    | '(' OldProcParamList ')'
    | '(' error ')'
    ;

/* Groups separated by ';'. A group of reference parameters pushes its type
 * once and pops it at its end; every constant parameter gets a fresh const
 * int type of its own. */
OldProcParamList:
      OldProcParam { CALL(@1, @1, typePop()); }
    | OldProcConstParam
    | OldProcParamList ';' OldProcParam { CALL(@1, @3, typePop()); }
    | OldProcParamList ';' OldProcConstParam
    ;

OldProcParam:
      Type { CALL(@1, @1, typeDuplicate()); } NonTypeId ArrayDecl
        { CALL(@1, @4, declParameter($3, true)); }
    | OldProcParam { CALL(@1, @1, typeDuplicate()); } ',' NonTypeId ArrayDecl
        { CALL(@1, @5, declParameter($4, true)); }
    ;

OldProcConstParam:
      T_OLDCONST { CALL(@1, @1, typeInt(1)); } NonTypeId ArrayDecl
        { CALL(@3, @4, declParameter($3, false)); }
    | OldProcConstParam ',' { CALL(@1, @1, typeInt(1)); } NonTypeId ArrayDecl
        { CALL(@4, @5, declParameter($4, false)); }
    ;

OldProcBody:
      OldVarDeclList OldStates LocFlags Init OldTransitions
    ;

OldVarDeclList:
      %empty
    | OldVarDeclList OldVarDecl
    ;

OldStates:
      T_STATE OldStateDeclList ';'
    | error ';'
    ;

OldStateDeclList:
      OldStateDecl
    | OldStateDeclList ',' OldStateDecl
    ;

OldStateDecl:
      NonTypeId { CALL(@1, @1, procState($1, false, false)); }
    | NonTypeId '{' OldInvariant '}' { CALL(@1, @4, procState($1, true, false)); }
    ;

/* A conjunction written with commas; a bad conjunct before a comma is
 * dropped. */
OldInvariant:
      Expression
    | Expression error ','
    | OldInvariant ',' Expression { CALL(@1, @3, exprBinary(VESK::NK_AND)); }
    ;

OldTransitions:
      %empty
    | T_TRANS OldTransitionList ';'
    | T_TRANS error ';'
    ;

OldTransitionList:
      OldTransition
    | OldTransitionList ',' OldTransitionOpt
    ;

OldTransition:
      NonTypeId T_ARROW NonTypeId '{'
        { CALL(@1, @3, procEdgeBegin($1, $3, true, "")); }
      OldGuard Sync Assign '}'
        {
            LAST_SOURCE = $1;
            CALL(@1, @8, procEdgeEnd($1, $3));
        }
    ;

OldTransitionOpt:
      T_ARROW NonTypeId '{'
        { CALL(@1, @2, procEdgeBegin(LAST_SOURCE.c_str(), $2, true, "")); }
      OldGuard Sync Assign '}'
        { CALL(@1, @7, procEdgeEnd(LAST_SOURCE.c_str(), $2)); }
    | OldTransition
    ;

OldGuard:
      %empty
    | T_GUARD OldGuardList ';' { CALL(@2, @2, procGuard()); }
    | T_GUARD OldGuardList error ';' { CALL(@2, @3, procGuard()); }
    ;

OldGuardList:
      Expression
    | OldGuardList ',' Expression { CALL(@1, @3, exprBinary(VESK::NK_AND)); }
    ;

/* ---- Queries ---- */

/* Properties are separated by newline tokens; an empty line is an empty
 * property and calls nothing. */
PropertyList:
      PropertyList2 Property
    ;

PropertyList2:
      %empty
    | PropertyList2 Property '\n'
    ;

/* The error alternative only keeps the start of a query free of a default
 * reduction, so that a token that cannot start a query is reported there,
 * as the one unexpected token. A query recovers nothing at this level: when
 * recovery reaches the alternative, the parse ends at once (result 1),
 * before the rest of the text is scanned. */
Property:
      %empty
    | error { YYABORT; }
    | PropertyExpr
    | SupPrefix NonEmptyExpressionList
        {
            CALL(@1, @2, exprNary(VESK::NK_LIST, uint32_t($2)));
            CALL(@1, @2, exprBinary(VESK::NK_SUPREMUM));
            CALL(@1, @2, property());
        }
    | InfPrefix NonEmptyExpressionList
        {
            CALL(@1, @2, exprNary(VESK::NK_LIST, uint32_t($2)));
            CALL(@1, @2, exprBinary(VESK::NK_INFIMUM));
            CALL(@1, @2, property());
        }
    ;

/* A prefix leaves its condition on the stack: the written one or true. */
SupPrefix:
      T_SUP ':' { CALL(@1, @2, exprTrue()); }
    | T_SUP '{' Expression '}' ':'
    ;

InfPrefix:
      T_INF ':' { CALL(@1, @2, exprTrue()); }
    | T_INF '{' Expression '}' ':'
    ;

SubProperty:
      T_AF Expression { CALL(@1, @2, exprUnary(VESK::NK_ALL_EVENTUALLY)); }
    | T_AG '(' Expression BoolOrKWAnd T_AF Expression ')'
        {
            CALL(@5, @6, exprUnary(VESK::NK_ALL_EVENTUALLY));
            CALL(@3, @6, exprBinary(VESK::NK_AND));
            CALL(@1, @7, exprUnary(VESK::NK_ALL_GLOBALLY));
        }
    | T_AG Expression { CALL(@1, @2, exprUnary(VESK::NK_ALL_GLOBALLY)); }
    | T_EF Expression { CALL(@1, @2, exprUnary(VESK::NK_EXISTS_EVENTUALLY)); }
    | T_EG Expression { CALL(@1, @2, exprUnary(VESK::NK_EXISTS_GLOBALLY)); }
    | Expression T_LEADSTO Expression { CALL(@1, @3, exprBinary(VESK::NK_LEADS_TO)); }
    | 'A' '[' Expression 'U' Expression ']' { CALL(@1, @6, exprBinary(VESK::NK_ALL_UNTIL)); }
    | 'A' '[' Expression 'W' Expression ']' { CALL(@1, @6, exprBinary(VESK::NK_ALL_WEAK_UNTIL)); }
    ;

PropertyExpr:
      SubProperty { CALL(@1, @1, property()); }
    | T_AG_MULT Expression
        {
            CALL(@1, @2, exprUnary(VESK::NK_ALL_GLOBALLY_STAR));
            CALL(@1, @2, property());
        }
    | T_EF_MULT Expression
        {
            CALL(@1, @2, exprUnary(VESK::NK_EXISTS_EVENTUALLY_STAR));
            CALL(@1, @2, property());
        }
    | T_PMAX Expression
        {
            CALL(@1, @2, exprUnary(VESK::NK_UNNAMED_66));
            CALL(@1, @2, property());
        }
    | T_SCENARIO ':' NonTypeId
        {
            CALL(@1, @3, scenario($3));
            CALL(@1, @3, exprScenario($3));
            CALL(@1, @3, property());
        }
    | T_PROBA '[' BoundType ']' '(' PathType Expression ')' CmpGLE T_FLOATING
        {
            CALL(@1, @10, exprProbaQualitative($3, $6, $9, $10));
            CALL(@1, @10, property());
        }
    | T_PROBA '[' BoundType ']' '(' PathType Expression ')'
        {
            CALL(@1, @8, exprProbaQuantitative($3, $6, false));
            CALL(@1, @8, property());
        }
    | T_PROBA '[' BoundType ']' '(' Expression 'U' Expression ')'
        {
            CALL(@1, @9, exprProbaQuantitative($3, VESK::NK_DIAMOND, true));
            CALL(@1, @9, property());
        }
    | T_PROBA '[' BoundType ']' '(' PathType Expression ')'
      T_GEQ T_PROBA '[' BoundType ']' '(' PathType Expression ')'
        {
            CALL(@1, @17, exprProbaCompare($3, $6, $12, $15));
            CALL(@1, @17, property());
        }
    | T_SIMULATE T_NAT '[' BoundType ']' '{' NonEmptyExpressionList '}'
        {
            CALL(@1, @8, exprSimulate($2, $4, uint32_t($7), false, 0));
            CALL(@1, @8, property());
        }
    | T_SIMULATE T_NAT '[' BoundType ']' '{' NonEmptyExpressionList '}' ':' Expression
        {
            CALL(@1, @10, exprSimulate($2, $4, uint32_t($7), true, 0));
            CALL(@1, @10, property());
        }
    | T_SIMULATE T_NAT '[' BoundType ']' '{' NonEmptyExpressionList '}' ':' T_NAT ':' Expression
        {
            CALL(@1, @12, exprSimulate($2, $4, uint32_t($7), true, $10));
            CALL(@1, @12, property());
        }
    | 'E' '[' BoundType ';' Expression ']' '(' Id ':' Expression ')'
        {
            CALL(@1, @11, exprProbaExpected($3, $8));
            CALL(@1, @11, property());
        }
    | T_PROBA Expression
        {
            CALL(@1, @2, exprMitlProperty());
            CALL(@1, @2, property());
        }
    ;

/* The bound's expressions stay on the stack for the query that takes it. */
BoundType:
      T_LEQ Expression { $$ = 1; }
    | T_HASH T_LEQ Expression { $$ = 0; }
    | Expression T_LEQ Expression { $$ = 2; }
    ;

PathType:
      T_BOX { $$ = VESK::NK_BOX; }
    | T_DIAMOND { $$ = VESK::NK_DIAMOND; }
    ;

CmpGLE:
      T_GEQ { $$ = VESK::NK_GREATER_EQUAL; }
    | T_LEQ { $$ = VESK::NK_LESS_EQUAL; }
    ;

BoolOrKWAnd:
      T_KW_AND
    | T_BOOL_AND
    ;

NonEmptyExpressionList:
      Expression { $$ = 1; }
    | NonEmptyExpressionList ',' Expression { $$ = $1 + 1; }
    ;

/* Formulas of metric interval temporal logic. */
MITLExpression:
      '(' Expression 'U' '[' T_NAT ',' T_NAT ']' Expression ')'
        { CALL(@1, @10, exprMitlUntil($5, $7)); }
    | '(' Expression 'R' '[' T_NAT ',' T_NAT ']' Expression ')'
        { CALL(@1, @10, exprMitlRelease($5, $7)); }
    | '(' T_MITL_NEXT Expression ')' { CALL(@1, @4, exprMitlNext()); }
    | '(' T_DIAMOND '[' T_NAT ',' T_NAT ']' Expression ')'
        { CALL(@1, @4, exprMitlEventually($4, $6)); }
    | '(' T_BOX '[' T_NAT ',' T_NAT ']' Expression ')'
        { CALL(@1, @4, exprMitlAlways($4, $6)); }
    ;

/* ---- Types and declarations ---- */

VariableDecl:
      Type DeclIdList ';' { CALL(@1, @3, typePop()); }
    ;

DeclIdList:
      DeclId
    | DeclIdList ',' DeclId
    ;

DeclId:
      Id { CALL(@1, @1, typeDuplicate()); } ArrayDecl VarInit
        { CALL(@1, @4, declVar($1, $4 != 0)); }
    ;

VarInit:
      %empty { $$ = 0; }
    | T_ASSIGNMENT Initializer { $$ = 1; }
    ;

Initializer:
      Expression
    | '{' FieldInitList '}' { CALL(@1, @3, declInitialieserList($2)); }
    ;

FieldInitList:
      FieldInit { $$ = 1; }
    | FieldInitList ',' FieldInit { $$ = $1 + 1; }
    ;

FieldInit:
      Id ':' Initializer { CALL(@1, @3, declFieldInit($1)); }
    | Initializer { CALL(@1, @1, declFieldInit("")); }
    ;

ArrayDecl:
      { ARRAY_DEPTH = 0; } ArrayDecl2
    ;

ArrayDecl2:
      %empty
    | '[' Expression ']' ArrayDecl2 { CALL(@1, @3, typeArrayOfSize(ARRAY_DEPTH)); }
    | '[' Type ']' { ARRAY_DEPTH += 1; } ArrayDecl2
        {
            const int depth = ARRAY_DEPTH;
            ARRAY_DEPTH = depth - 1;
            CALL(@1, @3, typeArrayOfType(depth));
        }
    | '[' error ']' ArrayDecl2
    ;

TypeDecl:
      T_TYPEDEF Type TypeIdList ';' { CALL(@1, @4, typePop()); }
    | T_TYPEDEF error ';'
    ;

TypeIdList:
      TypeId
    | TypeIdList ',' TypeId
    ;

TypeId:
      Id { CALL(@1, @1, typeDuplicate()); } ArrayDecl { CALL(@1, @3, declTypeDef($1)); }
    ;

Type:
      T_TYPENAME { CALL(@1, @1, typeName(0, $1)); }
    | TypePrefix T_TYPENAME { CALL(@1, @2, typeName($1, $2)); }
    | T_STRUCT '{' FieldDeclList '}' { CALL(@1, @4, typeStruct(0, $3)); }
    | TypePrefix T_STRUCT '{' FieldDeclList '}' { CALL(@1, @5, typeStruct($1, $4)); }
    | T_STRUCT '{' error '}' { CALL(@1, @4, typeStruct(0, 0)); }
    | TypePrefix T_STRUCT '{' error '}' { CALL(@1, @5, typeStruct(0, 0)); }
    | T_BOOL { CALL(@1, @1, typeBool(0)); }
    | TypePrefix T_BOOL { CALL(@1, @2, typeBool($1)); }
    | T_DOUBLE { CALL(@1, @1, typeDouble(0)); }
    | TypePrefix T_DOUBLE { CALL(@1, @2, typeDouble($1)); }
    | T_INT { CALL(@1, @1, typeInt(0)); }
    | TypePrefix T_INT { CALL(@1, @2, typeInt($1)); }
    | T_INT '[' Expression ',' Expression ']' { CALL(@1, @6, typeBoundedInt(0)); }
    | TypePrefix T_INT '[' Expression ',' Expression ']' { CALL(@1, @7, typeBoundedInt($1)); }
    | T_CHAN { CALL(@1, @1, typeChannel(0)); }
    | TypePrefix T_CHAN { CALL(@1, @2, typeChannel($1)); }
    | T_CLOCK { CALL(@1, @1, typeClock(0)); }
    | T_HYBRID T_CLOCK { CALL(@1, @1, typeClock(16)); }
    | T_VOID { CALL(@1, @1, typeVoid()); }
    | T_SCALAR '[' Expression ']' { CALL(@1, @4, typeScalar(0)); }
    | TypePrefix T_SCALAR '[' Expression ']' { CALL(@1, @5, typeScalar($1)); }
    ;

TypePrefix:
      T_URGENT { $$ = 2; }
    | T_BROADCAST { $$ = 4; }
    | T_URGENT T_BROADCAST { $$ = 6; }
    | T_CONST { $$ = 1; }
    | T_META { $$ = 8; }
    ;

FieldDeclList:
      FieldDecl { $$ = $<number>1; }
    | FieldDeclList FieldDecl { $$ = $1 + $<number>2; }
    ;

FieldDecl:
      Type FieldDeclIdList ';' { $<number>$ = $2; CALL(@1, @3, typePop()); }
    ;

FieldDeclIdList:
      FieldDeclId { $$ = 1; }
    | FieldDeclIdList ',' FieldDeclId { $$ = $1 + 1; }
    ;

FieldDeclId:
      Id { CALL(@1, @1, typeDuplicate()); } ArrayDecl { CALL(@1, @3, structField($1)); }
    ;

Id:
      NonTypeId
    | T_TYPENAME
    ;

NonTypeId:
      T_ID
    | 'A' { $$ = "A"; }
    | 'U' { $$ = "U"; }
    | 'W' { $$ = "W"; }
    | 'R' { $$ = "R"; }
    | 'E' { $$ = "E"; }
    | T_SUP { $$ = "sup"; }
    | T_INF { $$ = "inf"; }
    ;

/* ---- Functions and statements ---- */

FunctionDecl:
      Type Id OptionalParameterList '{' { CALL(@1, @2, declFuncBegin($2)); }
      BlockLocalDeclList StatementList EndBlock { CALL(@8, @8, declFuncEnd()); }
    ;

EndBlock:
      '}'
    | error
    ;

OptionalParameterList:
      '(' ')'
    | '(' ParameterList ')'
    | '(' error ')'
    ;

ParameterList:
      Parameter { $$ = 1; }
    | ParameterList ',' Parameter { $$ = $1 + 1; }
    ;

Parameter:
      Type '&' NonTypeId ArrayDecl { CALL(@1, @4, declParameter($3, true)); }
    | Type NonTypeId ArrayDecl { CALL(@1, @3, declParameter($2, false)); }
    ;

Block:
      '{' { CALL(@1, @1, blockStatementBegin()); } BlockLocalDeclList StatementList '}'
        { CALL(@2, @4, blockStatementEnd()); }
    ;

BlockLocalDeclList:
      %empty
    | BlockLocalDeclList VariableDecl
    | BlockLocalDeclList TypeDecl
    ;

StatementList:
      %empty
    | StatementList Statement
    | StatementList error ';'
    ;

Statement:
      Block
    | ';' { CALL(@1, @1, emptyStatement()); }
    | Expression ';' { CALL(@1, @2, exprStatement()); }
    | T_FOR '(' ExprList ';' ExprList ';' ExprList ')' { CALL(@1, @8, forBegin()); }
      Statement { CALL(@9, @9, forEnd()); }
    | T_FOR '(' Id ':' Type ')' { CALL(@1, @6, iterationBegin($3)); }
      Statement { CALL(@7, @7, iterationEnd($3)); }
    | T_FOR '(' error ')' Statement
    | T_WHILE '(' { CALL(@1, @2, whileBegin()); } ExprList ')' Statement
        { CALL(@3, @4, whileEnd()); }
    | T_WHILE '(' error ')' Statement
    | T_DO { CALL(@1, @1, doWhileBegin()); } Statement T_WHILE '(' ExprList ')' ';'
        { CALL(@2, @7, doWhileEnd()); }
    | T_IF '(' { CALL(@1, @2, ifBegin()); } ExprList ')' Statement ElsePart
    | T_RETURN Expression ';' { CALL(@1, @3, returnStatement(true)); }
    | T_RETURN ';' { CALL(@1, @2, returnStatement(false)); }
    | T_ASSERT Expression ';' { CALL(@1, @2, assertStatement()); }
    ;

ElsePart:
      %empty %prec T_IF { CALL(VESK::noRange, VESK::noRange, ifEnd(false)); }
    | T_ELSE { CALL(@1, @1, ifElse()); } Statement { CALL(@2, @2, ifEnd(true)); }
    ;

/* ---- Expressions ---- */

ExprList:
      Expression
    | ExprList ',' Expression { CALL(@1, @3, exprComma()); }
    ;

Expression:
      T_FALSE { CALL(@1, @1, exprFalse()); }
    | T_TRUE { CALL(@1, @1, exprTrue()); }
    | T_NAT { CALL(@1, @1, exprNar($1)); }
    | T_FLOATING { CALL(@1, @1, exprDouble($1)); }
    | BuiltinFunction1 '(' Expression ')'
        { CALL(@1, @4, exprBuiltinFunction1(VESK::nodekind_t($1))); }
    | BuiltinFunction2 '(' Expression ',' Expression ')'
        { CALL(@1, @5, exprBuiltinFunction2(VESK::nodekind_t($1))); }
    | NonTypeId { CALL(@1, @1, exprId($1)); }
    | Expression '(' CallBegin ArgList ')' { CALL(@1, @5, exprCallEnd($4)); }
    | Expression '(' CallBegin error ')' { CALL(@1, @5, exprCallEnd(0)); }
    | Expression '[' Expression ']' { CALL(@1, @4, exprArray()); }
    | Expression '[' error ']' { CALL(@1, @4, exprFalse()); }
    | '(' Expression ')'
    | '(' error ')' { CALL(@1, @3, exprFalse()); }
    | Expression T_INCREMENT { CALL(@1, @2, exprPostIncrement()); }
    | T_INCREMENT Expression { CALL(@1, @2, exprPreIncrement()); }
    | Expression T_DECREMENT { CALL(@1, @2, exprPostDecrement()); }
    | T_DECREMENT Expression { CALL(@1, @2, exprPreDecrement()); }
    | T_MINUS T_POS_NEG_MAX { CALL(@1, @2, exprNar(INT32_MIN)); }
    | UnaryOp Expression %prec UOPERATOR { CALL(@1, @2, exprUnary(VESK::nodekind_t($1))); }
    | Expression T_LT Expression { CALL(@1, @3, exprBinary(VESK::NK_LESS)); }
    | Expression T_LEQ Expression { CALL(@1, @3, exprBinary(VESK::NK_LESS_EQUAL)); }
    | Expression T_EQ Expression { CALL(@1, @3, exprBinary(VESK::NK_EQUAL)); }
    | Expression T_NEQ Expression { CALL(@1, @3, exprBinary(VESK::NK_NOT_EQUAL)); }
    | Expression T_GT Expression { CALL(@1, @3, exprBinary(VESK::NK_GREATER)); }
    | Expression T_GEQ Expression { CALL(@1, @3, exprBinary(VESK::NK_GREATER_EQUAL)); }
    | Expression T_PLUS Expression { CALL(@1, @3, exprBinary(VESK::NK_ADD)); }
    | Expression T_MINUS Expression { CALL(@1, @3, exprBinary(VESK::NK_SUBTRACT)); }
    | Expression T_MULT Expression { CALL(@1, @3, exprBinary(VESK::NK_MULTIPLY)); }
    | Expression T_DIV Expression { CALL(@1, @3, exprBinary(VESK::NK_DIVIDE)); }
    | Expression T_MOD Expression { CALL(@1, @3, exprBinary(VESK::NK_REMAINDER)); }
    | Expression '&' Expression { CALL(@1, @3, exprBinary(VESK::NK_BIT_AND)); }
    | Expression T_OR Expression { CALL(@1, @3, exprBinary(VESK::NK_BIT_OR)); }
    | Expression T_XOR Expression { CALL(@1, @3, exprBinary(VESK::NK_BIT_XOR)); }
    | Expression T_LSHIFT Expression { CALL(@1, @3, exprBinary(VESK::NK_SHIFT_LEFT)); }
    | Expression T_RSHIFT Expression { CALL(@1, @3, exprBinary(VESK::NK_SHIFT_RIGHT)); }
    | Expression T_BOOL_AND Expression { CALL(@1, @3, exprBinary(VESK::NK_AND)); }
    | Expression T_KW_AND Expression { CALL(@1, @3, exprBinary(VESK::NK_AND)); }
    | Expression T_BOOL_OR Expression { CALL(@1, @3, exprBinary(VESK::NK_OR)); }
    | Expression T_KW_OR Expression { CALL(@1, @3, exprBinary(VESK::NK_OR)); }
    | Expression T_KW_XOR Expression { CALL(@1, @3, exprBinary(VESK::NK_XOR)); }
    | Expression T_MIN Expression { CALL(@1, @3, exprBinary(VESK::NK_MINIMUM)); }
    | Expression T_MAX Expression { CALL(@1, @3, exprBinary(VESK::NK_MAXIMUM)); }
    | Expression '?' Expression ':' Expression { CALL(@1, @5, exprInlineIf()); }
    | Expression '.' NonTypeId { CALL(@1, @3, exprDot($3)); }
    | Expression '\'' { CALL(@1, @2, exprUnary(VESK::NK_RATE)); }
    | T_DEADLOCK { CALL(@1, @1, exprDeadlock()); }
    | Expression T_KW_IMPLY { CALL(@1, @1, exprUnary(VESK::NK_NOT)); } Expression
        { CALL(@3, @3, exprBinary(VESK::NK_OR)); }
    | T_SUM '(' Id ':' Type ')' { CALL(@1, @6, exprSumBegin($3)); } Expression %prec T_SUM
        { CALL(@1, @8, exprSumEnd($3)); }
    | T_FORALL '(' Id ':' Type ')' { CALL(@1, @6, exprForAllBegin($3)); } Expression %prec T_FORALL
        { CALL(@1, @8, exprForAllEnd($3)); }
    | T_EXISTS '(' Id ':' Type ')' { CALL(@1, @6, exprExistsBegin($3)); } Expression %prec T_EXISTS
        { CALL(@1, @8, exprExistsEnd($3)); }
    | DynamicExpression
    | MITLExpression
    | Assignment
    ;

CallBegin:
      %empty { CALL(@-1, @0, exprCallBegin()); }
    ;

Assignment:
      Expression AssignOp Expression %prec T_ASSIGNMENT
        { CALL(@1, @3, exprAssignment(VESK::nodekind_t($2))); }
    ;

AssignOp:
      T_ASSIGNMENT { $$ = VESK::NK_ASSIGN; }
    | T_ASSPLUS { $$ = VESK::NK_ADD_ASSIGN; }
    | T_ASSMINUS { $$ = VESK::NK_SUBTRACT_ASSIGN; }
    | T_ASSDIV { $$ = VESK::NK_DIVIDE_ASSIGN; }
    | T_ASSMOD { $$ = VESK::NK_REMAINDER_ASSIGN; }
    | T_ASSMULT { $$ = VESK::NK_MULTIPLY_ASSIGN; }
    | T_ASSAND { $$ = VESK::NK_BIT_AND_ASSIGN; }
    | T_ASSOR { $$ = VESK::NK_BIT_OR_ASSIGN; }
    | T_ASSXOR { $$ = VESK::NK_BIT_XOR_ASSIGN; }
    | T_ASSLSHIFT { $$ = VESK::NK_SHIFT_LEFT_ASSIGN; }
    | T_ASSRSHIFT { $$ = VESK::NK_SHIFT_RIGHT_ASSIGN; }
    ;

UnaryOp:
      T_MINUS { $$ = VESK::NK_SUBTRACT; }
    | T_PLUS { $$ = VESK::NK_ADD; }
    | T_EXCLAM { $$ = VESK::NK_NOT; }
    | T_KW_NOT { $$ = VESK::NK_NOT; }
    ;

BuiltinFunction1:
      T_COS { $$ = VESK::NK_COS; }
    | T_SIN { $$ = VESK::NK_SIN; }
    | T_LOG { $$ = VESK::NK_LOG; }
    | T_EXP { $$ = VESK::NK_EXP; }
    | T_SQRT { $$ = VESK::NK_SQRT; }
    | T_RANDOM { $$ = VESK::NK_RANDOM; }
    | T_FABS { $$ = VESK::NK_FABS; }
    | T_LN { $$ = VESK::NK_LN; }
    | T_CEIL { $$ = VESK::NK_CEIL; }
    | T_FLOOR { $$ = VESK::NK_FLOOR; }
    ;

BuiltinFunction2:
      T_POW { $$ = VESK::NK_POW; }
    ;

ArgList:
      %empty { $$ = 0; }
    | Expression { $$ = 1; }
    | ArgList ',' Expression { $$ = $1 + 1; }
    ;

DynamicExpression:
      T_SPAWN NonTypeId { CALL(@1, @2, exprId($2)); } '(' ArgList ')'
        { CALL(@1, @6, exprSpawn($5)); }
    | T_EXIT '(' ')' { CALL(@1, @3, exprExit()); }
    | T_NUMOF '(' NonTypeId ')' { CALL(@1, @1, exprId($3)); }
        { CALL(@1, @5, exprNumOf()); }
    | T_FORALL '(' Id ':' NonTypeId
        {
            CALL(@1, @5, exprId($5));
            CALL(@1, @5, exprForAllDynamicBegin($3, $5));
        }
      ')' '(' Expression ')' { CALL(@1, @8, exprForAllDynamicEnd($3)); }
    | T_EXISTS '(' Id ':' NonTypeId
        {
            CALL(@1, @5, exprId($5));
            CALL(@1, @5, exprExistsAllDynamicBegin($3, $5));
        }
      ')' '(' Expression ')' { CALL(@1, @8, exprExistsAllDynamicEnd($3)); }
    | T_SUM '(' Id ':' NonTypeId
        {
            CALL(@1, @5, exprId($5));
            CALL(@1, @5, exprSumDynamicBegin($3, $5));
        }
      ')' Expression { CALL(@1, @8, exprSumDynamicEnd($3)); }
    | T_FOREACH '(' Id ':' NonTypeId
        {
            CALL(@1, @5, exprId($5));
            CALL(@1, @5, exprForeachDynamicBegin($3, $5));
        }
      ')' Expression { CALL(@1, @8, exprForeachDynamicEnd($3)); }
    ;

%%

namespace VESK {

void selectStartToken(int part, bool newSyntax)
{
    static const int newTokens[] = {
        T_NEW, T_NEW_DECLARATION, T_NEW_LOCAL_DECL, T_NEW_INST, T_NEW_SYSTEM,
        T_NEW_PARAMETERS, T_NEW_INVARIANT, T_EXPONENTIALRATE, T_NEW_SELECT, T_NEW_GUARD,
        T_NEW_SYNC, T_NEW_ASSIGN, T_EXPRESSION, T_EXPRESSION_LIST, T_PROPERTY,
        T_XTA_PROCESS, T_PROBABILITY, T_INSTANCELINE, T_MESSAGE, T_UPDATE, T_CONDITION};
    static const int oldTokens[] = {
        T_OLD, T_OLD_DECLARATION, T_OLD_LOCAL_DECL, T_OLD_INST, T_NEW_SYSTEM,
        T_OLD_PARAMETERS, T_OLD_INVARIANT, T_EXPONENTIALRATE, T_NEW_SELECT, T_OLD_GUARD,
        T_NEW_SYNC, T_OLD_ASSIGN, T_EXPRESSION, T_EXPRESSION_LIST, T_PROPERTY,
        T_XTA_PROCESS, T_PROBABILITY, T_INSTANCELINE, T_MESSAGE, T_UPDATE, T_CONDITION};
    static_assert(sizeof newTokens / sizeof newTokens[0] == 21);
    static_assert(sizeof oldTokens / sizeof oldTokens[0] == 21);
    parseContext().pendingStartToken = 0;
    if (part < 0 || part > 20)
        return;
    parseContext().pendingStartToken = newSyntax ? newTokens[part] : oldTokens[part];
}

}  // namespace VESK
