// Keeps libxml2's own messages off the standard error stream.
//
// libxml2 reports problems through process-wide (per-thread) handlers that
// print on standard error unless replaced; some reports (for instance of an
// input encoding it cannot convert, or of a file it cannot open) go there
// even when a parser or reader context has its own handler. A
// LibxmlSilence replaces both global handlers with ones that drop every
// message for its lifetime, and puts the previous handlers back when it
// goes. Every entry point that runs libxml2 over client input holds one; the
// problems themselves reach the client as load records (a document that
// cannot be read is a failed load), never as libxml2's text.
#pragma once

namespace VESK {

class LibxmlSilence {
public:
    LibxmlSilence();
    ~LibxmlSilence();
    LibxmlSilence(const LibxmlSilence&) = delete;
    LibxmlSilence& operator=(const LibxmlSilence&) = delete;

private:
    void* previousGenericContext_;
    void* previousGeneric_;
    void* previousStructuredContext_;
    void* previousStructured_;
};

}  // namespace VESK
