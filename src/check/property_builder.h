// PropertyBuilder: turns query text into classified properties.
//
// A statement builder of the model reader over the loaded parsed system: the
// query grammar drives it, the inherited expression machinery builds each
// property's expression, and property() takes the finished expression off the
// fragment stack, type-checks it with the embedded checker, refuses the forms
// this engine cannot check on the model at hand, appends a PropertyEntry and
// classifies it (typeProperty).
//
// Refusals are VESK::TypeExceptions, which the parser records as errors of
// the parsed system at the current source range; problems the type checker
// finds are diagnostics of the parsed system as well. The caller reads the
// errors there and accepts the list only when there are none.
//
// Invariant: every entry's index is its position in the list. An entry whose
// classification was refused stays in the list (its error is recorded).
// Owner: whoever asked the model checker for it (counted handle); it lives
// for one query command. The parsed system must outlive it, and the global
// channel table must hold the channels of the compiled current model.
#pragma once

#include "base/object.h"
#include "check/property_entry.h"
#include "model/expression.h"
#include "model/system.h"
#include "reader/statement_builder.h"
#include "typecheck/type_checker.h"

#include <cstdio>
#include <vector>

class PropertyBuilder : public VESK::StatementBuilder, public base::Object {
public:
    explicit PropertyBuilder(VESK::TimedAutomataSystem& system);
    ~PropertyBuilder() override;

    // Empties the list and reads the text with the query syntax (the builder
    // interface's parse). Errors go to the parsed system; parseResult gives
    // the reader's answer (0 parsed, -1 abandoned).
    void parse(const char* text) override;
    // The same for a query file.
    void parseFile(FILE* file);
    int parseResult() const { return parseResult_; }

    const std::vector<PropertyEntry>& getProperties() const { return properties_; }

    // Builder callbacks.
    void property() override;
    void scenario(const char* name) override;
    bool isPropertyBuilder() override { return true; }
    // Queries declare nothing: both throw VESK::NotSupportedException.
    VESK::variabledef_t& addVariable(const VESK::type_t& type, const char* name,
                                     const VESK::expression_t& initialiser) override;
    bool addFunction(const VESK::type_t& type, const char* name) override;

    // Sets the type of the last entry from the kind of the property's top
    // node, then applies the model restrictions of the accepted kind; throws
    // VESK::TypeException on refusal. Pre: the list is not empty.
    virtual void typeProperty(const VESK::expression_t& property);

private:
    void refuseForModel(const VESK::expression_t& property, VESK::nodekind_t kind) const;
    void appendEntry(const VESK::expression_t& property);
    void checkStatisticalModel() const;

    VESK::TypeChecker checker_;
    std::vector<PropertyEntry> properties_;
    int parseResult_ = 0;
};

// Whether the expression contains the "deadlock" atom anywhere.
bool containsDeadlock(const VESK::expression_t& expression);
