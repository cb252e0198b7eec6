/*
 * Supplies the engine's progress sources as one function-local static object, built on first use,
 * whose clock and figures come from the base host readers.
 */
#include "check/progress_sources.h"

namespace {

class SystemProgressSources final : public ProgressSources {
public:
    int64_t milliseconds() override { return base::monotonicMilliseconds(); }
    void readFigures(HostMemory& host, ProcessUsage& usage) override {
        base::readHostMemory(host);
        base::readProcessUsage(usage);
    }
};

}  // namespace

ProgressSources& systemProgressSources() {
    static SystemProgressSources sources;
    return sources;
}
