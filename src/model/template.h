// Template records: locations, branchpoints, edges and the template itself
// (an automaton, a chart or a dynamic template). Records live in
// double-ended queues that never move their elements; bindings carry plain
// pointers to them as payload.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "model/declarations.h"
#include "model/instance.h"
#include "model/lsc.h"

namespace VESK {

struct locationdef_t {
    binding_t binding;
    expression_t invariant;
    expression_t expRate;   // exponential rate
    expression_t costRate;  // set by the type checker from the invariant
    int32_t number = 0;     // position in the template, from 0
};

struct branchpointdef_t {
    binding_t binding;
    int32_t number = 0;
};

struct edgedef_t {
    int32_t number = 0;
    bool controllable = true;
    std::string actname;
    locationdef_t* src = nullptr;      // null when the source is a branchpoint
    branchpointdef_t* srcb = nullptr;  // null when the source is a location
    locationdef_t* dst = nullptr;      // null when the target is a branchpoint
    branchpointdef_t* dstb = nullptr;  // null when the target is a location
    scope_t select;                    // select variables; null until set
    expression_t guard;
    expression_t assign;
    expression_t sync;                  // null when the edge does not synchronise
    expression_t prob;                  // branch weight
    std::vector<int32_t> selectValues;  // values chosen for the select variables
};

struct templatedef_t : instancedef_t {
    declarations_t declarations;  // scope nested in the global scope, parameters first
    binding_t init;               // initial location; null until set
    std::deque<locationdef_t> locations;
    std::deque<branchpointdef_t> branchpoints;
    std::deque<edgedef_t> edges;
    std::vector<expression_t> compilerExpressions;  // appended by the compiler
    bool isTA = true;                               // automaton template; false for a chart
    std::deque<instancelinedef_t> instanceLines;
    std::deque<messagedef_t> messages;
    std::deque<lscupdatedef_t> updates;
    std::deque<conditiondef_t> conditions;
    std::string type;  // chart type attribute
    std::string mode;  // chart mode attribute
    bool hasPrechart = false;
    bool isDynamic = false;
    int32_t dynamicIndex = 0;
    int32_t isDefined = 0;  // 1 once the body of a template declared ahead is read

    // Declares a location; throws TypeException("$Duplicate_definition_of
    // NAME") after adding it when the name was already in the template scope.
    locationdef_t& declareLocation(const std::string& name, const expression_t& invariant, const expression_t& expRate);
    branchpointdef_t& declareBranchpoint(const std::string& name);
    edgedef_t& declareEdge(const binding_t& source, const binding_t& target, bool controllable,
                           const std::string& actname);
    // Appends copies of the source's variable records (same bindings) to the
    // target's variables and the bindings to the target's scope.
    static void absorbVariables(const templatedef_t& source, templatedef_t& target);

    instancelinedef_t& newInstanceLine();
    messagedef_t& declareMessage(const binding_t& source, const binding_t& target, int32_t location, bool inPrechart);
    conditiondef_t& declareCondition(const std::vector<binding_t>& anchors, int32_t location, bool inPrechart,
                                     bool hot);
    lscupdatedef_t& declareLscUpdate(const binding_t& anchor, int32_t location, bool inPrechart);
    bool isInvariantChart() const;
    std::vector<simregiondef_t> buildSimregions() const;
};

}  // namespace VESK
