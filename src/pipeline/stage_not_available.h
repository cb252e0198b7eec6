// StageNotAvailable: a registry entry names a stage class this build lacks.
//
// Raised by the default factory of such a class when a search asks for the
// stage; a run-time error, so the engine answers the request with an error
// and serves on. The message names the class and the stage name.
#pragma once

#include <stdexcept>
#include <string>

class StageNotAvailable : public std::runtime_error {
public:
    StageNotAvailable(const std::string& className, const std::string& stageName)
        : std::runtime_error(className + " (stage \"" + stageName + "\") is not available yet"),
          className_(className) {}

    const std::string& getClassName() const { return className_; }

private:
    std::string className_;
};
