/*
 * Sizes a simulating decorator's scratch buffers by the System's word counts and fills them from
 * the wrapped state.
 */
#include "runtime/state_decorator.h"

#include "runtime/system.h"

// The fixed parts of a discrete state's arrays have the System's sizes.
int32_t SimulatingStateDecorator::variableWords(PublicState& state) { return state.getSystem()->getStateWords(); }

int32_t SimulatingStateDecorator::metaWords(PublicState& state) { return state.getSystem()->getMetaWords(); }

SimulatingStateDecorator::SimulatingStateDecorator(PublicState* wrapped, int32_t* variableBuffer, int32_t* metaBuffer)
    : ConstStateDecorator(wrapped), variableBuffer_(variableBuffer), metaBuffer_(metaBuffer) {
    // Copied at construction, so writes through the decorator change only the caller's buffers,
    // never the wrapped state's arrays.
    copyWords(variableBuffer_, wrapped->getMutableVariables(), variableWords(*wrapped));
    copyWords(metaBuffer_, wrapped->getMetaVariables(), metaWords(*wrapped));
}
