// Leak checks by the resident set: run some work many times after a warm-up
// and expect the process's resident set (from /proc/self/statm, 4 KiB pages)
// to have grown by less than 1 MiB. Under the address sanitizer freed memory
// stays in quarantine, so there the growth is measured but not checked.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

// Resident set size in pages.
inline long residentPages() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident;
}

// Runs work() once and expects the resident set to stay flat over it; `over`
// names the work in the failure message ("600 loads").
template <class Work>
void expectResidentSetFlat(Work&& work, const std::string& over) {
    const long before = residentPages();
    work();
    const long grown = residentPages() - before;
#ifndef __SANITIZE_ADDRESS__  // the sanitizer keeps freed memory in quarantine
    EXPECT_LT(grown * 4096, 1L << 20) << "resident set grew by " << grown << " pages over " << over;
#else
    (void)grown;
    (void)over;
#endif
}
