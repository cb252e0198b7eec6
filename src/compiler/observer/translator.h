// The chart observer translation: turns a scenario (an instance of a live
// sequence chart) into an observer automaton composed with the parsed model.
//
// The translator is a system builder over the parsed system it rewrites: it
// declares templates, locations, edges, instances and processes through the
// builder's own operations, exactly as the model reader does, and edits
// records directly where the builder has no operation. One translation per
// object (`translate`), which changes the parsed system in place and undoes
// nothing; scenario_translation.h runs it on a fresh copy of the model.
//
// Passes, in order: process preparation (process_preparation.cpp: instance
// lines named after compiled processes, expanded processes re-declared,
// process numbers, private template copies); the observer automaton
// (observer_automaton.cpp: one location per cut of the chart); system
// instrumentation (system_instrumentation.cpp: observed sends split through
// a committed location, observer channels, the sender/receiver and flag
// variables). Shared expression helpers and fresh names: translator.cpp.
//
// Invariants: cut numbers count from 0 in creation order; a cut's location
// number is the count of observer locations when it was created; lmin, lmax
// and Err numbers are -1 until their locations exist. Pointers to the chart,
// the chart instance and the observer instance point into the parsed
// system's lists, which never move their elements.
//
// Failures: std::runtime_error with the messages "Unresolved symbol",
// "$No_such_TA_process: NAME", "Error in Translator::getMapping().",
// "Source not found"; UnsupportedChart (chart_shape.h) for models whose
// shape the observer cannot follow. Builder operations report model errors
// into the parsed system's error list.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "compiler/observer/observer_services.h"
#include "model/system.h"
#include "reader/system_builder.h"

namespace observer {

class Translator : public VESK::SystemBuilder {
public:
    // Pre: chartInstance is an instance record of the parsed system whose
    // template is a chart (or the chart template itself).
    Translator(VESK::TimedAutomataSystem& system, const VESK::instancedef_t& chartInstance, ObserverServices& services);
    ~Translator() override;

    void translate();

    // ---- shared expression helpers (translator.cpp) ----
    static VESK::expression_t conjoin(const VESK::expression_t& a, const VESK::expression_t& b);
    static VESK::expression_t sequence(const VESK::expression_t& a, const VESK::expression_t& b);
    VESK::expression_t makeEquals(const std::string& name, int32_t n) const;
    VESK::expression_t addEquals(const VESK::expression_t& g, const std::string& name, int32_t n) const;
    VESK::expression_t makeAssign(const std::string& name, int32_t n) const;
    VESK::expression_t addAssign(const VESK::expression_t& u, const std::string& name, int32_t n) const;
    VESK::expression_t makeFlagTest(const std::string& name, bool positive) const;
    VESK::expression_t addFlagTest(const VESK::expression_t& g, const std::string& name, bool positive) const;
    VESK::expression_t makeFlagAssign(const std::string& name, bool value) const;
    VESK::expression_t addFlagAssign(const VESK::expression_t& u, const std::string& name, bool value) const;
    VESK::expression_t resetSenderReceiver() const;
    VESK::expression_t messageGuard(const VESK::messagedef_t& m);
    void substituteParameters(VESK::expression_t& e, const VESK::instancedef_t& instance);
    VESK::expression_t substitutedCopy(const VESK::expression_t& e, const VESK::instancedef_t& instance);
    bool isObservedChannel(const VESK::expression_t& channel);

    // ---- names and numbers, for the query side and for tests ----
    const std::string& observerTemplateName() const { return templateName_; }
    const std::string& senderName() const { return senderName_; }
    const std::string& receiverName() const { return receiverName_; }
    const std::string& committedFlagName() const { return committedName_; }
    const std::string& fireFlagName() const { return fireName_; }
    const std::string& channelSuffix() const { return suffix_; }
    const std::map<std::string, int32_t>& processNumbers() const { return processNumbers_; }
    const VESK::instancedef_t* observerInstance() const { return observerInstance_; }

protected:
    struct CutEntry {
        VESK::cutdef_t cut;
        int32_t location = 0;
    };

