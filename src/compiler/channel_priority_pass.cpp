// The channel priority pass of the compile driver, and the channel numbers
// one entry of a priority declaration names.
//
// Channel 0 is the default level; the model's channels are 1..n in the
// channel table. Within one declaration, entries separated by ',' share a
// level and every '<' raises the level: the channels of the higher level get
// priority over those of the level just below.
#include "compiler/compiler.h"

#include "model/system.h"
#include "runtime/channel_table.h"
#include "runtime/runtime_errors.h"

using namespace VESK;

void Compiler::compileChannelPriorities() {
    system_->flags.prioritiesDeclared = true;
    std::vector<bool> mentioned(static_cast<size_t>(getChannelCount()) + 1, false);
    system_->setChannelPriority({}, {});  // sizes the relation
    const std::list<chanprioritydef_t>& declarations = parsed_->chanPriorityList();
    for (const chanprioritydef_t& declaration : declarations) {
        std::vector<int32_t> previous;
        std::vector<int32_t> current;
        resolvePriorityEntry(declaration.head, current, mentioned);
        for (const auto& [separator, entry] : declaration.entries) {
            if (separator == '<') {
                system_->setChannelPriority(current, previous);
                previous = std::move(current);
                current.clear();
            }
            resolvePriorityEntry(entry, current, mentioned);
        }
        system_->setChannelPriority(current, previous);
    }
    if (switches_.forceFullPriorityOrder) {
        if (declarations.size() > 1) {
            throw CompileError("$Priority_declaration_must_be_on_single_line", 0, kWholeText);
        }
        if (!mentioned[0] && !declarations.empty()) {
            std::vector<int32_t> current;
            resolvePriorityEntry(declarations.front().head, current, mentioned);
            system_->setChannelPriority(current, {0});
            mentioned[0] = true;
        }
    }
    if (mentioned[0]) system_->closePriorities(mentioned);
    std::string message;
    if (!system_->checkPriorities(message)) throw CompileError(message, 0, kWholeText);
    // A model decides whether its order is total, so a partial one is a
    // fault of the model, reported like the other priority faults.
    if (switches_.forceFullPriorityOrder && !system_->hasTotalPriorityOrder()) {
        throw CompileError("Priority-order not total", 0, kWholeText);
    }
}

void Compiler::resolvePriorityEntry(const expression_t& e, std::vector<int32_t>& out, std::vector<bool>& mentioned) {
    if (e.isNull()) {
        mentioned[0] = true;
        out.push_back(0);
        return;
    }
    std::vector<int32_t> ints;
    std::vector<double> doubles;
    evaluateValues(e, ints, doubles, false);
    if (ints.empty()) throw Bug("Priority entry without a channel value");
    enumerateChannels(ints.front(), e.typeOf(), out, mentioned);
}

int32_t Compiler::enumerateChannels(int32_t channel, const type_t& type, std::vector<int32_t>& out,
                                    std::vector<bool>& mentioned) {
    if (type.hasKind(NK_ARRAY)) {
        const auto [lower, upper] = type.indexType().bounds();
        const int32_t from = evaluateConstant(lower);
        const int32_t to = evaluateConstant(upper);
        for (int64_t i = from; i <= to; ++i) channel = enumerateChannels(channel, type.elementType(), out, mentioned);
        return channel;
    }
    if (channel < 0 || static_cast<size_t>(channel) >= mentioned.size()) {
        throw Bug("Priority entry names no channel: " + std::to_string(channel));
    }
    mentioned[static_cast<size_t>(channel)] = true;
    out.push_back(channel);
    return channel + 1;
}
