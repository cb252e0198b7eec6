// The fixed XML text with which getOptionsInfo describes the options.
#pragma once

#include <string_view>

// One line of XML, without a newline; it does not follow the current options.
std::string_view optionsDescription();
