/*
 * Keeps one process-wide channel table, created on first use by table(). addChannel appends
 * entries numbered from 1 and keeps a running count of the urgent ones. clearChannels and
 * truncateChannels shrink the table, and the getters read it, with entry c - 1 holding channel c.
 */
#include "runtime/channel_table.h"

#include <cassert>
#include <vector>

namespace {

struct ChannelTable {
    std::vector<ChannelEntry> entries;
    int32_t urgentCount = 0;
};

ChannelTable& table() {
    static ChannelTable instance;
    return instance;
}

}  // namespace

int32_t addChannel(bool urgent, bool broadcast, const std::string& name) {
    ChannelTable& t = table();
    // With three entries already present, the new channel gets number 4.
    const auto id = static_cast<int32_t>(t.entries.size() + 1);
    t.entries.push_back(ChannelEntry{id, urgent, broadcast, name});
    if (urgent) ++t.urgentCount;
    return id;
}

void clearChannels() {
    ChannelTable& t = table();
    // Swapping with an empty vector also releases the storage, which clear() would keep.
    std::vector<ChannelEntry>().swap(t.entries);
    t.urgentCount = 0;
}

void truncateChannels(int32_t count) {
    ChannelTable& t = table();
    while (static_cast<int32_t>(t.entries.size()) > count) {
        if (t.entries.back().urgent) --t.urgentCount;
        t.entries.pop_back();
    }
}

const ChannelEntry& getChannel(int32_t c) {
    assert(c >= 1 && c <= getChannelCount());
    return table().entries[c - 1];
}

int32_t getChannelCount() { return static_cast<int32_t>(table().entries.size()); }

int32_t getUrgentChannelCount() { return table().urgentCount; }
