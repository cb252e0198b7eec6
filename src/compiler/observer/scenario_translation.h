// Scenario queries on a copy of the loaded model.
//
// The translation rewrites a parsed system in place, and a parsed system
// cannot be copied, so translateScenario reads the model's document again
// into a fresh system and translates that one: the loaded model is never
// touched, a failed translation leaves nothing behind, and every
// translation of the same model gives the same names. The caller keeps the
// result (the translated system) for as long as it compiles and checks the
// scenario, and drops it afterwards. The translation's questions to the
// compiled model are answered by the services that servicesFor makes for the
// copy before it is translated (OwnCompilationServices compiles it).
//
// observerProperty builds the property a scenario is checked as: the
// leads-to from the observer being in lmin to it being in lmax (node kind
// 92), over the translated system.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "compiler/observer/observer_services.h"
#include "model/system.h"

namespace observer {

struct ScenarioTranslation {
    std::unique_ptr<VESK::TimedAutomataSystem> system;  // the translated copy
    std::string observerProcess;
};

using ServicesFor = std::function<std::unique_ptr<ObserverServices>(VESK::TimedAutomataSystem& copy)>;

// Throws std::runtime_error when the document does not read again without
// errors or names no chart instance `chartInstance` ("$No_such_scenario:
// NAME"), and whatever servicesFor and the translation throw (translator.h).
ScenarioTranslation translateScenario(const std::string& document, bool newSyntax, const std::string& chartInstance,
                                      const ServicesFor& servicesFor);

// Pre: system was translated (its observer process name is set).
VESK::expression_t observerProperty(VESK::TimedAutomataSystem& system);

}  // namespace observer
