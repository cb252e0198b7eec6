// Exceptions of model construction.
//
// TypeException carries a message key with its placeholders filled in (such
// as "$Duplicate_definition_of %1%" with the name in place); the readers catch
// it around every construct and record it as an error. NoParentException is
// thrown when the enclosing scope of a root scope is asked for.
#pragma once

#include <boost/format.hpp>
#include <exception>
#include <stdexcept>
#include <string>

namespace VESK {

class TypeException : public std::runtime_error {
public:
    explicit TypeException(const std::string& message) : std::runtime_error(message) {}
    explicit TypeException(const boost::format& message) : std::runtime_error(message.str()) {}
};

class NoParentException : public std::exception {};

}  // namespace VESK
