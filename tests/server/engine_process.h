// Runs the engine binary on one session, as the client would: the session
// text on standard input; standard output, standard error, the exit status
// and the wall-clock time are collected. The binary's path comes from the
// build (ORVELT_ENGINE_BINARY).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace engine_process {

struct Run {
    std::string out;
    std::string err;
    int status = -1;  // the exit status; -1 when the engine did not exit normally
    double seconds = 0;
};

inline std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// stackKiB, when not 0, sets the engine's stack limit (the default is 8192).
inline Run runEngine(const std::string& session, unsigned stackKiB = 0) {
    char directory[] = "/tmp/orvelt-session-XXXXXX";
    if (!mkdtemp(directory)) return {};
    const std::string base(directory);
    const std::string in = base + "/in", out = base + "/out", err = base + "/err";
    std::ofstream(in, std::ios::binary) << session;
    const std::string limit = stackKiB == 0 ? std::string() : "ulimit -s " + std::to_string(stackKiB) + " && ";
    const std::string command = limit + "'" + ORVELT_ENGINE_BINARY + "' < " + in + " > " + out + " 2> " + err;
    const auto start = std::chrono::steady_clock::now();
    const int raw = std::system(command.c_str());
    Run run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = readWhole(out);
    run.err = readWhole(err);
    std::remove(in.c_str());
    std::remove(out.c_str());
    std::remove(err.c_str());
    rmdir(directory);
    return run;
}

}  // namespace engine_process
