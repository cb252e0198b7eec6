/*
 * Builds bracketed element names, cut to kMaxElementName characters unless the uncut form is asked
 * for.
 */
#include "runtime/element_name.h"

std::string uncutElementName(const std::string& array, int64_t index) {
    std::string name;
    // The 22 extra characters cover both brackets and the longest 64-bit index with its sign,
    // which is 20 characters.
    name.reserve(array.size() + 22);
    name.append(array).append(1, '[').append(std::to_string(index)).append(1, ']');
    return name;
}

std::string elementName(const std::string& array, int64_t index) {
    std::string name = uncutElementName(array, index);
    if (name.size() > kMaxElementName) name.resize(kMaxElementName);
    return name;
}
