// CheckerNotAvailable: the query's property type has no checker routine in
// this build. A run-time error, so the engine answers the query with an error
// reply and serves on. The message names the kind of property.
#pragma once

#include <stdexcept>
#include <string>

class CheckerNotAvailable : public std::runtime_error {
public:
    explicit CheckerNotAvailable(const std::string& kind)
        : std::runtime_error("Checking " + kind + " properties is not available yet"), kind_(kind) {}

    const std::string& getKind() const { return kind_; }

private:
    std::string kind_;
};