    // ---- translator.cpp ----
    void buildObserver();
    std::string freshName(std::string name) const;
    void declareIntVariable(std::string& name);
    void declareBoolVariable(std::string& name, bool value);
    VESK::binding_t resolve(const std::string& name) const;
    void beginTemplateFrom(const VESK::templatedef_t& t, const std::string& name);
    VESK::instancedef_t& instantiate(const std::string& name, const std::string& templateName, int32_t count,
                                     const std::map<VESK::binding_t, VESK::expression_t>& mapping, int32_t unbound);
    VESK::templatedef_t& chart() const { return *chartInstance_.templ; }
    static std::string channelName(const VESK::expression_t& sync);
    static const VESK::expression_t& channelOperand(const VESK::expression_t& sync);
    static bool isCommitted(const VESK::locationdef_t* location);
    static bool isConstantOneGuard(const VESK::edgedef_t& edge);
    // Edge numbers are positions again after edges were erased.
    static void renumberEdges(VESK::templatedef_t& t);

    // ---- process_preparation.cpp ----
    void prepare();
    void resolveInstanceLines();
    void instantiateExpandedProcesses();
    std::map<VESK::binding_t, VESK::expression_t> getMapping(
        const VESK::templatedef_t& t, const std::vector<std::pair<std::string, std::string>>& arguments);
    bool isTemplateShared(const VESK::templatedef_t* t) const;
    VESK::templatedef_t& copyTemplate(const VESK::templatedef_t& t, const std::string& processName);

    // ---- observer_automaton.cpp ----
    void buildLocations();
    void exploreCut(VESK::cutdef_t& c);
    std::vector<VESK::simregiondef_t> enabledSimregions(const VESK::cutdef_t& c) const;
    std::string initialLocationName() const;
    std::string locationName(int32_t n) const;
    std::string newLocationName(bool isMin, bool isMax, int32_t& number);
    void commitIfImmediate(int32_t source, const VESK::simregiondef_t& s,
                           const std::vector<VESK::simregiondef_t>& enabled);
    void labelCutEdge(const VESK::simregiondef_t& s);
    void labelMessageEdge(const VESK::messagedef_t* m, bool withGuard, bool withReset);
    void addSkipLoops();
    std::vector<VESK::expression_t> collectSystemChannels();
    static bool containsChannel(const std::vector<VESK::expression_t>& list, const VESK::expression_t& sync);
    bool isNewSenderReceiverPair(const VESK::messagedef_t& m, const std::vector<const VESK::messagedef_t*>& list);
    void addColdConditionExits();
    void addPrechartResets();
    void addInvariantSelfLoops();
    bool hasEdge(const std::string& source, const std::string& target, const VESK::expression_t& sync) const;
    void removeGuardedEdges(const std::string& source, const std::string& target, const VESK::expression_t& sync);
    void addErrorEdges();
    VESK::expression_t negateCondition(const VESK::expression_t& e, bool collect);
    VESK::expression_t reboundToObserver(const VESK::expression_t& e) const;
    int32_t observerLocationCount() const;
    bool isObserverLocationCommitted(int32_t number) const;

    // ---- system_instrumentation.cpp ----
    void chooseChannelSuffix();
    bool channelNameClashes() const;
    VESK::binding_t declareObserverChannel(const VESK::expression_t& sync, const std::string& name);
    void splitObservedSends();
    static void eraseEdge(VESK::templatedef_t& t, const VESK::edgedef_t& edge);
    void redirectObserverSyncs();
    void addCommittedHandshake();
    void recordSendersAndReceivers();
    bool isObservedSync(const VESK::expression_t& sync, const VESK::instancedef_t& process);
    // Whether the synchronisation is on an observer channel this translation declared.
    bool isObserverSync(const VESK::expression_t& sync) const;

    std::map<int32_t, CutEntry> cuts_;
    ObserverServices& services_;
    const VESK::instancedef_t& chartInstance_;
    VESK::instancedef_t* observerInstance_ = nullptr;
    std::map<std::string, int32_t> processNumbers_;
    std::string templateName_ = "obsTATemplate";
    std::string senderName_ = "src";
    std::string receiverName_ = "dst";
    std::string committedName_ = "nxtCmt";
    std::string fireName_ = "mayFire";
    std::string suffix_ = "_o";
    int32_t lminNumber_ = -1;
    int32_t lmaxNumber_ = -1;
    int32_t errNumber_ = -1;
    std::vector<VESK::simregiondef_t> simregions_;
    std::vector<VESK::expression_t> alternatives_;
    std::set<VESK::binding_t> observerChannels_;
};

// The translator the query side constructs for one translation.
class Composer : public Translator {
public:
    using Translator::Translator;
};

}  // namespace observer
