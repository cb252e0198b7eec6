// A system builder that logs the structural callbacks of the document walk
// and the paths of the position fragments it records, for the tests of the
// XML reader, the walk and the load entry points; and the fixture of the
// system builder's tests: a parsed system with its builder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/system.h"
#include "reader/system_builder.h"

namespace VESK::testing {

class WalkRecorder : public SystemBuilder {
public:
    explicit WalkRecorder(TimedAutomataSystem& system) : SystemBuilder(system) {}

    std::vector<std::string> calls;  // "procBegin P", "procState A 1 0", ...
    std::vector<std::string> paths;  // path of every position fragment started

    void recordPosition(uint32_t position, int32_t offset, int32_t line, const std::string& path) override {
        if (offset == 0 && line == 1) paths.push_back(path);
        SystemBuilder::recordPosition(position, offset, line, path);
    }
    void procBegin(const char* name, bool ta, const std::string& type, const std::string& mode) override {
        calls.push_back(std::string("procBegin ") + name + (ta ? " ta" : " chart"));
        SystemBuilder::procBegin(name, ta, type, mode);
    }
    void procEnd() override {
        calls.push_back("procEnd");
        SystemBuilder::procEnd();
    }
    void procState(const char* name, bool invariant, bool rate) override {
        calls.push_back(std::string("procState ") + name + " " + std::to_string(invariant) + " " +
                        std::to_string(rate));
        SystemBuilder::procState(name, invariant, rate);
    }
    void procStateCommit(const char* name) override {
        calls.push_back(std::string("procStateCommit ") + name);
        SystemBuilder::procStateCommit(name);
    }
    void procStateUrgent(const char* name) override {
        calls.push_back(std::string("procStateUrgent ") + name);
        SystemBuilder::procStateUrgent(name);
    }
    void procStateInit(const char* name) override {
        calls.push_back(std::string("procStateInit ") + name);
        SystemBuilder::procStateInit(name);
    }
    void procBranchpoint(const char* name) override {
        calls.push_back(std::string("procBranchpoint ") + name);
        SystemBuilder::procBranchpoint(name);
    }
    void procEdgeBegin(const char* source, const char* target, bool controllable, const char* action) override {
        calls.push_back(std::string("procEdgeBegin ") + source + " " + target + " " + std::to_string(controllable) +
                        " " + action);
        SystemBuilder::procEdgeBegin(source, target, controllable, action);
    }
    void procEdgeEnd(const char* source, const char* target) override {
        calls.push_back(std::string("procEdgeEnd ") + source + " " + target);
        SystemBuilder::procEdgeEnd(source, target);
    }
    void procGuard() override {
        calls.push_back("procGuard");
        SystemBuilder::procGuard();
    }
    void documentComplete() override {
        calls.push_back("documentComplete");
        SystemBuilder::documentComplete();
    }
};

// Messages of a list of diagnostics, in order.
inline std::vector<std::string> messagesOf(const std::vector<diagnostic_t>& diagnostics) {
    std::vector<std::string> messages;
    for (const diagnostic_t& d : diagnostics) messages.push_back(d.message);
    return messages;
}

// A parsed system and the builder that fills it, with the declarations the
// builder's tests start from and the messages the system recorded.
class BuilderFixture : public ::testing::Test {
protected:
    void globalInt(const char* name) {
        b.typeInt(0);
        b.declVar(name, false);
    }
    void intParameter(const char* name) {
        b.typeInt(0);
        b.declParameter(name, false);
    }
    std::vector<std::string> errors() { return messagesOf(system.errorList()); }
    std::vector<std::string> warnings() { return messagesOf(system.warningList()); }

    TimedAutomataSystem system;
    SystemBuilder b{system};
};

}  // namespace VESK::testing
