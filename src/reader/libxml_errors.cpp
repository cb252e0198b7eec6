// libxml2 error handlers that keep its messages (see libxml_errors.h).
#include "reader/libxml_errors.h"

#include <libxml/globals.h>
#include <libxml/xmlerror.h>

namespace VESK {

namespace {

// Generic messages are printf-style fragments that the structured reports
// repeat; they are dropped.
void dropGenericMessage(void*, const char*, ...) {}

}  // namespace

// The current global handlers and contexts are saved before anything is replaced, so the
// destructor can restore them; this object becomes the structured handler's context.
LibxmlErrorCapture::LibxmlErrorCapture()
    : previousGenericContext_(xmlGenericErrorContext),
      previousGeneric_(reinterpret_cast<void*>(xmlGenericError)),
      previousStructuredContext_(xmlStructuredErrorContext),
      previousStructured_(reinterpret_cast<void*>(xmlStructuredError)) {
    xmlSetGenericErrorFunc(nullptr, dropGenericMessage);
    xmlSetStructuredErrorFunc(this, errorHandler);
}

LibxmlErrorCapture::~LibxmlErrorCapture() {
    // Restores in the reverse order of installation.
    xmlSetStructuredErrorFunc(previousStructuredContext_,
                              reinterpret_cast<xmlStructuredErrorFunc>(previousStructured_));
    xmlSetGenericErrorFunc(previousGenericContext_, reinterpret_cast<xmlGenericErrorFunc>(previousGeneric_));
}

void LibxmlErrorCapture::errorHandler(void* context, _xmlError* error) {
    auto* capture = static_cast<LibxmlErrorCapture*>(context);
    // Only reports at XML_ERR_ERROR or above count, and only the first one: once firstError_ is
    // set, later reports are ignored.
    if (!capture || !error || error->level < XML_ERR_ERROR || !capture->firstError_.empty()) return;
    std::string message = error->message ? error->message : "XML error";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    capture->firstError_ = message.empty() ? "XML error" : message;
}

}  // namespace VESK
