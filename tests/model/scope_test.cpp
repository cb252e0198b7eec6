/*
 * Exercises scope_t as a table of bindings kept in declaration order with a name index that points
 * at the newest binding for each name. Lookup searches the scope first and then its enclosing
 * scopes outward. The tests move, copy and remove entries and check how the index and each
 * binding's owner follow along. The last tests show what a binding reports as its owner once its
 * scope is dropped or destroyed, and that a nested scope keeps its enclosing one alive.
 */
#include <gtest/gtest.h>

#include "model/expression.h"
#include "model/model_exceptions.h"
#include "model/symbols.h"

using namespace VESK;

namespace {

type_t intType() { return type_t::makePrimitive(NK_INT); }

}  // namespace

TEST(Scope, RedeclarationHidesButKeepsTheEarlierBinding) {
    scope_t s = scope_t::makeRoot();
    binding_t first = s.declare("x", intType(), nullptr);
    // Redeclaring x in the same scope adds a second entry instead of replacing the first, and the
    // name index moves to the newer one at position 1.
    binding_t second = s.declare("x", intType(), nullptr);
    EXPECT_EQ(s.count(), 2u);
    EXPECT_EQ(s.positionOfName("x"), 1);
    binding_t found;
    ASSERT_TRUE(s.lookup("x", found));
    EXPECT_EQ(found, second);
    EXPECT_EQ(s.entry(0), first);
    EXPECT_NE(first, second);
}

TEST(Scope, EmptyNamesAreNotIndexed) {
    scope_t s = scope_t::makeRoot();
    binding_t anon = s.declare("", type_t(), nullptr);
    // The unnamed binding still takes a position in declaration order, but the name index skips
    // it, so it cannot be found by name.
    EXPECT_EQ(s.positionOf(anon), 0);
    EXPECT_EQ(s.positionOfName(""), -1);
    binding_t out;
    EXPECT_FALSE(s.lookup("", out));
}

TEST(Scope, LookupThroughEnclosingScopes) {
    scope_t outer = scope_t::makeRoot();
    scope_t inner = scope_t::makeNested(outer);
    binding_t a = outer.declare("a", intType(), nullptr);
    binding_t outerB = outer.declare("b", intType(), nullptr);
    binding_t innerB = inner.declare("b", intType(), nullptr);
    binding_t out;
    ASSERT_TRUE(inner.lookup("a", out));
    EXPECT_EQ(out, a);
    // Both scopes define b, and the search starts in the inner scope, so its b hides the outer
    // one.
    ASSERT_TRUE(inner.lookup("b", out));
    EXPECT_EQ(out, innerB);
    binding_t untouched = outerB;
    // A failed lookup leaves the output argument as it was.
    EXPECT_FALSE(outer.lookup("zzz", untouched));
    EXPECT_EQ(untouched, outerB);
    // positionOfName searches only its own scope, not the enclosing ones.
    EXPECT_EQ(inner.positionOfName("a"), -1);
}

TEST(Scope, TransferMovesOwnership) {
    scope_t source = scope_t::makeRoot();
    scope_t target = scope_t::makeRoot();
    target.declare("t", intType(), nullptr);
    binding_t x = source.declare("x", intType(), nullptr);
    binding_t y = source.declare("y", intType(), nullptr);
    // transferTo appends the source entries after the target's own: t stays at 0, x goes to 1 and
    // y to 2. The source is emptied, and the moved bindings now report the target as owner.
    source.transferTo(target);
    EXPECT_EQ(source.count(), 0u);
    EXPECT_EQ(source.positionOfName("x"), -1);
    ASSERT_EQ(target.count(), 3u);
    EXPECT_EQ(target.entry(1), x);
    EXPECT_EQ(target.entry(2), y);
    EXPECT_EQ(x.owner(), target);
    EXPECT_EQ(target.positionOfName("y"), 2);
}

