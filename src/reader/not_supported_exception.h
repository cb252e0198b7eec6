// Refusal of a builder operation that a builder does not implement.
//
// Holds a private copy of the message. It deliberately does not derive from
// VESK::TypeException: the readers catch only TypeException, so a refusal
// leaves the reader and reaches whoever started the reading.
#pragma once

#include <exception>
#include <string>

namespace VESK {

class NotSupportedException : public std::exception {
public:
    explicit NotSupportedException(const char* message) : message_(message) {}
    ~NotSupportedException() override;
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

}  // namespace VESK
