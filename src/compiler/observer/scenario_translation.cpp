// Scenario translation on a fresh copy of the model (scenario_translation.h).
#include "compiler/observer/scenario_translation.h"

#include <boost/format.hpp>

#include <stdexcept>

#include "compiler/observer/translator.h"
#include "reader/expression_builder.h"
#include "reader/load.h"

namespace observer {

using namespace VESK;

namespace {

// Looks the name up in the copy's global scope. An unknown name, a binding of another kind and a
// binding with no payload all throw the same "$No_such_scenario" error.
const instancedef_t& findChartInstance(const TimedAutomataSystem& system, const std::string& name) {
    binding_t found;
    const bool known = system.globalDeclarations().scope.lookup(name, found);
    const nodekind_t kind = known ? found.declaredType().kindCode() : NK_UNKNOWN;
    if (!known || kind != NK_LSC_INSTANCE || found.payload() == nullptr) {
        throw std::runtime_error(boost::str(boost::format("$No_such_scenario: %1%") % name));
    }
    return *static_cast<const instancedef_t*>(found.payload());
}

}  // namespace

ScenarioTranslation translateScenario(const std::string& document, bool newSyntax, const std::string& chartInstance,
                                      const ServicesFor& servicesFor) {
    ScenarioTranslation result;
    result.system = std::make_unique<TimedAutomataSystem>();
    // A copy is rejected if the loader returns a non-zero status or has recorded errors in the
    // system. Either check stops it before any translation touches it.
    if (loadXmlBuffer(document.c_str(), *result.system, newSyntax) != 0 || result.system->anyErrors()) {
        throw std::runtime_error("The model does not read again without errors");
    }
    const instancedef_t& instance = findChartInstance(*result.system, chartInstance);
    // The services are made for the copy, not for the loaded model. They are destroyed when this
    // function returns, so they serve only the translate() call below.
    const std::unique_ptr<ObserverServices> services = servicesFor(*result.system);
    Composer composer(*result.system, instance, *services);
    composer.translate();
    // The observer process name is set by translate(), so it is read only after the translation
    // has finished.
    result.observerProcess = result.system->observerName();
    return result;
}

// Builds the property over whichever system is passed in, so it must be the translated copy whose
// observer name has been set.
expression_t observerProperty(TimedAutomataSystem& system) {
    ExpressionBuilder builder(system);
    return builder.lminLmaxCondition();
}

}  // namespace observer
