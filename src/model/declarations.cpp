// Function records own their body block.
#include "model/declarations.h"

#include "model/statement.h"

namespace VESK {

functiondef_t::~functiondef_t() { delete body; }

void functiondef_t::setBody(BlockStatement* block) {
    if (block == body) return;
    delete body;
    body = block;
}

}  // namespace VESK
