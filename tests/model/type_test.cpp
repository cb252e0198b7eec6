/*
 * Tests the type_t model: how kind queries see through prefix, label and range layers, and how
 * array and record navigation carries prefixes down to elements and fields. It also covers
 * constancy, relabelling, substitution, types built from scopes, and the two text forms render and
 * declarationText. Helpers in the anonymous namespace build primitive types, integer literals and
 * ranges, so each test reads as a type expression. Each test builds its own values, calls one
 * query and compares the result.
 */
#include <gtest/gtest.h>

#include "model/expression.h"
#include "model/model_exceptions.h"
#include "model/type.h"

using namespace VESK;

namespace {

// Bare primitive type of kind k, used as the base of the ranges, records and arrays below.
type_t prim(nodekind_t k) { return type_t::makePrimitive(k); }
// Integer literal expression, used for range bounds and for substituted values.
expression_t num(int32_t v) { return expression_t::makeInt(v); }
// Integer range with literal bounds. For example, rangeOf(0, 5) declares as int[0,5] in the Texts
// test.
type_t rangeOf(int32_t lo, int32_t hi) { return type_t::makeRange(prim(NK_INT), num(lo), num(hi)); }
// Index type of an array of the given size, as the reader builds it: 0 .. size - 1.
type_t sizeType(int32_t n) {
    // The upper bound stays an unevaluated subtraction node n - 1 rather than a literal. The
    // int[4] row of the Texts test shows that declarationText still prints the size from it.
    expression_t upper = expression_t::makeBinaryNode(NK_SUBTRACT, num(n), num(1), NO_SPAN, prim(NK_INT));
    return type_t::makeRange(prim(NK_INT), num(0), upper);
}

}  // namespace

// A default-constructed type has a null core and acts as kind unknown in every query here,
// including both text forms.
TEST(Type, NullTypeIsUnknown) {
    type_t t;
    EXPECT_EQ(t.kindCode(), NK_UNKNOWN);
    EXPECT_TRUE(t.isUnknown());
    EXPECT_TRUE(t.hasKind(NK_UNKNOWN));
    EXPECT_FALSE(t.hasKind(NK_INT));
    EXPECT_FALSE(t.isPrefixKind());
    EXPECT_FALSE(t.isFullyConstant());
    EXPECT_TRUE(t.core().isNull());
    EXPECT_EQ(t.render(), "unknown");
    EXPECT_EQ(t.declarationText(), "unknown");
}

// hasKind descends through prefix layers and ranges to the base kind, so const int[0,5] matches
// constant, range and int at once, but not bool.
TEST(Type, HasKindLooksThroughLayers) {
    type_t ci = type_t::makePrefixed(rangeOf(0, 5), NK_CONSTANT);
    EXPECT_TRUE(ci.hasKind(NK_CONSTANT));
    EXPECT_TRUE(ci.hasKind(NK_RANGE));
    EXPECT_TRUE(ci.hasKind(NK_INT));
    EXPECT_FALSE(ci.hasKind(NK_BOOL));
    EXPECT_TRUE(ci.isIntLike());
    EXPECT_TRUE(ci.isFormulaLike());

    type_t rec = type_t::makeRecord({prim(NK_INT)}, {"f"});
    // Here the layers are ref over label over record, and every layer answers hasKind.
    type_t refNamed = type_t::makePrefixed(type_t::makeLabelled(rec, "R"), NK_REF);
    EXPECT_TRUE(refNamed.hasKind(NK_REF));
    EXPECT_TRUE(refNamed.hasKind(NK_LABEL));
    EXPECT_TRUE(refNamed.hasKind(NK_RECORD));

    // A process variable is not int by kind but still counts as int-like, so isIntLike accepts
    // more than hasKind(NK_INT).
    type_t pv = prim(NK_PROCESS_VARIABLE);
    EXPECT_FALSE(pv.hasKind(NK_INT));
    EXPECT_TRUE(pv.isIntLike());
    // hasKind does not look through this prefix, unlike const: the wrapped int is not found.
    type_t wrapped164 = type_t::makePrefixed(prim(NK_INT), NK_UNNAMED_164);
    EXPECT_FALSE(wrapped164.hasKind(NK_INT));

    type_t arr = type_t::makeArray(prim(NK_INT), sizeType(3));
    EXPECT_FALSE(arr.hasKind(NK_INT));  // arrays are not looked through
    EXPECT_TRUE(prim(NK_UNNAMED_125).isIntegerValued());
    EXPECT_TRUE(prim(NK_GUARD).isGuardLike());
    EXPECT_FALSE(prim(NK_GUARD).isInvariantLike());
}