TEST(Scope, DropRebuildsTheNameIndex) {
    scope_t s = scope_t::makeRoot();
    binding_t a = s.declare("a", intType(), nullptr);
    binding_t b = s.declare("b", intType(), nullptr);
    // Dropping a shifts b from position 1 to 0, so the name index is rebuilt from the remaining
    // entries.
    s.drop(a);
    EXPECT_EQ(s.count(), 1u);
    EXPECT_EQ(s.entry(0), b);
    EXPECT_EQ(s.positionOfName("a"), -1);
    EXPECT_EQ(s.positionOfName("b"), 0);

    binding_t hidden = s.declare("b", intType(), nullptr);
    binding_t out;
    s.lookup("b", out);
    EXPECT_EQ(out, hidden);
    // Once the newer b is dropped, the rebuilt index falls back to the earlier b.
    s.drop(hidden);
    s.lookup("b", out);
    EXPECT_EQ(out, b);

    binding_t stranger = scope_t::makeRoot().declare("q", intType(), nullptr);
    // A binding that belongs to another scope is not removed.
    s.drop(stranger);
    EXPECT_EQ(s.count(), 1u);
}

TEST(Scope, AppendKeepsTheOwner) {
    scope_t owner = scope_t::makeRoot();
    scope_t other = scope_t::makeRoot();
    binding_t p = owner.declare("p", intType(), nullptr);
    // appendAll lists the same bindings in the other scope but leaves them owned by the original
    // scope.
    other.appendAll(owner);
    EXPECT_EQ(other.entry(0), p);
    EXPECT_EQ(p.owner(), owner);
    EXPECT_EQ(other.positionOfName("p"), 0);
    other.appendAll(other);  // appending a scope to itself doubles it
    EXPECT_EQ(other.count(), 2u);
}

TEST(Scope, EnclosingOfRootThrows) {
    scope_t root = scope_t::makeRoot();
    EXPECT_FALSE(root.hasEnclosing());
    // Code walking outward has to check hasEnclosing first, since a root scope throws here.
    EXPECT_THROW(root.enclosing(), NoParentException);
    scope_t nested = scope_t::makeNested(root);
    EXPECT_TRUE(nested.hasEnclosing());
    EXPECT_EQ(nested.enclosing(), root);
}

TEST(Scope, BindingAccessors) {
    scope_t s = scope_t::makeRoot();
    int payload = 7;
    binding_t b = s.declare("v", intType(), &payload);
    // payload hands back exactly the pointer given at declaration.
    EXPECT_EQ(b.payload(), &payload);
    EXPECT_EQ(b.spelling(), "v");
    b.respell("w");
    EXPECT_EQ(b.spelling(), "w");
    EXPECT_EQ(s.positionOfName("v"), 0);  // the name index keeps the old name
    // setDeclaredType replaces the type held by the binding, as later read through declaredType.
    b.setDeclaredType(type_t::makePrimitive(NK_BOOL));
    EXPECT_EQ(b.declaredType().kindCode(), NK_BOOL);
}

// A quantifier scope dropped while an expression still holds its variable:
// the binding must not refer to the freed scope.
TEST(Scope, BindingOutlivingItsScopeHasNoOwner) {
    expression_t body;
    {
        scope_t global = scope_t::makeRoot();
        scope_t quantifier = scope_t::makeNested(global);
        binding_t i = quantifier.declare("i", intType(), nullptr);
        body = expression_t::makeIdentifier(i);
        EXPECT_EQ(body.binding().owner(), quantifier);
    }
    // Once both scopes are gone the binding reports a null owner, while the expression holding it
    // still renders the identifier's spelling.
    EXPECT_TRUE(body.binding().owner().isNull());
    EXPECT_EQ(body.render(), "i");
}

// A nested scope keeps its enclosing scope alive, so looking outward after
// the last other handle on the enclosing scope went away is safe.
TEST(Scope, NestedScopeKeepsItsEnclosingScope) {
    scope_t nested;
    binding_t g;
    {
        scope_t global = scope_t::makeRoot();
        g = global.declare("g", intType(), nullptr);
        nested = scope_t::makeNested(global);
    }
    binding_t out;
    ASSERT_TRUE(nested.lookup("g", out));
    EXPECT_EQ(out, g);
    // The binding's owner compares equal to the scope reached through enclosing, so the nested
    // scope holds the very scope g was declared in.
    EXPECT_EQ(g.owner(), nested.enclosing());
}

TEST(Scope, DroppedBindingLosesItsOwner) {
    expression_t held;
    {
        scope_t s = scope_t::makeRoot();
        binding_t b = s.declare("b", intType(), nullptr);
        held = expression_t::makeIdentifier(b);
        s.drop(b);
        // drop clears the owner right away, not only when the scope is destroyed, and the held
        // expression sees the same null owner afterwards.
        EXPECT_TRUE(b.owner().isNull());
    }
    EXPECT_TRUE(held.binding().owner().isNull());
}
