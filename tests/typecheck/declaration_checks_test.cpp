// Declared types (verifyType), initialisers (verifyInitialiser) and the
// variables of global and template declarations (onVariable).
#include "checker_fixture.h"

namespace test_typecheck {
namespace {

// Adds two helpers to the shared fixture: one runs the whole checker over declared text, the other
// finds a global variable so that a test can inspect its initialiser after checking.
class DeclarationCheckTest : public CheckerTest {
protected:
    // Declares, then walks the whole system with the checker.
    std::string checkDeclarations(const std::string& text) {
        // declare fails the test on any reader error, since allowReaderErrors defaults to false,
        // so the returned string holds only what the checker itself reports.
        declare(text);
        system.traverse(checker());
        // No root is passed, so each diagnostic is placed by the declared source text, by "*" for
        // the whole-text range, or by "?".
        return diagnosticsAt();
    }

    // Returns a reference into the global declarations. The first variable with that spelling
    // wins, and a missing name throws, which gtest reports as a failure of the running test.
    const variabledef_t& variable(const std::string& name) {
        for (const variabledef_t& v : system.globalDeclarations().variables) {
            if (v.binding.spelling() == name) return v;
        }
        throw std::logic_error("no variable " + name);
    }
};

// Hand-built type layers carry the ranges kLayer + depth, so that the
// diagnostics name the layer they are reported at ("@0" the outermost).
constexpr uint32_t kLayer = 4000000000u;

// Each layer gets a zero-width range at kLayer + depth. For example, depth 2 gives [4000000002,
// 4000000002], which TypeLayers turns back into "@2" by subtracting kLayer.
textspan_t layer(uint32_t depth) { return textspan_t{kLayer + depth, kLayer + depth}; }
type_t prim(nodekind_t kind, uint32_t depth) { return type_t::makePrimitive(kind, layer(depth)); }
// The depth belongs to the prefix node only; the inner type keeps the range it was built with.
type_t prefix(nodekind_t kind, const type_t& inner, uint32_t depth) {
    return type_t::makePrefixed(inner, kind, layer(depth));
}
type_t range(const type_t& base, uint32_t depth) {
    // The bounds are always the constants 0 and 3, so a range row can only fail because of its
    // base type.
    return type_t::makeRange(base, expression_t::makeInt(0), expression_t::makeInt(3), layer(depth));
}
type_t record(const std::vector<type_t>& fields, uint32_t depth) {
    std::vector<std::string> labels;
    // Fields are labelled f0, f1, ... in order, so that every record row has distinct field names.
    for (size_t i = 0; i < fields.size(); ++i) labels.push_back("f" + std::to_string(i));
    return type_t::makeRecord(fields, labels, layer(depth));
}

// diagnostics holds only errors, written as "message @depth" and joined by "; ".
struct TypeRow {
    const char* what;
    type_t type;
    const char* diagnostics;
};

// The rows show that a prefix error is reported at the prefix layer, while "cannot be declared
// const or meta" is reported at the type beneath. A label in between is passed over, so the const
// named clock is reported @0 and @2.
TEST_F(DeclarationCheckTest, TypeLayers) {
    const TypeRow rows[] = {
        {"const clock", prefix(NK_CONSTANT, prim(NK_CLOCK, 1), 0),
         "$Prefix_const_not_allowed_for_clocks @0; $This_type_cannot_be_declared_const_or_meta @1"},
        {"meta clock", prefix(NK_META, prim(NK_CLOCK, 1), 0),
         "$Prefix_meta_not_allowed_for_clocks @0; $This_type_cannot_be_declared_const_or_meta @1"},
        {"const named clock", prefix(NK_CONSTANT, type_t::makeLabelled(prim(NK_CLOCK, 2), "C", layer(1)), 0),
         "$Prefix_const_not_allowed_for_clocks @0; $This_type_cannot_be_declared_const_or_meta @2"},
        {"const int", prefix(NK_CONSTANT, prim(NK_INT, 1), 0), ""},
        {"const double", prefix(NK_CONSTANT, prim(NK_DOUBLE, 1), 0), ""},
        {"const channel", prefix(NK_CONSTANT, prim(NK_CHANNEL, 1), 0),
         "$This_type_cannot_be_declared_const_or_meta @1"},
        {"array of unbounded size", type_t::makeArray(prim(NK_INT, 1), prim(NK_INT, 2), layer(0)),
         "$Invalid_array_size @0"},
        {"array of const clocks",
         type_t::makeArray(prefix(NK_CONSTANT, prim(NK_CLOCK, 2), 1), range(prim(NK_INT, 4), 3), layer(0)),
         "$Prefix_const_not_allowed_for_clocks @1; $This_type_cannot_be_declared_const_or_meta @2"},
        {"range over bool", range(prim(NK_BOOL, 1), 0), "$Range_over_this_type_not_allowed @0"},
        {"range over scalar", range(prim(NK_SCALAR, 1), 0), ""},
        {"record of int, bool, scalar set, array",
         record({range(prim(NK_INT, 2), 1), prim(NK_BOOL, 3), range(prim(NK_SCALAR, 5), 4),
                 type_t::makeArray(prim(NK_BOOL, 7), range(prim(NK_INT, 9), 8), layer(6))},
                0),
         ""},
        {"record with a double", record({prim(NK_DOUBLE, 1)}, 0), "$This_type_cannot_be_declared_inside_a_struct @1"},
        {"record with a clock and a channel", record({prim(NK_CLOCK, 1), prim(NK_CHANNEL, 2)}, 0),
         "$This_type_cannot_be_declared_const_or_meta @1; $This_type_cannot_be_declared_const_or_meta @2"},
        {"array size in a record", record({type_t::makeArray(prim(NK_INT, 2), prim(NK_INT, 3), layer(1))}, 0),
         "$Invalid_array_size @1"},
        {"reference to int", prefix(NK_REF, prim(NK_INT, 1), 0), ""},
        {"reference to channel", prefix(NK_REF, prim(NK_CHANNEL, 1), 0), ""},
        {"reference to location", prefix(NK_REF, prim(NK_LOCATION, 1), 0), "$Reference_to_this_type_not_allowed @0"},
        {"urgent channel", prefix(NK_URGENT, prim(NK_CHANNEL, 1), 0), ""},
        {"urgent location", prefix(NK_URGENT, prim(NK_LOCATION, 1), 0), ""},
        {"urgent int", prefix(NK_URGENT, prim(NK_INT, 1), 0),
         "$Prefix_urgent_only_allowed_for_locations_and_channels @0"},
        {"committed location", prefix(NK_COMMITTED, prim(NK_LOCATION, 1), 0), ""},
        {"committed channel", prefix(NK_COMMITTED, prim(NK_CHANNEL, 1), 0),
         "$Prefix_committed_only_allowed_for_locations @0"},
        {"broadcast channel", prefix(NK_BROADCAST, prim(NK_CHANNEL, 1), 0), ""},
        {"broadcast int", prefix(NK_BROADCAST, prim(NK_INT, 1), 0), "$Prefix_broadcast_only_allowed_for_channels @0"},
        {"hybrid clock", prefix(NK_HYBRID, prim(NK_CLOCK, 1), 0), ""},
        {"hybrid clock array",
         prefix(NK_HYBRID, type_t::makeArray(prim(NK_CLOCK, 2), range(prim(NK_INT, 4), 3), layer(1)), 0), ""},
        {"hybrid int", prefix(NK_HYBRID, prim(NK_INT, 1), 0), "$Prefix_hybrid_only_allowed_for_clocks @0"},
        {"clock", prim(NK_CLOCK, 0), ""},
    };
    for (const TypeRow& row : rows) {
        SCOPED_TRACE(row.what);
        clearDiagnostics();
        // verifyType is called directly on the hand-built type, with no declaration or traversal
        // around it.
        checker().verifyType(row.type);
        std::string text;
        // Only the error list is read here; warnings are not part of a TypeRow.
        for (const diagnostic_t& d : system.errorList()) {
            if (!text.empty()) text += "; ";
            // Every range in these rows is a layer range, so subtracting kLayer always gives the
            // layer depth.
            text += d.message + " @" + std::to_string(d.startPosition - kLayer);
        }
        EXPECT_EQ(text, row.diagnostics);
    }
}

TEST_F(DeclarationCheckTest, RangeBoundsAreCompileTimeIntegers) {
    // N is a constant, so int[0,N] passes. M is not, so it is reported at M, and the bool bound
    // true is reported as not an integer.
    EXPECT_EQ(checkDeclarations("const int N = 3; int M; int[0,N] a; int[0,M] b; int[true,2] c;"),
              "$Must_be_computable_at_compile_time @ M; $Integer_expected @ true");
}

TEST_F(DeclarationCheckTest, ArraySizeMustBeKnownAtCompileTime) {
    std::string text = checkDeclarations("int k; int a[k];");
    // Only the messages are compared; the full placed text is attached to the failure output.
    EXPECT_EQ(errorMessages(), std::vector<std::string>{"$Must_be_computable_at_compile_time"}) << text;
}

TEST_F(DeclarationCheckTest, ArrayInitialiserMayBeShorterThanTheArray) {
    // The three-element list is neither padded nor refused, but it does receive the array's
    // declared type.
    EXPECT_EQ(checkDeclarations("int a[5] = {1, 2, 3};"), "");
    const expression_t& normalised = variable("a").initialiser;
    ASSERT_EQ(normalised.nodeKind(), NK_LIST);
    EXPECT_EQ(normalised.operandCount(), 3u);
    EXPECT_EQ(normalised.typeOf(), variable("a").binding.declaredType());
}

TEST_F(DeclarationCheckTest, FieldNamesInArrayInitialiserAreReportedAndUsed) {
    // The field name is reported at the value 7, and that value still becomes element 0 of the
    // normalised list.
    EXPECT_EQ(checkDeclarations("int a[2] = { x: 7 };"), "$Field_name_not_allowed_in_array_initialiser @ 7");
    const expression_t& normalised = variable("a").initialiser;
    ASSERT_EQ(normalised.operandCount(), 1u);
    EXPECT_EQ(normalised.operandAt(0).intValue(), 7);
}

TEST_F(DeclarationCheckTest, RecordInitialiserIsOrderedByField) {
    // Normalising follows field order: "b: 1" fills field b, the following unnamed 2 goes to the
    // next field c, field a stays null, and the whole list is reported as incomplete.
    EXPECT_EQ(checkDeclarations("struct { int a; int b; int c; } s = { b: 1, 2 };"),
              "$Incomplete_initialiser @ { b: 1, 2 }");
    const expression_t& normalised = variable("s").initialiser;
    ASSERT_EQ(normalised.operandCount(), 3u);
    EXPECT_TRUE(normalised.operandAt(0).isNull());
    EXPECT_EQ(normalised.operandAt(1).intValue(), 1);
    EXPECT_EQ(normalised.operandAt(2).intValue(), 2);
}

TEST_F(DeclarationCheckTest, FirstInitialiserOfAFieldStays) {
    // The repeated field is reported at its second value, 2, and the first value, 1, is the one
    // kept.
    EXPECT_EQ(checkDeclarations("struct { int a; } s = { a: 1, a: 2 };"), "$Multiple_initialisers_for_field @ 2");
    EXPECT_EQ(variable("s").initialiser.operandAt(0).intValue(), 1);
}

TEST_F(DeclarationCheckTest, RecordInitialiserFaults) {
    EXPECT_EQ(checkDeclarations("struct { int a; int b; } s = { z: 1, 2 };"),
              "$Unknown_field @ 1; $Incomplete_initialiser @ { z: 1, 2 }");
    // The first round's diagnostics are dropped, so the second comparison sees only what checking
    // after t reports.
    clearDiagnostics();
    EXPECT_EQ(checkDeclarations("struct { int a; } t = { 1, 2 };"), "$Too_many_elements_in_initialiser @ 2");
}

TEST_F(DeclarationCheckTest, ListForATypeWithoutFields) {
    // A list given for a scalar int is reported as too many elements, placed at its first element
    // 1.
    EXPECT_EQ(checkDeclarations("int k = { 1, 2 };"), "$Too_many_elements_in_initialiser @ 1");
}

TEST_F(DeclarationCheckTest, InitialiserModeRefusesIntegersForDoublesAndClocks) {
    // Integer literals are refused for both double and clock, while the double literal 2.5 is
    // accepted for both.
    EXPECT_EQ(checkDeclarations("double d = 1; clock c = 2; clock e = 2.5; double f = 2.5;"),
              "$Invalid_initialiser @ 1; $Invalid_initialiser @ 2");
}

TEST_F(DeclarationCheckTest, RecordConstantsOfOtherTypes) {
    // The constant k of record type A1 is accepted for its own declaration. Used for the record
    // type B1 it is reported as incomplete, and used for int it is reported as invalid.
    EXPECT_EQ(checkDeclarations("typedef struct { int a; } A1; typedef struct { int b; } B1;"
                                "const A1 k = { 1 }; B1 v = k; int w = k;"),
              "$Incomplete_initialiser @ k; $Invalid_initialiser @ k");
}

TEST_F(DeclarationCheckTest, InitialisersMustBeKnownAtCompileTime) {
    // k is not constant, so m's initialiser is reported at k, while N + 1 over the constant N
    // passes.
    EXPECT_EQ(checkDeclarations("const int N = 2; int k; int m = k; int n = N + 1;"),
              "$Must_be_computable_at_compile_time @ k");
}

TEST_F(DeclarationCheckTest, DynamicConstructsAreNoInitialisers) {
    // D must exist as a dynamic template with a body before spawn D() can be parsed without reader
    // errors.
    declareDynamic("D");
    beginTemplate("D");
    endTemplate();
    // This message is plain text rather than a $ key, as the checker reports it.
    EXPECT_EQ(checkDeclarations("int m = spawn D();"),
              "Dynamic constructions cannot be used as initialisers @ spawn D()");
}

TEST_F(DeclarationCheckTest, InitialiserWithSideEffect) {
    declare("int w() { return 1; } int m;");
    // A write set as a call of w would have after writing the global m
    // (reads of m stay out of the read set, so the call is still known at
    // compile time).
    functiondef_t& w = system.globalDeclarations().functions.back();
    // The write set is edited by hand after declaring, so that w appears to write m.
    w.changes.insert(variable("m").binding);
    // A freestanding variable record pairs m's binding with the parsed call w(), and onVariable
    // checks it directly without a traversal.
    variabledef_t record{variable("m").binding, parse("w()")};
    checker().onVariable(record);
    EXPECT_EQ(errorsAt(), "$Initialiser_must_be_side-effect_free @ w()");
}

TEST_F(DeclarationCheckTest, TemplateConstantParametersAreKnownAtCompileTime) {
    // Of these parameters, K is the only one that is constant, not a reference and an integer.
    beginTemplate("P", "const int K, int V, const int &R, const double D");
    declare("int a[K]; int b[V]; int c[R]; int e = D > 1.0;");
    endTemplate();
    // The traversal also reaches the declarations of template P.
    system.traverse(checker());
    // Three of the four declarations are expected to fail as not computable at compile time. Only
    // messages are compared, so which three fail is not pinned down here.
    EXPECT_EQ(errorMessages(),
              (std::vector<std::string>{"$Must_be_computable_at_compile_time", "$Must_be_computable_at_compile_time",
                                        "$Must_be_computable_at_compile_time"}));
}

}  // namespace
}  // namespace test_typecheck
