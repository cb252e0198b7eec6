// Fuzz harness of the model document loader: the input is a model document,
// loaded as the engine loads one (new syntax) and answered with the reply of
// a failed load, which quotes the text of every diagnostic's element.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "model/system.h"
#include "reader/load.h"
#include "server/model_replies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The engine hands the loader a NUL-terminated text: a NUL byte ends it.
    std::string document(reinterpret_cast<const char*>(data), size);
    VESK::TimedAutomataSystem system;
    VESK::loadXmlBuffer(document.c_str(), system, true);
    std::ostringstream reply;
    server::writeLoadFailure(reply, document, system.errorList(), system.warningList());
    return 0;
}
