// The process-wide channel table.
//
// Every channel of the compiled model has one ChannelEntry; channels are
// numbered from 1 in the order the compiler adds them, and entry c - 1
// describes channel c. Edges, locations, processes and the priority relation
// name channels by that number (0 stands for "no channel" or the default
// priority level). The table also counts the urgent channels, so that states
// can skip the urgency tests when a model has none. The table is cleared when
// the server drops its model (server/process_tables.h).
#pragma once

#include <cstdint>
#include <string>

struct ChannelEntry {
    int32_t id;  // channel number: entry index + 1
    bool urgent;
    bool broadcast;
    std::string name;
};

// Appends a channel and answers its number (entry count + 1).
int32_t addChannel(bool urgent, bool broadcast, const std::string& name);
// Releases every entry and resets the urgent count, so numbering restarts at 1.
void clearChannels();
// Drops the entries after the first count (a model compiled for one query
// and gone again); the urgent count follows. Pre: 0 <= count.
void truncateChannels(int32_t count);
// Entry of channel c. Pre: 1 <= c <= getChannelCount() (no range check).
const ChannelEntry& getChannel(int32_t c);
int32_t getChannelCount();
// Urgent channels added since the last clearing.
int32_t getUrgentChannelCount();
