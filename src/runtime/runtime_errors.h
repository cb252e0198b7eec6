// Exceptions of the run-time model.
//
// Plain value classes over the standard exception classes; what() gives the
// message. Positions are character offsets into the model text; a raiser that
// has no position passes (0, kWholeText), the whole text.
//
//   Bug                             internal inconsistency (a logic error)
//   RuntimeError                    a limit of the run-time model was exceeded
//   InitialStateUndefinedException  an invariant of the initial state fails
//   CannotEvaluateExpression        evaluation failed; carries the span of the
//                                   expression, a context text (a clock or
//                                   variable name) and the number of the
//                                   symbolic state it failed on (-1: none)
//   CompileError                    a model fault found while compiling
#pragma once

#include <boost/format.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

class Bug : public std::logic_error {
public:
    explicit Bug(const std::string& message) : std::logic_error(message) {}
    explicit Bug(const char* message) : std::logic_error(message) {}
    explicit Bug(const boost::format& message) : std::logic_error(message.str()) {}
};

class RuntimeError : public std::runtime_error {
public:
    explicit RuntimeError(const std::string& message) : std::runtime_error(message) {}
};

class InitialStateUndefinedException : public std::runtime_error {
public:
    InitialStateUndefinedException() : std::runtime_error("The initial state is undefined") {}
};

// Start and end of the whole model text: the span of an item without a position.
constexpr int32_t kWholeText = 2147483647;

class CannotEvaluateExpression : public std::runtime_error {
public:
    CannotEvaluateExpression(const std::string& message, int32_t start, int32_t end,
                             std::string context = std::string(), int32_t index = -1)
        : std::runtime_error(message), start_(start), end_(end), index_(index), context_(std::move(context)) {}
    CannotEvaluateExpression(const CannotEvaluateExpression&) = default;
    CannotEvaluateExpression& operator=(const CannotEvaluateExpression&) = default;
    ~CannotEvaluateExpression() override = default;

    std::pair<int32_t, int32_t> getPosition() const { return {start_, end_}; }
    const std::string& getContext() const { return context_; }
    // Number of the symbolic state the evaluation failed on, -1 when none.
    int32_t getIndex() const { return index_; }
    void setIndex(int32_t index) { index_ = index; }

private:
    int32_t start_;
    int32_t end_;
    int32_t index_;
    std::string context_;
};

class CompileError : public std::runtime_error {
public:
    CompileError(const std::string& message, int32_t start, int32_t end)
        : std::runtime_error(message), start_(start), end_(end) {}

    std::pair<int32_t, int32_t> getPosition() const { return {start_, end_}; }

private:
    int32_t start_;
    int32_t end_;
};
