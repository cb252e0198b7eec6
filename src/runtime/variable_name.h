// How a variable holds its name, in one word.
//
// A variable's own name is text kept in the variable arena (a length, then
// the characters; very long names go to the heap). The elements of a large
// array share one ElementRun instead, and an element's name is made from its
// id when asked for: the run's array name, and in brackets the index the id
// stands for. So an array of a million elements holds one name, while every
// name read back (reply lists, descriptors, lookups) is the exact text.
//
// Representation: a tagged word (both kinds of blocks are aligned to at
// least 8):
//   0                 no name (constants)
//   tag 0             pointer to the text in the arena
//   tag 1             pointer to an ElementRun, which this name counts
//   tag 2             pointer to the text on the heap
// Owner: the variable that holds the name; a copy copies the text and counts
// the run once more.
#pragma once

#include "base/object.h"

#include <cstdint>
#include <string>

// The elements of one array, laid out at consecutive ids from firstId, the
// first of them index firstIndex. cut: names are cut to 254 characters, as
// element names of unpacked arrays are.
class ElementRun : public base::Object {
public:
    ElementRun(std::string array, int64_t firstIndex, int32_t firstId, bool cut);

    // Pre: id is the id of one of the run's elements.
    std::string nameOf(int32_t id) const;
    bool names(const std::string& text, int32_t id) const;

private:
    std::string array_;
    int64_t firstIndex_;
    int32_t firstId_;
    bool cut_;
};

class VariableName {
public:
    VariableName() = default;
    VariableName(const std::string& text);                               // NOLINT: a name from its text
    VariableName(const char* text) : VariableName(std::string(text)) {}  // NOLINT
    explicit VariableName(ElementRun* run);
    VariableName(const VariableName& other);
    VariableName(VariableName&& other) noexcept : word_(other.word_) { other.word_ = 0; }
    VariableName& operator=(const VariableName& other);
    VariableName& operator=(VariableName&& other) noexcept;
    ~VariableName() { clear(); }

    // The name of the variable with that id.
    std::string text(int32_t id) const;
    bool equals(const std::string& text, int32_t id) const;

private:
    static constexpr uintptr_t kTagMask = 3;
    static constexpr uintptr_t kArenaText = 0;
    static constexpr uintptr_t kRun = 1;
    static constexpr uintptr_t kHeapText = 2;

    uintptr_t tag() const { return word_ & kTagMask; }
    ElementRun* run() const { return reinterpret_cast<ElementRun*>(word_ & ~kTagMask); }
    // The text block: a 32-bit length, then the characters.
    const char* block() const { return reinterpret_cast<const char*>(word_ & ~kTagMask); }
    void setText(const char* data, size_t length);
    void clear();

    uintptr_t word_ = 0;
};
