// Parses one fragment into a recording builder.
#pragma once

#include "reader/parse_drivers.h"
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

inline Parsed parseWith(RecordingBuilder& builder, const std::string& text, int part,
                        bool newSyntax = true)
{
    const int result = VESK::readFragment(text.c_str(), builder, newSyntax, part, "doc/path");
    return {result, builder.calls, builder.names(), builder.errors};
}

inline Parsed parse(const std::string& text, int part, bool newSyntax = true)
{
    RecordingBuilder builder;
    return parseWith(builder, text, part, newSyntax);
}

// Error messages without their ranges.
inline std::vector<std::string> messages(const Parsed& parsed)
{
    std::vector<std::string> result;
    for (const std::string& e : parsed.errors)
        result.push_back(e.substr(0, e.rfind(" @")));
    return result;
}

inline bool contains(const std::vector<std::string>& list, const std::string& item)
{
    for (const std::string& s : list)
        if (s == item)
            return true;
    return false;
}

}  // namespace test_reader
