// Support of the reader's tests: parsing one fragment into a recording
// builder, and a statement builder that declares as the system builder does.
#pragma once

#include "reader/parse_drivers.h"
#include "reader/statement_builder.h"
#include "reader/syntax.h"
#include "recording_builder.h"

#include <string>
#include <vector>

namespace test_reader {

struct Parsed {
    int result;
    std::vector<std::string> calls;   // with ranges
    std::vector<std::string> names;   // without ranges
    std::vector<std::string> errors;  // with ranges
};

inline Parsed parseWith(RecordingBuilder& builder, const std::string& text, int part, bool newSyntax = true) {
    const int result = VESK::readFragment(text.c_str(), builder, newSyntax, part, "doc/path");
    return {result, builder.calls, builder.names(), builder.errors};
}

inline Parsed parse(const std::string& text, int part, bool newSyntax = true) {
    RecordingBuilder builder;
    return parseWith(builder, text, part, newSyntax);
}

// Error messages without their ranges.
inline std::vector<std::string> messages(const Parsed& parsed) {
    std::vector<std::string> result;
    for (const std::string& e : parsed.errors) result.push_back(e.substr(0, e.rfind(" @")));
    return result;
}

inline bool contains(const std::vector<std::string>& list, const std::string& item) {
    for (const std::string& s : list)
        if (s == item) return true;
    return false;
}

// Enters variables and functions the way the system builder does: into the
// innermost frame and the function's locals inside a function, else into
// the current template's or the global declarations.
class DeclaringBuilder : public VESK::StatementBuilder {
public:
    using VESK::StatementBuilder::StatementBuilder;

    VESK::variabledef_t& addVariable(const VESK::type_t& type, const char* name,
                                     const VESK::expression_t& initialiser) override {
        if (currentFunction != nullptr)
            return system.declareLocalVariable(*currentFunction, frames.back(), type, name, initialiser);
        return system.declareVariable(declarations(), type, name, initialiser);
    }

    bool addFunction(const VESK::type_t& type, const char* name) override {
        VESK::functiondef_t* record = nullptr;
        const bool fresh = system.declareFunction(declarations(), type, name, record);
        currentFunction = record;
        return fresh;
    }

    void beginTemplate(VESK::templatedef_t* templ) {
        currentTemplate = templ;
        enterScope(templ->declarations.scope);
    }

    VESK::functiondef_t* function() const { return currentFunction; }

private:
    VESK::declarations_t& declarations() {
        return currentTemplate != nullptr ? currentTemplate->declarations : system.globalDeclarations();
    }
};

}  // namespace test_reader
