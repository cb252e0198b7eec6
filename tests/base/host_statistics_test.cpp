/*
 * Tests readers of host memory figures and of one process's usage, each taking a file path so that
 * prepared text can be fed in. The memory reader scans keyed lines with optional unit words. The
 * usage reader takes numbered stat fields and converts ticks and pages with units from
 * setSystemUnits or cacheSystemUnits. Each test rewrites one temporary file, and TearDown removes
 * it and caches the real units again so that setSystemUnits does not leak into later tests.
 */
#include "base/host_statistics.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Writes texts to a private temporary file and removes it afterwards.
class HostStatistics : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/orvelt-stat-XXXXXX";
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        path_ = name;
    }
    void TearDown() override {
        std::remove(path_.c_str());
        base::cacheSystemUnits();
    }
    const char* file(const std::string& text) {
        std::ofstream(path_, std::ios::trunc) << text;
        return path_.c_str();
    }

    std::string path_;
};

std::string meminfo(const std::string& totalLine, bool withBuffers = true) {
    return totalLine +
           "MemFree:         1000 kB\n"
           "MemAvailable:    9999 kB\n" +
           (withBuffers ? "Buffers:          200 kB\n" : "") +
           "Cached:          3000 kB\n"
           "SwapCached:         0 kB\n"
           "SwapTotal:       4000 kB\n"
           "SwapFree:        3500 kB\n";
}

// free is MemFree plus Buffers (1000 + 200 = 1200), and MemAvailable is unused; totalWithSwap is
// 16000 + 4000 = 20000 and freeWithSwap is 1200 + 3500 = 4700.
TEST_F(HostStatistics, ReadsTheSixKeys) {
    HostMemory m;
    base::readHostMemory(m, file(meminfo("MemTotal:       16000 kB\n")));
    EXPECT_EQ(m.total, 16000u);
    EXPECT_EQ(m.free, 1200u);
    EXPECT_EQ(m.cached, 3000u);
    EXPECT_EQ(m.swapTotal, 4000u);
    EXPECT_EQ(m.swapFree, 3500u);
    EXPECT_EQ(m.totalWithSwap, 20000u);
    EXPECT_EQ(m.freeWithSwap, 4700u);
}

TEST_F(HostStatistics, UnitWordsScaleTheValue) {
    struct Case {
        const char* line;
        uint64_t total;
    };
    // Results are in kB: mb multiplies by 1024, gb by 1048576, b divides by 1024 (2048 b gives 2),
    // no unit leaves the number as it is, and tabs or spaces may precede the unit.
    const Case cases[] = {
        {"MemTotal: 1 mb\n", 1024}, {"MemTotal: 2048 b\n", 2}, {"MemTotal: 1 gb\n", 1048576},
        {"MemTotal:\t77 kB\n", 77}, {"MemTotal: 5\n", 5},      {"MemTotal: 3 \t mb\n", 3072},
    };
    for (const Case& c : cases) {
        HostMemory m;
        base::readHostMemory(m, file(meminfo(c.line)));
        EXPECT_EQ(m.total, c.total) << c.line;
    }
}

TEST_F(HostStatistics, MissingKeyOrFileGivesZeros) {
    HostMemory m;
    m.total = 5;
    // Without the Buffers line, every figure becomes zero, overwriting the earlier 5, just as with
    // a missing file.
    base::readHostMemory(m, file(meminfo("MemTotal: 100 kB\n", false)));
    EXPECT_EQ(m.total, 0u);
    EXPECT_EQ(m.totalWithSwap, 0u);
    EXPECT_EQ(m.free, 0u);

    m.total = 5;
    base::readHostMemory(m, "/nonexistent/meminfo");
    EXPECT_EQ(m.total, 0u);
    EXPECT_EQ(m.totalWithSwap, 0u);
    EXPECT_EQ(m.swapTotal, 0u);
}