// Navigating into an array keeps the prefixes wrapped around the array. The element of const
// int[3] comes back as const over int, with no source span of its own.
TEST(Type, ArrayNavigationKeepsPrefixes) {
    type_t idx = sizeType(3);
    type_t arr = type_t::makePrefixed(type_t::makeArray(prim(NK_INT), idx), NK_CONSTANT);
    EXPECT_EQ(arr.indexType(), idx);
    type_t elem = arr.elementType();
    EXPECT_EQ(elem.kindCode(), NK_CONSTANT);
    EXPECT_EQ(elem.child(0).kindCode(), NK_INT);
    EXPECT_EQ(elem.span(), NO_SPAN);

    // innermostElement goes through both array levels and then the range to reach int. bounds
    // looks through the const prefix to the range's two bound expressions.
    type_t matrix = type_t::makeArray(type_t::makeArray(rangeOf(0, 9), sizeType(2)), sizeType(4));
    EXPECT_EQ(matrix.innermostElement().kindCode(), NK_INT);
    auto [lo, hi] = type_t::makePrefixed(rangeOf(1, 7), NK_CONSTANT).bounds();
    EXPECT_EQ(lo.intValue(), 1);
    EXPECT_EQ(hi.intValue(), 7);
}

// Field queries look through ref and label to reach the record. fieldIndexOf gives -1 for a name
// that is not a field.
TEST(Type, RecordFields) {
    type_t rec = type_t::makeRecord({type_t::makePrefixed(prim(NK_INT), NK_CONSTANT), prim(NK_BOOL)}, {"a", "b"});
    type_t ref = type_t::makePrefixed(type_t::makeLabelled(rec, "R"), NK_REF);
    EXPECT_EQ(ref.fieldCount(), 2u);
    EXPECT_EQ(ref.fieldLabel(1), "b");
    EXPECT_EQ(ref.fieldIndexOf("b"), 1);
    EXPECT_EQ(ref.fieldIndexOf("zz"), -1);
    // A prefix on the record is carried onto each field type, so field b of a const record comes
    // back as const over bool.
    type_t constRec = type_t::makePrefixed(rec, NK_CONSTANT);
    EXPECT_EQ(constRec.fieldType(1).kindCode(), NK_CONSTANT);
    EXPECT_EQ(constRec.fieldType(1).child(0).kindCode(), NK_BOOL);
}

// isFullyConstant needs every part constant, and isFullyMutable needs no part constant. The empty
// record satisfies both. The function type here is not fully constant even though its result is
// const, while an array follows its element type.
TEST(Type, ConstancyAndMutability) {
    type_t ci = type_t::makePrefixed(prim(NK_INT), NK_CONSTANT);
    EXPECT_FALSE(type_t::makeRecord({ci, prim(NK_INT)}, {"a", "b"}).isFullyConstant());
    EXPECT_TRUE(type_t::makeRecord({ci, ci}, {"a", "b"}).isFullyConstant());
    EXPECT_TRUE(type_t::makeRecord({}, {}).isFullyMutable());
    EXPECT_TRUE(type_t::makeRecord({}, {}).isFullyConstant());
    EXPECT_FALSE(ci.isFullyMutable());
    EXPECT_TRUE(prim(NK_INT).isFullyMutable());
    EXPECT_FALSE(prim(NK_INT).isFullyConstant());
    EXPECT_FALSE(type_t::makeFunction(ci, {}, {}).isFullyConstant());
    EXPECT_TRUE(type_t::makeArray(ci, sizeType(2)).isFullyConstant());
}

// relabel renames only label layers. The array's element label T becomes U, while the record field
// also named T keeps its name, and relabel returns a new type, leaving arr as it was.
TEST(Type, RelabelOnlyNamedTypes) {
    type_t rec = type_t::makeRecord({prim(NK_INT)}, {"T"});
    type_t arr = type_t::makeArray(type_t::makeLabelled(rec, "T"), sizeType(2));
    type_t re = arr.relabel("T", "U");
    EXPECT_EQ(re.child(0).childLabel(0), "U");
    EXPECT_EQ(re.child(0).child(0).childLabel(0), "T");  // record field untouched
    EXPECT_EQ(arr.child(0).childLabel(0), "T");          // original untouched
}

