// The variable arrays of a discrete state: a fixed part for the static
// variables of the System and an extension for the variables of spawned
// processes, kept in one contiguous malloc'ed block (fixed part first) so that
// copies, comparisons and the state stores handle the array whole.
//
// Representation: `fixed` and `extension` entries at `data`. The block is
// exclusively owned; growing reallocates it and keeps the old contents.
// ExtensibleIntArray holds 32-bit words, ExtensibleDoubleArray doubles.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

template <typename T>
class ExtensibleArray {
public:
    // Throws std::bad_alloc when the block cannot be had; the entries start at 0.
    ExtensibleArray(int32_t fixedCount, int32_t extensionCount)
        : fixed(fixedCount), extension(extensionCount), data(allocate(size())) {}
    ExtensibleArray(const ExtensibleArray&) = delete;
    ExtensibleArray& operator=(const ExtensibleArray&) = delete;
    ~ExtensibleArray() { std::free(data); }

    int32_t size() const { return fixed + extension; }

    // Appends n zeroed entries to the extension; false, with the array left as
    // it was, when the block cannot be reallocated.
    bool grow(int32_t n) {
        if (n == 0) return true;
        const size_t total = static_cast<size_t>(size()) + static_cast<size_t>(n);
        void* p = std::realloc(data, bytes(total));
        if (p == nullptr) return false;
        data = static_cast<T*>(p);
        std::memset(data + size(), 0, sizeof(T) * static_cast<size_t>(n));
        extension += n;
        return true;
    }

    // Pre: other belongs to the same System (same fixed count). The extension
    // grows to the other's; this fixed count plus the other's extension count
    // of entries are copied, a longer extension of this array keeps its tail.
    // Throws std::bad_alloc when the extension cannot grow.
    void assign(const ExtensibleArray& other) {
        if (extension < other.extension && !grow(other.extension - extension)) throw std::bad_alloc();
        std::memcpy(data, other.data, sizeof(T) * static_cast<size_t>(fixed + other.extension));
    }

    bool operator==(const ExtensibleArray& other) const {
        return size() == other.size() && std::memcmp(data, other.data, sizeof(T) * static_cast<size_t>(size())) == 0;
    }

    int32_t fixed;
    int32_t extension;
    T* data;

private:
    static size_t bytes(size_t count) {
        if (count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        return count == 0 ? 1 : count * sizeof(T);
    }
    static T* allocate(int64_t count) {
        if (count < 0) throw std::bad_alloc();
        void* p = std::calloc(bytes(static_cast<size_t>(count)), 1);
        if (p == nullptr) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
};

using ExtensibleIntArray = ExtensibleArray<int32_t>;
using ExtensibleDoubleArray = ExtensibleArray<double>;
