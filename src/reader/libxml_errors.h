// Keeps libxml2's own messages off the standard error stream.
//
// libxml2 reports problems through process-wide (per-thread) handlers that
// print on standard error unless replaced; some reports (for instance of an
// input encoding it cannot convert) go there even when a parser or reader
// has its own handler. A LibxmlErrorCapture replaces both global handlers
// for its lifetime, keeps the first error libxml2 reported, and puts the
// previous handlers back when it goes. Every entry point that runs libxml2
// over client input holds one. Pass errorHandler() to a reader's or parser
// context's structured error handler so that its reports land here too.
#pragma once

#include <string>

struct _xmlError;

namespace VESK {

class LibxmlErrorCapture {
public:
    LibxmlErrorCapture();
    ~LibxmlErrorCapture();
    LibxmlErrorCapture(const LibxmlErrorCapture&) = delete;
    LibxmlErrorCapture& operator=(const LibxmlErrorCapture&) = delete;

    // The first error's message without its trailing line feed; empty when
    // none was reported. Warnings are not kept.
    const std::string& firstError() const { return firstError_; }

    // Structured handler with a LibxmlErrorCapture* as its context.
    static void errorHandler(void* capture, _xmlError* error);

private:
    std::string firstError_;
    void* previousGenericContext_;
    void* previousGeneric_;
    void* previousStructuredContext_;
    void* previousStructured_;
};

}  // namespace VESK
