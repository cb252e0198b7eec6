// Scenario queries over a translated copy of the model (scenario_model.h).
#include "check/scenario_model.h"

#include <stdexcept>

#include "base/exceptions.h"
#include "check/abstract_job.h"
#include "check/property_type.h"
#include "compiler/observer/observer_services.h"
#include "compiler/observer/scenario_translation.h"
#include "model/node_kind.h"
#include "model/system.h"
#include "reader/load.h"
#include "runtime/channel_table.h"

namespace {

// A translated model that the builder, the type checker or the compiler
// faulted: the client's chart meets a model the observer cannot be composed
// with. The message is the first diagnostic, a message key as the client
// knows it.
void refuseFaults(const VESK::TimedAutomataSystem& system) {
    if (!system.anyErrors()) return;
    // Only the first diagnostic is reported, as a runtime_error rather than a Bug.
    throw std::runtime_error(system.errorList().front().message);
}

}  // namespace

bool isScenarioProperty(const VESK::expression_t& property) {
    return !property.isNull() && property.nodeKind() == VESK::NK_SCENARIO && property.operandCount() == 1;
}

std::string scenarioName(const VESK::expression_t& property) {
    const VESK::binding_t chart = property.primarySymbol();
    // A scenario property without a symbol is an internal fault, not a client error.
    if (chart.isNull()) throw Bug("A scenario property names no chart instance");
    return chart.name();
}

ScenarioModel::ScenarioModel(const std::string& document, bool newSyntax, const std::string& chartInstance,
                             const VerifierOptions& options, const base::EnvironmentSwitches& switches,
                             const ModelChecker::CompilerSetup& setup) {
    // Each compilation of the copy gets services built over that copy.
    auto servicesFor = [&](VESK::TimedAutomataSystem& copy) -> std::unique_ptr<observer::ObserverServices> {
        return std::make_unique<observer::OwnCompilationServices>(copy, switches, setup);
    };
    observer::ScenarioTranslation translation = observer::translateScenario(document, newSyntax, chartInstance,
                                                                            servicesFor);
    system_ = std::move(translation.system);
    observerProcess_ = translation.observerProcess;
    // Faults are checked after translation, after type checking and after compiling. Each later
    // step runs only on a copy with no errors so far.
    refuseFaults(*system_);
    VESK::checkSystem(*system_);
    refuseFaults(*system_);
    checker_ = ModelCheckerRef(new ModelChecker(*system_, options, switches, setup));
    checker_->initialise();
    refuseFaults(*system_);
}

// The checker refers to the copy, so it is released before system_ and then the channel mark go.
ScenarioModel::~ScenarioModel() { checker_.reset(); }

// Records the channel table's length before either compilation of the copy adds channels.
ScenarioModel::ChannelTableMark::ChannelTableMark() : count(getChannelCount()) {}

ScenarioModel::ChannelTableMark::~ChannelTableMark() { truncateChannels(count); }

VESK::expression_t ScenarioModel::property() const { return observer::observerProperty(*system_); }

void ScenarioModel::rewrite(AbstractJob& job) const {
    // Any other job type or property shape is an internal fault.
    if (job.getType() != PT_LEADS_TO_OBSERVER || !isScenarioProperty(job.getPropertyExpression())) {
        throw Bug("Only a scenario property is checked through an observer");
    }
    // Only the expression changes. The job keeps its type and now refers to the translated copy.
    job.setPropertyExpression(property());
}
