// Readers of /proc/meminfo and /proc/self/stat. Both files are small, so each
// reader goes through them once with stdio and keeps no state of its own.
#include "base/host_statistics.h"

#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Process-wide units set by cacheSystemUnits or setSystemUnits. While they are 0, readProcessUsage
// reports times, resident size and swap as 0.
int32_t msPerTick = 0;
int32_t bytesPerPage = 0;

constexpr int kKeyCount = 6;
// The order matters. readHostMemory searches only from the count of keys already found onward, so
// the keys must appear in the file in this order. The cases of storeMeminfoValue index this array.
constexpr const char* kKeys[kKeyCount] = {"MemTotal", "MemFree", "Buffers", "Cached", "SwapTotal", "SwapFree"};

uint64_t nonNegative(long long value) { return value < 0 ? 0 : static_cast<uint64_t>(value); }

// Index of the first key from `from` on whose leading characters equal name, or -1.
int matchKey(const char* name, size_t length, int from) {
    for (int j = from; j < kKeyCount; ++j) {
        // A line name matches when it is a prefix of the key. So "MemFree" matches at from 1,
        // while "MemAvailable", longer than any remaining key, matches none.
        if (length <= std::strlen(kKeys[j]) && std::strncmp(kKeys[j], name, length) == 0) return j;
    }
    return -1;
}

// Scales a value by its unit word: "b" bytes, "mb", "gb"; anything else is KiB.
uint64_t applyUnit(uint64_t value, const char* unit) {
    size_t length = std::strcspn(unit, "\r\n");
    std::string word(unit, length);
    // Bytes become KiB by dropping ten bits, e.g. 2048 b gives 2. The comparison is
    // case-sensitive, so "kB" falls to the KiB default.
    if (word == "b") return value >> 10;
    if (word == "mb") return value * 1024;
    if (word == "gb") return value * 1048576;
    return value;
}

// Reads the value of a meminfo line after its colon; false when it has no digit.
bool readMeminfoValue(const char* afterColon, uint64_t& value) {
    const char* p = afterColon;
    while (*p && !std::isdigit(static_cast<unsigned char>(*p))) ++p;
    if (!*p) return false;
    char* end = nullptr;
    uint64_t number = nonNegative(std::strtoll(p, &end, 10));
    while (*end == ' ' || *end == '\t') ++end;
    value = applyUnit(number, end);
    return true;
}

void storeMeminfoValue(HostMemory& m, int key, uint64_t value) {
    switch (key) {
    case 0: m.total = value; break;
    case 1: m.free = value; break;
    // Buffers is added to MemFree; this relies on the search from found, which puts MemFree before
    // Buffers.
    case 2: m.free += value; break;
    case 3: m.cached = value; break;
    case 4: m.swapTotal = value; break;
    default: m.swapFree = value; break;
    }
}

// The whitespace-separated fields of a stat line, counted from 1. The process
// name (field 2) is taken up to the last ')' so that blanks inside it do not
// shift the fields after it.
std::vector<std::string> statFields(const std::string& text) {
    std::vector<std::string> fields;
    size_t pos = 0;
    size_t open = text.find('(');
    size_t close = text.rfind(')');
    // E.g. "12 (a b) S 1" gives "12", "(a b)", "S", "1". Without a matched pair, the whole line is
    // split on blanks.
    if (open != std::string::npos && close != std::string::npos && open < close) {
        fields.push_back(text.substr(0, open));
        fields.push_back(text.substr(open, close + 1 - open));
        pos = close + 1;
        while (!fields[0].empty() && std::isspace(static_cast<unsigned char>(fields[0].back()))) fields[0].pop_back();
    }
    while (pos < text.size()) {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
        size_t start = pos;
        while (pos < text.size() && !std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
        if (pos > start) fields.push_back(text.substr(start, pos - start));
    }
    return fields;
}

uint64_t fieldValue(const std::vector<std::string>& fields, size_t number) {
    // Field numbers past the end of a short line read as 0 instead of failing.
    if (number == 0 || number > fields.size()) return 0;
    return nonNegative(std::strtoll(fields[number - 1].c_str(), nullptr, 10));
}

bool readWholeFile(const char* path, std::string& text) {
    FILE* file = std::fopen(path, "r");
    if (!file) return false;
    char buffer[1024];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    std::fclose(file);
    return true;
}

uint64_t wallClockMilliseconds() {
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_usec) / 1000;
}

}  // namespace

namespace base {

void cacheSystemUnits() {
    long ticks = sysconf(_SC_CLK_TCK);
    long page = sysconf(_SC_PAGESIZE);
    // E.g. 100 ticks per second give 10 ms per tick. The division truncates, and a failed sysconf
    // (negative) stores 0.
    setSystemUnits(ticks > 0 ? static_cast<int32_t>(1000 / ticks) : 0, page > 0 ? static_cast<int32_t>(page) : 0);
}

void setSystemUnits(int32_t millisecondsPerTick, int32_t pageSize) {
    msPerTick = millisecondsPerTick;
    bytesPerPage = pageSize;
}

int32_t millisecondsPerTick() { return msPerTick; }
int32_t pageSize() { return bytesPerPage; }

void readHostMemory(HostMemory& memory, const char* path) {
    // Cleared first so that a missing file leaves all zeros. Results collect in read and reach
    // memory only once all six keys are found.
    memory = HostMemory{};
    FILE* file = std::fopen(path, "r");
    if (!file) return;
    HostMemory read{};
    int found = 0;
    char line[256];
    while (found < kKeyCount && std::fgets(line, sizeof line, file)) {
        const char* colon = std::strchr(line, ':');
        if (!colon) continue;
        int key = matchKey(line, static_cast<size_t>(colon - line), found);
        uint64_t value = 0;
        if (key < 0 || !readMeminfoValue(colon + 1, value)) continue;
        storeMeminfoValue(read, key, value);
        ++found;
    }
    std::fclose(file);
    if (found < kKeyCount) return;
    read.totalWithSwap = read.total + read.swapTotal;
    read.freeWithSwap = read.free + read.swapFree;
    memory = read;
}

int64_t monotonicMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + static_cast<int64_t>(now.tv_nsec) / 1000000;
}

void readProcessUsage(ProcessUsage& usage, const char* path) {
    // Taken before the file is read, and stored even when the file cannot be read.
    uint64_t now = wallClockMilliseconds();
    std::string text;
    if (readWholeFile(path, text)) {
        std::vector<std::string> f = statFields(text);
        uint64_t tick = nonNegative(msPerTick), page = nonNegative(bytesPerPage);
        // Fields 14 to 17 are the user and system ticks of the process and of its waited-for
        // children. E.g. 250 + 50 ticks at 10 ms give 3000 ms.
        usage.userTime = (fieldValue(f, 14) + fieldValue(f, 16)) * tick;
        usage.systemTime = (fieldValue(f, 15) + fieldValue(f, 17)) * tick;
        // Field 23 is the virtual size in bytes and field 24 the resident size in pages. E.g. 1000
        // pages of 4096 bytes give 4000 KiB.
        usage.virtualSize = fieldValue(f, 23) >> 10;
        usage.residentSize = (fieldValue(f, 24) * page) >> 10;
        // These two fields are page counts, converted like the resident size.
        usage.swapped = ((fieldValue(f, 36) + fieldValue(f, 37)) * page) >> 10;
    }
    usage.wallClock = now;
}

}  // namespace base
