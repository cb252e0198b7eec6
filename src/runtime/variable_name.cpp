/*
 * Keeps a variable's name in one tagged word. The word points either to a length-prefixed text
 * block, or to a reference-counted ElementRun that builds an element's name from its id. Text
 * blocks come from the variable arena when they fit its object limit and from operator new
 * otherwise. setText and clear are the only places that make and free blocks, and every assignment
 * goes through them, so the tag always picks the matching release path. text and equals read
 * either form.
 */
#include "runtime/variable_name.h"

#include "runtime/element_name.h"
#include "runtime/variable_arena.h"

#include <cstring>
#include <new>

namespace {

// The length prefix takes 4 bytes, so a name of n characters needs n+4; a 1020-character name is
// the longest that fits the arena's 1024-byte limit.
constexpr size_t kLengthBytes = sizeof(uint32_t);

size_t textBlockBytes(size_t length) { return kLengthBytes + length; }

uint32_t storedLength(const char* block) {
    uint32_t length = 0;
    // The length is copied out byte-wise rather than read through a cast pointer.
    std::memcpy(&length, block, kLengthBytes);
    return length;
}

}  // namespace

ElementRun::ElementRun(std::string array, int64_t firstIndex, int32_t firstId, bool cut)
    : array_(std::move(array)), firstIndex_(firstIndex), firstId_(firstId), cut_(cut) {}

std::string ElementRun::nameOf(int32_t id) const {
    // The id's offset from the run's first id is added to the first index: with firstIndex 3 and
    // firstId 100, id 102 names index 5.
    const int64_t index = firstIndex_ + (int64_t{id} - firstId_);
    return cut_ ? elementName(array_, index) : uncutElementName(array_, index);
}

bool ElementRun::names(const std::string& text, int32_t id) const {
    // Every element's name begins with the array's name (or the first 254
    // characters of it): most other texts differ there.
    const size_t common = std::min(array_.size(), kMaxElementName);
    // A cheap prefix comparison rejects most texts before nameOf builds a string.
    if (text.compare(0, common, array_, 0, common) != 0) return false;
    return text == nameOf(id);
}

VariableName::VariableName(const std::string& text) { setText(text.data(), text.size()); }

VariableName::VariableName(ElementRun* run) {
    // A null run leaves the empty name, word 0.
    if (run == nullptr) return;
    run->addReference();
    // The tag sits in the low two bits, which relies on the run being aligned to at least 4.
    word_ = reinterpret_cast<uintptr_t>(run) | kRun;
}

VariableName::VariableName(const VariableName& other) { *this = other; }

VariableName& VariableName::operator=(const VariableName& other) {
    if (this == &other) return *this;
    if (other.tag() == kRun) {
        ElementRun* shared = other.run();
        // The reference is taken before clear drops this name's own, so assigning a name that
        // shares the same run never lets the count reach zero in between.
        shared->addReference();
        clear();
        word_ = other.word_;
    } else if (other.word_ == 0) {
        clear();
    } else {
        // text(0) only reads the stored characters here; the id matters only for runs.
        const std::string copy = other.text(0);
        clear();
        setText(copy.data(), copy.size());
    }
    return *this;
}

VariableName& VariableName::operator=(VariableName&& other) noexcept {
    if (this != &other) {
        clear();
        // Ownership moves with the word, and zeroing the source keeps its destructor from freeing
        // the block or dropping the run.
        word_ = other.word_;
        other.word_ = 0;
    }
    return *this;
}

void VariableName::setText(const char* data, size_t length) {
    // An empty text stores nothing and leaves word 0, the same as no name. text then returns an
    // empty string, and equals matches only the empty text.
    if (length == 0) return;
    const size_t bytes = textBlockBytes(length);
    // The tag records which allocator made the block, so clear frees it through the same one.
    const bool inArena = bytes <= variable_arena::kMaxObjectBytes;
    auto* block = static_cast<char*>(inArena ? variable_arena::allocate(bytes) : ::operator new(bytes));
    const auto stored = static_cast<uint32_t>(length);
    std::memcpy(block, &stored, kLengthBytes);
    std::memcpy(block + kLengthBytes, data, length);
    word_ = reinterpret_cast<uintptr_t>(block) | (inArena ? kArenaText : kHeapText);
}

void VariableName::clear() {
    if (word_ == 0) return;
    switch (tag()) {
    case kRun: run()->dropReference(); break;
    case kArenaText: {
        auto* b = const_cast<char*>(block());
        // The size given to release is rebuilt from the stored length, which is the same value
        // setText gave to allocate.
        variable_arena::release(b, textBlockBytes(storedLength(b)));
        break;
    }
    default: ::operator delete(const_cast<char*>(block())); break;
    }
    word_ = 0;
}

std::string VariableName::text(int32_t id) const {
    if (word_ == 0) return std::string();
    if (tag() == kRun) return run()->nameOf(id);
    // A text block ignores the id.
    return std::string(block() + kLengthBytes, storedLength(block()));
}

bool VariableName::equals(const std::string& text, int32_t id) const {
    if (word_ == 0) return text.empty();
    if (tag() == kRun) return run()->names(text, id);
    const uint32_t length = storedLength(block());
    return text.size() == length && std::memcmp(text.data(), block() + kLengthBytes, length) == 0;
}
