// The key vocabulary and the typed readers and senders of property values:
// keys are told apart by address, values are read as their key's type.
#include "pipeline/property_keys.h"
#include "pipeline/property_values.h"

#include "base/object.h"
#include "runtime/runtime_errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace keys = pipeline::keys;

namespace {

// Every key must be a distinct pointer with distinct text and the verifier: prefix. The vocabulary
// holds 67 keys, starting with the zolt strategy key and ending with the system key.
TEST(PropertyKeys, VocabularyHasDistinctKeysAndTexts) {
    std::set<const char*> addresses;
    std::set<std::string> texts;
    for (const char* key : keys::kAllKeys) {
        addresses.insert(key);
        texts.insert(key);
        // rfind from position 0 acts as a prefix test: it returns 0 only when the text starts with
        // verifier:.
        EXPECT_EQ(std::string(key).rfind("verifier:", 0), 0u) << key;
    }
    EXPECT_EQ(keys::kKeyCount, 67u);
    EXPECT_EQ(addresses.size(), keys::kKeyCount);
    EXPECT_EQ(texts.size(), keys::kKeyCount);
    EXPECT_EQ(keys::kAllKeys[0], keys::kZoltStrategy);
    EXPECT_EQ(keys::kAllKeys[keys::kKeyCount - 1], keys::kSystem);
}

struct TextCase {
    const char* key;
    const char* text;
};

class KeyTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(KeyTextTest, KeyHoldsItsText) { EXPECT_STREQ(GetParam().key, GetParam().text); }

INSTANTIATE_TEST_SUITE_P(Cases, KeyTextTest,
                         ::testing::Values(TextCase{keys::kSystem, "verifier:SYSTEM"},
                                           TextCase{keys::kStateOrder, "verifier:STATE_ORDER"},
                                           TextCase{keys::kNbRuns, "verifier:NBRUNS"},
                                           TextCase{keys::kRatioU1, "verifier:RATIO_U1"},
                                           TextCase{keys::kColorStateSet, "verifier:COLOR_STATE_SET"},
                                           TextCase{keys::kPriorityFunction, "verifier:PRIORITYFUNCTION"},
                                           TextCase{keys::kRandomise, "verifier:RANDOMISE"},
                                           TextCase{keys::kExtrapolateLU, "verifier:EXTRAPOLATE_LU"},
                                           TextCase{keys::kExpressionInfo, "verifier:EXPRESSION_INFO"},
                                           TextCase{keys::kPruneSatisfyingStates, "verifier:PRUNE_SATISFYING_STATES"}));

// A counted object that records its destruction.
class Tracked : public base::Object {
public:
    // Counts its destruction in a caller-owned int, so tests can see when a held reference is
    // dropped.
    explicit Tracked(int& destroyed) : destroyed_(destroyed) {}
    ~Tracked() override { ++destroyed_; }

private:
    int& destroyed_;
};

// An element that reads a number, a flag and a counted object.
class ConfiguredElement : public pipeline::Connectable {
public:
    // Keys are compared by pointer, not by text, so only the key constants themselves select a
    // branch. Any other key is ignored.
    void setProperty(const char* key, void* value) override {
        if (key == keys::kStateOrder) {
            order = pipeline::read<keys::kStateOrder>(value);
        } else if (key == keys::kStop) {
            stop = pipeline::read<keys::kStop>(value);
        } else if (key == keys::kSmcStrategy) {
            strategy = pipeline::read<keys::kSmcStrategy>(value);
        } else if (key == keys::kRandomise) {
            randomise = pipeline::read<keys::kRandomise>(value);
        }
    }
    int32_t order = -1;
    bool stop = false;
    bool randomise = false;
    // Counted reference to the last strategy sent; replacing it releases the earlier object.
    base::ObjectRef<base::Object> strategy;
};

// An element that knows only the search order.
class OrderElement : public pipeline::Connectable {
public:
    void setProperty(const char* key, void* value) override {
        if (key == keys::kStateOrder) order = pipeline::read<keys::kStateOrder>(value);
    }
    int32_t order = -1;
};

// A std::string copy of the key and a literal with the same text both fail the pointer comparison,
// so order stays -1. send with the key constant then sets it to 2.
TEST(PropertyValues, SameTextUnderAnotherAddressIsIgnored) {
    OrderElement element;
    std::string copy = keys::kStateOrder;
    int32_t order = 2;
    element.setProperty(copy.c_str(), &order);
    element.setProperty("verifier:STATE_ORDER", &order);
    EXPECT_EQ(element.order, -1);
    pipeline::send<keys::kStateOrder>(element, &order);
    EXPECT_EQ(element.order, 2);
}

// The number is copied out during the call, so later changes to the sent variables do not reach
// the element.
TEST(PropertyValues, NumbersAreReadAtTheCall) {
    ConfiguredElement element;
    int32_t order = 1;
    bool stop = true;
    pipeline::send<keys::kStateOrder>(element, &order);
    pipeline::send<keys::kStop>(element, &stop);
    order = 0;
    stop = false;
    EXPECT_EQ(element.order, 1);
    EXPECT_TRUE(element.stop);
}

// Each new strategy drops the reference to the one before, destroying it (count 1). Sending null
// then drops the last one (count 2) and leaves the reference empty.
TEST(PropertyValues, LaterValueReplacesTheEarlierAndDropsItsReference) {
    int destroyed = 0;
    ConfiguredElement element;
    pipeline::send<keys::kSmcStrategy>(element, new Tracked(destroyed));
    Tracked* second = new Tracked(destroyed);
    pipeline::send<keys::kSmcStrategy>(element, second);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(element.strategy.get(), second);
    pipeline::send<keys::kSmcStrategy>(element, nullptr);
    EXPECT_EQ(destroyed, 2);
    EXPECT_FALSE(element.strategy);
}

// For this key only non-null matters: a pointer to the value 0 still reads as true.
TEST(PropertyValues, PresenceCountsOnlyWhetherTheValueIsNull) {
    ConfiguredElement element;
    int zero = 0;
    pipeline::send<keys::kRandomise>(element, &zero);
    EXPECT_TRUE(element.randomise);
    pipeline::send<keys::kRandomise>(element, nullptr);
    EXPECT_FALSE(element.randomise);
}

// Reading this key's value from null throws Bug, and the message includes the key's text.
TEST(PropertyValues, ReadAtOnceWithoutValueIsABugNamingTheKey) {
    try {
        pipeline::read<keys::kSpaceOpt>(nullptr);
        FAIL() << "no exception";
    } catch (const Bug& e) {
        EXPECT_NE(std::string(e.what()).find("verifier:SPACEOPT"), std::string::npos) << e.what();
    }
}

// State function passed through the void pointer and then called back.
int32_t seven(SymbolicState*) { return 7; }

// pack stores the function pointer in the void* and read returns the same pointer, which is still
// callable. A null value for the pruning key reads back as a null function.
TEST(PropertyValues, FunctionsTravelInThePointer) {
    void* packed = pipeline::KeyValue<keys::kPriorityFunction>::pack(&seven);
    pipeline::StateFunction f = pipeline::read<keys::kPriorityFunction>(packed);
    EXPECT_EQ(f, &seven);
    EXPECT_EQ(f(nullptr), 7);
    EXPECT_EQ(pipeline::read<keys::kPruning>(nullptr), nullptr);
}

// The string is copied out by the time read returns, so changing the source afterwards leaves the
// read value as it was.
TEST(PropertyValues, StringsAreCopied) {
    std::string name = "run.log";
    void* packed = pipeline::KeyValue<keys::kSmcLogFileName>::pack(&name);
    std::string read = pipeline::read<keys::kSmcLogFileName>(packed);
    name = "other";
    EXPECT_EQ(read, "run.log");
}

}  // namespace
