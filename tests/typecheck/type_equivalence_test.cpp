// Type equivalence, scalar sets, assignment and argument compatibility,
// assignable targets and fixed locations.
#include "typecheck/type_equivalence.h"
#include "checker_fixture.h"

namespace test_typecheck {
namespace {

// Pairs of declarations differ in one respect each: n1 and f1 in how the bound is written, S and T
// as distinct scalar sets of the same size, and r1 and r3 in one field name.
class TypeEquivalenceTest : public CheckerTest {
protected:
    void SetUp() override {
        declare(
            "const int N = 5; int plain; int[0,N] n1; int[0,N] n2; int[0,5] f1; const int c = 1; const int[0,5] cf = 1;"
            "const int cn = 1;"
            "chan ch; urgent chan uch; broadcast chan bch; double d; clock x; bool b; int i;"
            "typedef scalar[3] S; typedef scalar[3] T; S s; T t; int as1[S]; int as2[S]; int at[T];"
            "struct { int a; bool c; } r1; struct { int a; bool c; } r2; struct { int b; bool c; } r3;"
            "int a[3];");
    }

    // Throws for an unknown name, so a misspelt name in a test fails loudly and never compares
    // null types.
    type_t typeOf(const std::string& name) {
        binding_t binding;
        if (!system.globalDeclarations().scope.lookup(name, binding)) throw std::logic_error("no " + name);
        return binding.declaredType();
    }
    bool equivalent(const std::string& a, const std::string& b) { return typesEquivalent(typeOf(a), typeOf(b)); }
    // Parses the text and lets the checker assign types, since the argument, target and location
    // checks below read those types.
    expression_t annotated(const std::string& text) {
        expression_t e = parse(text);
        checker().annotateExpression(e);
        return e;
    }
};

TEST_F(TypeEquivalenceTest, IntegerRangesAreComparedAsWritten) {
    EXPECT_TRUE(equivalent("n1", "n2"));      // the same bound expression N
    EXPECT_FALSE(equivalent("n1", "f1"));     // N is 5, but written differently
    EXPECT_TRUE(equivalent("c", "f1"));       // a constant int has no range
    EXPECT_FALSE(equivalent("plain", "f1"));  // a declared int ranges over -32767..32767
    EXPECT_TRUE(equivalent("cf", "f1"));      // prefixes play no part
    EXPECT_TRUE(equivalent("b", "b"));
    EXPECT_TRUE(equivalent("x", "x"));
    EXPECT_TRUE(equivalent("d", "d"));
    EXPECT_FALSE(equivalent("b", "i"));
    EXPECT_FALSE(equivalent("d", "i"));
}

// Equivalence needs the same channel category, but passing is one-way: a plain channel goes to an
// urgent or broadcast parameter, while an urgent channel goes to neither a plain nor a broadcast
// one.
TEST_F(TypeEquivalenceTest, ChannelsByCategory) {
    EXPECT_FALSE(equivalent("uch", "ch"));
    EXPECT_FALSE(equivalent("bch", "ch"));
    EXPECT_TRUE(equivalent("ch", "ch"));
    type_t urgentParameter = typeOf("uch");
    type_t plainParameter = typeOf("ch");
    EXPECT_TRUE(canPassArgument(urgentParameter, annotated("ch")));
    EXPECT_TRUE(canPassArgument(typeOf("bch"), annotated("ch")));
    EXPECT_FALSE(canPassArgument(plainParameter, annotated("uch")));
    EXPECT_FALSE(canPassArgument(typeOf("bch"), annotated("uch")));
}

// r3 differs from r1 only in the name of its first field, which is enough to break equivalence.
TEST_F(TypeEquivalenceTest, RecordsByFieldNamesAndTypes) {
    EXPECT_TRUE(equivalent("r1", "r2"));
    EXPECT_FALSE(equivalent("r1", "r3"));
}

TEST_F(TypeEquivalenceTest, ArraysByIndexAndElement) {
    EXPECT_TRUE(equivalent("as1", "as2"));
    EXPECT_FALSE(equivalent("as1", "at"));  // two scalar sets of the same size
    EXPECT_FALSE(equivalent("as1", "a"));
    EXPECT_TRUE(equivalent("a", "a"));
}

// sameScalarSet looks through ref and const prefixes; S and T stay distinct though both are
// scalar[3].
TEST_F(TypeEquivalenceTest, ScalarSetsThroughReferencesAndConstants) {
    EXPECT_TRUE(sameScalarSet(typeOf("s"), typeOf("s")));
    EXPECT_FALSE(sameScalarSet(typeOf("s"), typeOf("t")));
    type_t reference = type_t::makePrefixed(typeOf("s"), NK_REF);
    type_t constant = type_t::makePrefixed(typeOf("s"), NK_CONSTANT);
    EXPECT_TRUE(sameScalarSet(reference, typeOf("s")));
    EXPECT_TRUE(sameScalarSet(typeOf("s"), constant));
    EXPECT_TRUE(equivalent("s", "s"));
    EXPECT_FALSE(equivalent("s", "t"));
}

// With false (assignment), an int may go to a double or a clock and a double to a clock; with true
// (initialiser), int is refused for double and clock but double still goes to a clock, and int to
// bool. A double never goes to an int.
TEST_F(TypeEquivalenceTest, AssignmentAndInitialiserModes) {
    type_t integer = typeOf("i");
    EXPECT_TRUE(canAssign(typeOf("d"), integer, false));
    EXPECT_TRUE(canAssign(typeOf("x"), integer, false));
    EXPECT_TRUE(canAssign(typeOf("x"), typeOf("d"), false));
    EXPECT_FALSE(canAssign(typeOf("d"), integer, true));
    EXPECT_FALSE(canAssign(typeOf("x"), integer, true));
    EXPECT_TRUE(canAssign(typeOf("x"), typeOf("d"), true));
    EXPECT_TRUE(canAssign(typeOf("b"), integer, true));
    EXPECT_FALSE(canAssign(integer, typeOf("d"), false));
}

// A plain reference needs writable storage of an equivalent type; a const reference also takes the
// constant cn.
TEST_F(TypeEquivalenceTest, ReferenceParametersNeedWritableStorage) {
    type_t reference = type_t::makePrefixed(typeOf("plain"), NK_REF);
    type_t constReference = type_t::makePrefixed(type_t::makePrefixed(typeOf("plain"), NK_CONSTANT), NK_REF);
    EXPECT_TRUE(canPassArgument(reference, annotated("i")));
    EXPECT_FALSE(canPassArgument(reference, annotated("cn")));
    EXPECT_TRUE(canPassArgument(constReference, annotated("cn")));
    EXPECT_FALSE(canPassArgument(reference, annotated("f1")));  // writable, but not equivalent
    EXPECT_TRUE(canPassArgument(typeOf("d"), annotated("i")));  // a value parameter takes assignable values
    // Drops everything recorded so far, so the expectation below sees only verifyArgument's own
    // error.
    clearDiagnostics();
    EXPECT_FALSE(checker().verifyArgument(reference, annotated("cn")));
    EXPECT_EQ(errorsAt(), "$Incompatible_argument @ cn");
}

// Equality takes bool with int and records only when they are equivalent; inline-if branches match
// for int with bool and for double with double, but not for int with double.
TEST_F(TypeEquivalenceTest, EqualityAndInlineIf) {
    EXPECT_TRUE(canCompareForEquality(typeOf("b"), typeOf("i")));
    EXPECT_TRUE(canCompareForEquality(typeOf("r1"), typeOf("r2")));
    EXPECT_FALSE(canCompareForEquality(typeOf("r1"), typeOf("r3")));
    type_t processVariable = type_t::makePrimitive(NK_PROCESS_VARIABLE);
    EXPECT_TRUE(canCompareForEquality(processVariable, type_t::makePrimitive(NK_PROCESS_VARIABLE)));
    EXPECT_TRUE(inlineIfBranchesMatch(typeOf("i"), typeOf("b")));
    EXPECT_FALSE(inlineIfBranchesMatch(typeOf("i"), typeOf("d")));
    EXPECT_TRUE(inlineIfBranchesMatch(typeOf("d"), typeOf("d")));
}

// Prefix increments and assignments are assignable but postfix ones are not; a conditional needs
// both branches writable and equivalent (f1's range differs, cn is constant); a comma takes its
// result from the last operand.
TEST_F(TypeEquivalenceTest, AssignableTargets) {
    struct Row {
        const char* text;
        bool assignable;
    };
    const Row rows[] = {
        {"i", true},     {"cn", false},    {"a[i]", true},          {"i = 1", true},       {"++i", true},
        {"i++", false},  {"--i", true},    {"b ? i : plain", true}, {"b ? i : f1", false}, {"b ? i : cn", false},
        {"cn, i", true}, {"i, cn", false}, {"i + 1", false},        {"r1.a", true},        {"5", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(isAssignableTarget(annotated(row.text)), row.assignable);
    }
}

// Even the plain int v is read-only when reached through the process P.
TEST_F(TypeEquivalenceTest, MembersOfProcessesAreNotAssignable) {
    templatedef_t& p = beginTemplate("P");
    declare("int v;");
    endTemplate();
    system.enlistProcess(p);
    EXPECT_FALSE(isAssignableTarget(annotated("P.v")));
}

// An index keeps the location fixed only if it is a constant (cn, 2); the variable index of a[i]
// does not, while an assignment counts as fixed.
TEST_F(TypeEquivalenceTest, FixedLocations) {
    struct Row {
        const char* text;
        bool fixed;
    };
    const Row rows[] = {
        {"i", true},    {"a[cn]", true}, {"a[i]", false},  {"a[2]", true},
        {"r1.a", true}, {"i = 1", true}, {"i + 1", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(checker().isFixedLocation(annotated(row.text)), row.fixed);
    }
}

}  // namespace
}  // namespace test_typecheck