TEST_F(HostStatistics, LineWithoutDigitLeavesKeyUnfound) {
    HostMemory m;
    base::readHostMemory(m, file(meminfo("MemTotal: none\nMemTotal: 640 kB\n")));
    EXPECT_EQ(m.total, 640u);
}

TEST_F(HostStatistics, ThisHostHasMemory) {
    HostMemory m;
    base::readHostMemory(m);
    EXPECT_GT(m.total, 0u);
    EXPECT_GE(m.totalWithSwap, m.total);
}

// A stat line with field k holding k * 10, except the fields set below.
std::string statLine(const std::string& name) {
    std::string line = "1234 " + name;
    for (int k = 3; k <= 52; ++k) {
        long long v = k * 10;
        if (k == 14) v = 250;
        if (k == 16) v = 50;
        if (k == 15) v = 20;
        if (k == 17) v = 5;
        if (k == 23) v = 1048576;
        if (k == 24) v = 100;
        if (k == 36 || k == 37) v = 0;
        line += " " + std::to_string(v);
    }
    return line + "\n";
}

// User time is fields 14 and 16 (250 + 50 ticks) and system time is fields 15 and 17 (20 + 5), at
// 10 ms per tick: 3000 and 250. Field 23, 1048576 bytes, gives 1024 kB, and field 24, 100 pages of
// 4096 bytes, gives 400 kB. The name containing a space and an inner ')' shows that fields are
// counted after the last ')'.
TEST_F(HostStatistics, ProcessUsageFromStatFields) {
    base::setSystemUnits(10, 4096);
    for (const char* name : {"(orvelt-engine)", "(a b) c)"}) {
        ProcessUsage u;
        base::readProcessUsage(u, file(statLine(name)));
        EXPECT_EQ(u.userTime, 3000u) << name;
        EXPECT_EQ(u.systemTime, 250u) << name;
        EXPECT_EQ(u.virtualSize, 1024u) << name;
        EXPECT_EQ(u.residentSize, 400u) << name;
        EXPECT_EQ(u.swapped, 0u) << name;
        EXPECT_GT(u.wallClock, 1600000000000u) << name;
    }
}

TEST_F(HostStatistics, UnitsNotCachedGiveZeroTimesAndPages) {
    // Zero units make the tick and page figures zero, while virtualSize comes from bytes and needs
    // no unit.
    base::setSystemUnits(0, 0);
    ProcessUsage u;
    base::readProcessUsage(u, file(statLine("(x)")));
    EXPECT_EQ(u.userTime, 0u);
    EXPECT_EQ(u.systemTime, 0u);
    EXPECT_EQ(u.residentSize, 0u);
    EXPECT_EQ(u.virtualSize, 1024u);
}

TEST_F(HostStatistics, UnreadableStatKeepsFiguresButSetsClock) {
    ProcessUsage u;
    u.userTime = 7;
    u.virtualSize = 8;
    base::readProcessUsage(u, "/nonexistent/stat");
    EXPECT_EQ(u.userTime, 7u);
    EXPECT_EQ(u.virtualSize, 8u);
    EXPECT_GT(u.wallClock, 1600000000000u);
}

TEST_F(HostStatistics, ThisProcessHasASize) {
    base::cacheSystemUnits();
    EXPECT_GT(base::millisecondsPerTick(), 0);
    EXPECT_GT(base::pageSize(), 0);
    ProcessUsage u;
    base::readProcessUsage(u);
    EXPECT_GT(u.virtualSize, 0u);
    EXPECT_GT(u.residentSize, 0u);
}

// The throttle of progress records measures elapsed time on this clock:
// readings never go back, and a busy loop sees it move.
TEST_F(HostStatistics, MonotonicClockMovesForward) {
    const int64_t first = base::monotonicMilliseconds();
    int64_t last = first;
    while (last < first + 2) {
        const int64_t now = base::monotonicMilliseconds();
        ASSERT_GE(now, last);
        last = now;
    }
}

}  // namespace
