// libxml2 error handlers that drop its messages (see libxml_silence.h).
#include "reader/libxml_silence.h"

#include <libxml/globals.h>
#include <libxml/xmlerror.h>

namespace VESK {

namespace {

void dropGenericMessage(void*, const char*, ...) {}
void dropStructuredError(void*, xmlErrorPtr) {}

}  // namespace

// Saves the current handlers and contexts first so the destructor can put them back; both
// replacements discard everything, so they are installed with a null context.
LibxmlSilence::LibxmlSilence()
    : previousGenericContext_(xmlGenericErrorContext),
      previousGeneric_(reinterpret_cast<void*>(xmlGenericError)),
      previousStructuredContext_(xmlStructuredErrorContext),
      previousStructured_(reinterpret_cast<void*>(xmlStructuredError)) {
    xmlSetGenericErrorFunc(nullptr, dropGenericMessage);
    xmlSetStructuredErrorFunc(nullptr, dropStructuredError);
}

LibxmlSilence::~LibxmlSilence() {
    // Restores the structured handler and then the generic one, the reverse of the constructor's
    // order.
    xmlSetStructuredErrorFunc(previousStructuredContext_,
                              reinterpret_cast<xmlStructuredErrorFunc>(previousStructured_));
    xmlSetGenericErrorFunc(previousGenericContext_, reinterpret_cast<xmlGenericErrorFunc>(previousGeneric_));
}

}  // namespace VESK
