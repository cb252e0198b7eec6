// JobProgressFilter: reports one unit of progress to the running job for
// every item that passes, then hands the item on unchanged. The statistical
// checkers put one at the entry of their step pipeline; the liveness search
// puts one in front of every transition it takes.
//
// Representation: the next sink and the job ("verifier:JOB"; not owned, must
// be set before the first put). Owner: the member collection of its checker.
#pragma once

#include "pipeline/filter.h"
#include "pipeline/property_values.h"
#include "runtime/runtime_errors.h"
#include "smc/statistical_job.h"

namespace smc {

template <typename Item>
class JobProgressFilter : public pipeline::AbstractFilter<Item, Item> {
public:
    static JobProgressFilter* create() { return new JobProgressFilter(); }

    void setProperty(const char* key, void* value) override {
        if (key == pipeline::keys::kJob) job_ = pipeline::read<pipeline::keys::kJob>(value);
    }
    // Pre: the job was set. Post: one progress call, then the next sink's answer.
    bool put(Item* item) override {
        if (job_ == nullptr) throw Bug("The progress stage has no job");
        job_->progress();
        return this->sink_->put(item);
    }

private:
    JobProgressFilter() = default;

    StatisticalJob* job_ = nullptr;
};

}  // namespace smc
