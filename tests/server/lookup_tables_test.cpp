/*
 * Tests the command-word and option-name lookups, which take a pointer and a byte length and
 * return an entry or null. Every listed word must come back with its own entry, and the command
 * entries must carry a handler for every word except quit. Option entries must carry numbers that
 * match their place in the listed order. Prefixes, extensions, case changes, trailing whitespace
 * and same-last-letter words of another length must all give null.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "server/command_table.h"
#include "server/option_table.h"

namespace {

// Each command word the table must hold; the first test walks them all, so a word added to the
// table without a handler must be added here too.
const char* const kCommands[] = {
    "quit",
    "version",
    "setOptions",
    "getOptionsInfo",
    "getSystemInfo",
    "newXMLSystem2",
    "newXMLSystem3",
    "getInitialState",
    "getTransitions",
    "concreteGetInitial",
    "concreteGetSuccessor",
    "concreteModelCheck",
    "modelCheck",
    "modelCheckFromState",
};

// The size is passed with the data, so "" looks up length 0 and "quit\r" keeps its carriage return
// as a fifth byte.
const CommandEntry* command(const std::string& word) { return lookupCommand(word.data(), word.size()); }
const OptionEntry* option(const std::string& name) { return lookupOption(name.data(), name.size()); }

TEST(CommandTable, EveryWordIsFoundWithItsHandler) {
    for (const char* word : kCommands) {
        const CommandEntry* entry = command(word);
        ASSERT_NE(entry, nullptr) << word;
        EXPECT_STREQ(entry->word, word);
        // Only quit may have a null handler; every other word must carry one.
        EXPECT_EQ(entry->handler == nullptr, std::strcmp(word, "quit") == 0) << word;
    }
}

TEST(CommandTable, NearMissesAreNotFound) {
    for (const char* word :
         {"", "q", "qui", "quitt", "Quit", "QUIT", "quit ", "quit\r", "versioN", "versions", "modelcheck",
          "newXMLSystem4", "newXMLSystem1", "getInitialStates", "concreteGetSuccessorX", "abcdefghijklmnopqrstuvwxyz",
          "xxxt", "xxxxxxxxxxxxxxxxxxxxxxxxl"}) {
        EXPECT_EQ(command(word), nullptr) << word;
    }
}

TEST(CommandTable, WordOfAnotherSlotLengthIsNotFound) {
    // Same last letter, length moved onto another filled slot.
    EXPECT_EQ(command("setOptionss"), nullptr);    // 11 + 0: empty slot
    EXPECT_EQ(command("getTransition"), nullptr);  // last letter n, 13: slot of newXMLSystem3
    EXPECT_EQ(command("versio"), nullptr);         // last letter o, 6 + 5 = 11
}

TEST(OptionTable, EveryNameIsFoundWithItsNumber) {
    const char* const names[] = {"order",      "reduction", "representation", "reuse",         "trace", "extrapolation",
                                 "zoneFormat", "hashsize",  "statistical",    "smcparametric", "modest"};
    // The number stored for each option equals its index in names, from order as 0 up to modest as
    // 10.
    for (int i = 0; i < 11; ++i) {
        const OptionEntry* entry = option(names[i]);
        ASSERT_NE(entry, nullptr) << names[i];
        EXPECT_EQ(static_cast<int>(entry->number), i) << names[i];
    }
}

TEST(OptionTable, NearMissesAreNotFound) {
    for (const char* name :
         {"", "ord", "orde", "orders", "Order", "zoneformat", "hashSize", "reus", "reused", "trac", "modesty",
          "representations", "statisticalx", "xorder", "aaaaa", "extrapolatio", "smcparametri"}) {
        EXPECT_EQ(option(name), nullptr) << name;
    }
}

}  // namespace
