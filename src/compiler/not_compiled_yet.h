// The error a compile step raises when the model holds something that the
// compiler cannot translate yet. No compile step raises it at present; it
// stays for translations added later.
//
// It is neither a model fault (CompileError) nor an internal one (Bug): the
// model is fine and the engine is sound, the translation is missing. The
// command server answers it with an error reply and serves on.
#pragma once

#include <stdexcept>
#include <string>

class NotCompiledYet : public std::runtime_error {
public:
    // what: the thing in plural, e.g. "Functions"; the message reads
    // "Functions are not compiled yet".
    explicit NotCompiledYet(const std::string& what) : std::runtime_error(what + " are not compiled yet") {}
};
