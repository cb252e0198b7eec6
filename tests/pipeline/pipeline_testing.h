// Test elements for pipelines: sinks that record what reaches them and
// members that log their calls, shared by the tests of the pipeline framework
// and of the elements built on it.
#pragma once

#include "pipeline/connectable.h"
#include "pipeline/filter.h"
#include "pipeline/sink.h"

#include <string>
#include <utility>
#include <vector>

namespace pipeline_testing {

// A sink that records the items put into it (copies) and answers `answer`.
template <typename T>
class RecordingSink : public pipeline::Sink<T> {
public:
    explicit RecordingSink(bool answer = true) : answer_(answer) {}

    bool put(T* item) override {
        items_.push_back(item != nullptr ? *item : T());
        pointers_.push_back(item);
        return answer_;
    }

    void setAnswer(bool answer) { answer_ = answer; }
    const std::vector<T>& items() const { return items_; }
    const std::vector<T*>& pointers() const { return pointers_; }

private:
    bool answer_;
    std::vector<T> items_;
    std::vector<T*> pointers_;
};

// A member that appends "<name>.<call>" to a shared log for every call and
// "<name>.deleted" when it dies; properties are logged with the key text.
class LoggingMember : public pipeline::Connectable {
public:
    LoggingMember(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    ~LoggingMember() override { log_.push_back(name_ + ".deleted"); }

    void initialise() override { log_.push_back(name_ + ".initialise"); }
    void clear() override { log_.push_back(name_ + ".clear"); }
    void setProperty(const char* key, void*) override { log_.push_back(name_ + "." + key); }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

// A pass-through filter that logs like LoggingMember and forwards every item.
template <typename T>
class LoggingFilter : public pipeline::AbstractFilter<T, T> {
public:
    LoggingFilter(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    ~LoggingFilter() override { log_.push_back(name_ + ".deleted"); }

    void initialise() override { log_.push_back(name_ + ".initialise"); }
    void clear() override { log_.push_back(name_ + ".clear"); }
    void setProperty(const char* key, void*) override { log_.push_back(name_ + "." + key); }
    bool put(T* item) override {
        log_.push_back(name_ + ".put");
        return this->sink_->put(item);
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

}  // namespace pipeline_testing
