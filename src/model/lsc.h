// Live-sequence-chart elements of a chart template.
//
// Instance lines, messages, conditions and updates are kept by the chart
// template in double-ended queues that never move their elements, so the
// plain pointers between them stay valid while the template lives.
// Simregions group the elements found at one place of the chart and cuts
// group simregions; both only refer to the chart's records, never own them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/expression.h"
#include "model/instance.h"

namespace VESK {

struct templatedef_t;

struct instancelinedef_t : instancedef_t {
    int32_t number = 0;  // position of the line in its chart, from 0
};

struct messagedef_t {
    int32_t number = -1;
    int32_t location = 0;
    instancelinedef_t* src = nullptr;
    instancelinedef_t* dst = nullptr;
    expression_t label;
    bool isInPrechart = false;
};

struct conditiondef_t {
    int32_t number = -1;
    int32_t location = 0;
    std::vector<instancelinedef_t*> anchors;
    expression_t label;
    bool isInPrechart = false;
    bool isHot = false;
};

struct lscupdatedef_t {
    int32_t number = -1;
    int32_t location = 0;
    instancelinedef_t* anchor = nullptr;
    expression_t label;
    bool isInPrechart = false;
};

// The elements at one place of a chart; each part may be unset.
struct simregiondef_t {
    int32_t number = 0;
    const messagedef_t* message = nullptr;
    const conditiondef_t* condition = nullptr;
    const lscupdatedef_t* update = nullptr;

    bool hasMessage() const { return message != nullptr; }
    bool hasCondition() const { return condition != nullptr; }
    bool hasUpdate() const { return update != nullptr; }
    // The parts; an unset part reads as an empty record numbered -1.
    const messagedef_t& getMessage() const;
    const conditiondef_t& getCondition() const;
    const lscupdatedef_t& getUpdate() const;
    // Location of the message, else the condition, else the update; -1 when none.
    int32_t getLoc() const;
    // Prechart flag of the message, else the condition, else the update.
    bool prechartFlag() const;
};

struct cutdef_t {
    int32_t value = 0;  // assigned by the observer translation
    std::vector<simregiondef_t> simregions;

    bool allInPrechart() const;
    bool allInPrechartWith(const simregiondef_t& extra) const;
    // Removes the first simregion numbered like the given one, if any.
    void eraseSimregion(const simregiondef_t& region);
    // Same size and every number matched by a distinct simregion of the other.
    bool sameAs(const cutdef_t& other) const;
};

// The simregions touching the line, ordered by location.
std::vector<simregiondef_t> selectSimregionsFor(const instancelinedef_t& line,
                                                const std::vector<simregiondef_t>& regions);

}  // namespace VESK
