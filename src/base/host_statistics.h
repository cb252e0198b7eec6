// Host memory and process usage figures from the Linux process file system.
//
// HostMemory holds seven kibibyte counts read from /proc/meminfo; ProcessUsage
// holds the process's sizes in kibibytes and its times in milliseconds read from
// /proc/self/stat, plus the wall clock. A monotonic clock serves those who
// only measure elapsed time. Two process-wide units (milliseconds per
// clock tick, page size in bytes) convert the raw figures; both stay 0 until
// cacheSystemUnits has run. No operation reports an error: an unreadable file
// gives zeros (host memory) or leaves the old figures (process usage).
#pragma once

#include <cstdint>

struct HostMemory {
    uint64_t total = 0;          // MemTotal
    uint64_t free = 0;           // MemFree + Buffers
    uint64_t cached = 0;         // Cached
    uint64_t swapTotal = 0;      // SwapTotal
    uint64_t swapFree = 0;       // SwapFree
    uint64_t totalWithSwap = 0;  // total + swapTotal
    uint64_t freeWithSwap = 0;   // free + swapFree
};

struct ProcessUsage {
    uint64_t virtualSize = 0;   // KiB
    uint64_t residentSize = 0;  // KiB
    uint64_t swapped = 0;       // KiB
    uint64_t userTime = 0;      // ms, own and waited-for children
    uint64_t systemTime = 0;    // ms, own and waited-for children
    uint64_t wallClock = 0;     // ms since the epoch
};

namespace base {

inline constexpr const char* kMeminfoPath = "/proc/meminfo";
inline constexpr const char* kProcessStatPath = "/proc/self/stat";

// Caches the clock ticks per second and the page size of this system.
void cacheSystemUnits();
// Sets the two cached units directly (1000 / ticks per second, page size).
void setSystemUnits(int32_t millisecondsPerTick, int32_t pageSize);
int32_t millisecondsPerTick();
int32_t pageSize();

// Fills memory from the meminfo file at path; all zero unless all six keys
// (MemTotal, MemFree, Buffers, Cached, SwapTotal, SwapFree) are found in order.
void readHostMemory(HostMemory& memory, const char* path = kMeminfoPath);

// Milliseconds on the system's monotonic clock: it never goes back, and only
// differences of its readings mean anything. Reads no file.
int64_t monotonicMilliseconds();

// Sets usage.wallClock, then the other fields from the stat file at path when
// it can be read; they keep their old values when it cannot.
void readProcessUsage(ProcessUsage& usage, const char* path = kProcessStatPath);

}  // namespace base
