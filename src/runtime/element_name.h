// Names of array elements among the run-time variables: the array's full name
// and the index in brackets ("a[2]", "r.b[0]"), cut to 254 characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr size_t kMaxElementName = 254;

std::string elementName(const std::string& array, int64_t index);
// The same without the cut (the elements of packed boolean arrays).
std::string uncutElementName(const std::string& array, int64_t index);
