/*
 * Writes the Zeno-run message, naming the ZenoGuard step window, into the caller's feedback text.
 */
#include "smc/zeno_guard.h"

namespace smc {

void reportZenoRun(std::string* feedback) {
    if (feedback == nullptr) return;
    *feedback = "Run exceeds " + std::to_string(ZenoGuard::kStepWindow) + " steps: probably Zeno behavior.\n";
}

}  // namespace smc
