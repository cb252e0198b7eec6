// Declaration records of a parsed model.
//
// A declarations_t block (global, per template, per block statement) holds
// the scope its names are declared in and lists of the records declared
// there. Lists never move their elements, so bindings carry plain pointers
// to the records as payload; the pointers stay valid while the block lives.
// Each record's first field is its identity binding.
#pragma once

#include <cstdint>
#include <list>
#include <set>
#include <string>
#include <vector>

#include "model/expression.h"
#include "model/symbols.h"
#include "model/type.h"

namespace VESK {

class BlockStatement;

struct variabledef_t {
    binding_t binding;
    expression_t initialiser;  // null when none
};

struct functiondef_t {
    binding_t binding;
    std::set<binding_t> changes;              // bindings the function may write
    std::set<binding_t> depends;              // bindings the function may read
    std::list<variabledef_t> localVariables;  // of all blocks of the body, in order
    BlockStatement* body = nullptr;           // owned; null until the body is built

    functiondef_t() = default;
    functiondef_t(const functiondef_t&) = delete;
    functiondef_t& operator=(const functiondef_t&) = delete;
    ~functiondef_t();
    // Replaces the body, destroying the previous one.
    void setBody(BlockStatement* block);
};

struct progressdef_t {
    expression_t guard;  // may be null
    expression_t measure;
};

struct iodecldef_t {
    std::string instanceName;
    std::vector<expression_t> parameters;
    std::list<expression_t> inputs;   // synchronisations marked '?'
    std::list<expression_t> outputs;  // synchronisations marked '!'
    std::list<expression_t> csp;      // synchronisations without mark
};

struct ganttentry_t {
    scope_t select;
    expression_t condition;
    expression_t value;
};

struct ganttdef_t {
    std::string name;
    scope_t parameters;
    std::list<ganttentry_t> entries;
};

struct declarations_t {
    scope_t scope;
    std::list<variabledef_t> variables;
    std::list<functiondef_t> functions;
    std::list<progressdef_t> progress;
    std::list<iodecldef_t> ioDeclarations;
    std::list<ganttdef_t> ganttCharts;
};

}  // namespace VESK
