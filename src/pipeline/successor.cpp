// The process-wide empty transition; see successor.h.
#include "pipeline/successor.h"

const Edge* const kEmptyTransition[1] = {nullptr};