// substitute replaces uses of binding n inside the bounds, turning 0..N into 0..8, and leaves r
// still holding the identifier.
TEST(Type, SubstituteBounds) {
    scope_t s = scope_t::makeRoot();
    binding_t n = s.declare("N", prim(NK_INT), nullptr);
    type_t r = type_t::makeRange(prim(NK_INT), num(0), expression_t::makeIdentifier(n));
    type_t sub = r.substitute(n, num(8));
    EXPECT_EQ(sub.bounds().second.intValue(), 8);
    EXPECT_EQ(r.bounds().second.nodeKind(), NK_IDENTIFIER);
}

// An instance type gets one labelled child per declared parameter, in declaration order. The
// process set built from it carries the same labels.
TEST(Type, ScopeTypes) {
    scope_t params = scope_t::makeRoot();
    params.declare("a", prim(NK_INT), nullptr);
    params.declare("b", prim(NK_CLOCK), nullptr);
    type_t inst = type_t::makeInstance(params);
    ASSERT_EQ(inst.childCount(), 2u);
    EXPECT_EQ(inst.childLabel(1), "b");
    EXPECT_EQ(inst.child(1).kindCode(), NK_CLOCK);
    type_t set = type_t::makeProcessSet(inst);
    EXPECT_EQ(set.kindCode(), NK_PROCESS_SET);
    EXPECT_EQ(set.childLabel(0), "a");
    EXPECT_EQ(type_t::makeProcess(params).kindCode(), NK_PROCESS);
    EXPECT_EQ(type_t::makeLscInstance(params).kindCode(), NK_LSC_INSTANCE);
}

// One row of the Texts table. An empty render string means the render form is not checked for that
// row.
struct TypeTextCase {
    const char* name;
    type_t type;
    std::string render;
    std::string declaration;
};

TEST(Type, Texts) {
    // The range -32767..32767 declares as plain int rather than int[-32767,32767], while other
    // ranges print their bounds.
    const TypeTextCase cases[] = {
        {"channel", prim(NK_CHANNEL), "(channel)", "chan"},
        {"range", rangeOf(0, 5), "(range (int) \"0\" \"5\")", "int[0,5]"},
        {"plain int", rangeOf(-32767, 32767), "(range (int) \"-32767\" \"32767\")", "int"},
        {"const range", type_t::makePrefixed(rangeOf(0, 5), NK_CONSTANT), "(const (range (int) \"0\" \"5\"))",
         "const int[0,5]"},
        {"record", type_t::makeRecord({prim(NK_INT), prim(NK_INT)}, {"a", "b"}), "(struct a:(int) b:(int))",
         "struct a:int b:int"},
        {"array", type_t::makeArray(prim(NK_INT), sizeType(4)), "", "int[4]"},
        {"typedef", type_t::makeTypeDefinition("T", prim(NK_BOOL)), "(def T:(bool))", "typedef bool T"},
        {"named", type_t::makeLabelled(prim(NK_INT), "T"), "(label T:(int))", "T"},
        {"hybrid", type_t::makePrefixed(prim(NK_CLOCK), NK_HYBRID), "(type(138) (clock))", "type(138) clock"},
        {"location", prim(NK_LOCATION), "(location)", "type(115)"},
    };
    for (const TypeTextCase& c : cases) {
        // Names the failing row in any assertion message from this iteration.
        SCOPED_TRACE(c.name);
        if (!c.render.empty()) {
            EXPECT_EQ(c.type.render(), c.render);
        }
        EXPECT_EQ(c.type.declarationText(), c.declaration);
    }
}

// TypeException accepts either a plain string or a boost::format whose % arguments are applied
// before what() is read.
TEST(Type, TypeExceptionMessages) {
    TypeException plain("$Duplicate_definition_of x");
    EXPECT_STREQ(plain.what(), "$Duplicate_definition_of x");
    TypeException formatted(boost::format("$Duplicate_definition_of %1%") % "y");
    EXPECT_STREQ(formatted.what(), "$Duplicate_definition_of y");
}
