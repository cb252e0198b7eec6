// How the command loop answers an exception that leaves a command handler.
//
// Faults in what the client sent are answered with an error reply and the
// loop goes on; only internal faults end the process:
// - Protocol: ProtocolError and InputError. Error reply; nothing else changes.
// - MemoryExhausted: std::bad_alloc. Reply "$memory_exhausted"; the model
//   checker is dropped to give its memory back.
// - Recoverable: every other std::exception that is not a std::logic_error
//   (the OrveltException family, run-time errors of the model, exceptions of
//   the reader or checker about the client's document, query or options).
//   Error reply; the model checker is dropped so the next command starts clean.
// - Internal: std::logic_error (Bug derives from it) and anything that is not
//   a std::exception. Error reply, then exit status 1.
#pragma once

#include <exception>

enum class Fault { Protocol, MemoryExhausted, Recoverable, Internal };

Fault classifyFault(const std::exception& e);
