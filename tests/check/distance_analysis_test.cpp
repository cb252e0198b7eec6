// The distance analysis on compiled models (against a breadth-first reference
// on single processes), its dependencies across processes, the graph it
// writes, and the distance filter on successors.
#include "check/distance_analysis.h"
#include "check/distance_filter.h"
#include "compiler/compiled_model.h"
#include "pipeline/property_values.h"
#include "runtime/edge.h"
#include "runtime/location.h"
#include "runtime/location_table.h"
#include "runtime/location_variable.h"
#include "runtime/process.h"
#include "runtime/symbolic_state.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using bytecode_testing::automaton;
using bytecode_testing::CompiledModel;
using bytecode_testing::location;
using bytecode_testing::nta;
using bytecode_testing::transition;
using distance::kInfinite;
using distance::kSaturated;

TEST(DistanceSum, Saturates) {
    const struct {
        int32_t a, w, sum;
    } cases[] = {
        {5, 3, 8},
        {0, 0, 0},
        {kInfinite, 3, kInfinite},
        {2147483640, 10, kSaturated},
        {kSaturated, 1, kSaturated},
        {2147483645, 1, kSaturated},
        {5, -10, kSaturated},
    };
    for (const auto& c : cases) EXPECT_EQ(distance::saturatedPlus(c.a, c.w), c.sum) << c.a << " + " << c.w;
}

// A compiled model and the analysis's view of it.
class Distances : public ::testing::Test {
protected:
    void load(const std::string& globals, const std::string& templates, const std::string& system) {
        model.document(nta(globals, templates, system));
        model.compile();
        model.system->finaliseProcesses();  // the model checker's step: edge lists per location
    }
    Process& process(int32_t p) { return *model.system->getProcess(p); }
    Location& at(int32_t p, const std::string& name) {
        for (Location* l : process(p).getLocations()) {
            if (l->getName() == name) return *l;
        }
        throw std::logic_error("no location " + name);
    }
    // The location variable of a location: a target that reads only it.
    Expression& in(int32_t p, const std::string& name) {
        const Location* l = &at(p, name);
        for (const VariableRef& v : model.system->getStaticVariables()) {
            auto* lv = dynamic_cast<LocationVariable*>(v.get());
            if (lv != nullptr && lv->getLocation() == l) return *lv;
        }
        throw std::logic_error("no location variable " + name);
    }
    ExpressionRef predicate(const std::string& text) {
        return model.compiler->compilePredicate(model.expression(text), ExpressionRef());
    }
    // The distance of the edge from source to target in process p.
    int32_t edge(int32_t p, const std::string& source, const std::string& target) {
        for (const EdgeRef& e : process(p).getEdges()) {
            if (e->getSource()->getName() == source && e->getTarget()->getName() == target) return e->distance;
        }
        throw std::logic_error("no edge " + source + "->" + target);
    }

    // T (p0 -[y == 1]-> p1 -[a?]-> p2) and U (q0 -[y = 1]-> q1 -[a!]-> q2),
    // over the globals "int y; chan a;".
    static std::string readerAndWriter() {
        return automaton("T", "", "",
                         location("p0") + location("p1") + location("p2") + "<init ref=\"p0\"/>" +
                             transition("p0", "p1", {{"guard", "y == 1"}}) +
                             transition("p1", "p2", {{"synchronisation", "a?"}})) +
               automaton("U", "", "",
                         location("q0") + location("q1") + location("q2") + "<init ref=\"q0\"/>" +
                             transition("q0", "q1", {{"assignment", "y = 1"}}) +
                             transition("q1", "q2", {{"synchronisation", "a!"}}));
    }

    CompiledModel model;
    base::EnvironmentSwitches switches;
};

// Single process: edges l -> m at 1 + 3k, k the number of edges from m to the
// target; edges whose source is not reached stay infinite.
TEST_F(Distances, SingleProcessMatchesABreadthFirstReference) {
    const std::vector<std::pair<int, int>> edges = {{0, 1}, {1, 2}, {2, 3}, {3, 1}, {1, 4}, {5, 3}, {4, 4}, {2, 6}};
    std::string body;
    for (int l = 0; l <= 6; ++l) body += location("l" + std::to_string(l));
    body += "<init ref=\"l0\"/>";
    for (const auto& [s, t] : edges) body += transition("l" + std::to_string(s), "l" + std::to_string(t));
    load("", automaton("T", "", "", body), "P = T(); system P;");

    DistanceAnalysis analysis(*model.system, switches);
    ASSERT_TRUE(analysis.analyse(in(0, "l3")));

    // Reference: edges to the target from every location, backwards.
    std::map<int, int> steps = {{3, 0}};
    std::deque<int> queue = {3};
    while (!queue.empty()) {
        const int m = queue.front();
        queue.pop_front();
        for (const auto& [s, t] : edges) {
            if (t == m && steps.count(s) == 0) {
                steps[s] = steps[m] + 1;
                queue.push_back(s);
            }
        }
    }
    const std::set<int> reached = {0, 1, 2, 3, 4, 6};
    for (const auto& [s, t] : edges) {
        const std::string source = "l" + std::to_string(s);
        const std::string target = "l" + std::to_string(t);
        const int32_t expected = reached.count(s) != 0 && steps.count(t) != 0 ? 1 + 3 * steps[t] : kInfinite;
        EXPECT_EQ(edge(0, source, target), expected) << source << "->" << target;
        EXPECT_EQ(at(0, source).isReached(), reached.count(s) != 0) << source;
    }
    EXPECT_EQ(at(0, "l1").getDistance(), 4) << "the best of l1 -> l2 (4) and l1 -> l4 (infinite)";
    EXPECT_EQ(at(0, "l5").getDistance(), kInfinite);
}

// An edge of another process that writes what an edge on the way reads pays
// the process cost twice; a partner of a synchronisation pays it once.
TEST_F(Distances, DataDependenciesAndSynchronisations) {
    load("int y; chan a; broadcast chan b;",
         readerAndWriter() + automaton("V", "", "",
                                       location("r0") + location("r1") + "<init ref=\"r0\"/>" +
                                           transition("r0", "r1", {{"synchronisation", "b?"}})),
         "P = T(); Q = U(); R = V(); system P, Q, R;");
    DistanceAnalysis analysis(*model.system, switches);
    ASSERT_TRUE(analysis.analyse(in(0, "p1")));
    EXPECT_EQ(edge(0, "p0", "p1"), 1);
    EXPECT_EQ(edge(1, "q0", "q1"), 3) << "1 + process weight, twice";
    EXPECT_EQ(edge(1, "q1", "q2"), kInfinite);

    ASSERT_TRUE(analysis.analyse(in(0, "p2")));
    EXPECT_EQ(edge(0, "p1", "p2"), 1);
    EXPECT_EQ(edge(1, "q1", "q2"), 2) << "the sender: 1 + process weight";
    EXPECT_EQ(edge(1, "q0", "q1"), 5) << "into the sender's source: 2 + edge weight";
    EXPECT_EQ(edge(0, "p0", "p1"), 4);

    // A receiver of a broadcast that nobody sends cannot fire.
    EXPECT_FALSE(analysis.canFire(*process(2).getEdges().at(0)));
    EXPECT_TRUE(analysis.analyse(in(2, "r1")));
    EXPECT_EQ(edge(2, "r0", "r1"), kInfinite);
}

TEST_F(Distances, BroadcastSendersFireAloneAndRelaxNoReceiver) {
    load("broadcast chan b;",
         automaton("T", "", "",
                   location("p0") + location("p1") + "<init ref=\"p0\"/>" +
                       transition("p0", "p1", {{"synchronisation", "b!"}})) +
             automaton("U", "", "",
                       location("q0") + location("q1") + "<init ref=\"q0\"/>" +
                           transition("q0", "q1", {{"synchronisation", "b?"}})),
         "P = T(); Q = U(); system P, Q;");
    DistanceAnalysis analysis(*model.system, switches);
    ASSERT_TRUE(analysis.analyse(in(0, "p1")));
    EXPECT_EQ(edge(0, "p0", "p1"), 1);
    EXPECT_EQ(edge(1, "q0", "q1"), kInfinite);
    EXPECT_TRUE(analysis.canFire(*process(1).getEdges().at(0)));
}

TEST_F(Distances, WeightsComeFromTheSwitches) {
    load("int y;",
         automaton("T", "", "",
                   location("p0") + location("p1") + location("p2") + "<init ref=\"p0\"/>" + transition("p0", "p1") +
                       transition("p1", "p2", {{"guard", "y == 1"}})) +
             automaton("U", "", "",
                       location("q0") + location("q1") + "<init ref=\"q0\"/>" +
                           transition("q0", "q1", {{"assignment", "y = 1"}})),
         "P = T(); Q = U(); system P, Q;");
    switches.distEdge = 10;
    switches.distProc = 2;
    switches.distProcL = 100;   // |L| = 3 for P
    switches.distProcE = 1000;  // |E| = 2 for P
    DistanceAnalysis analysis(*model.system, switches);
    ASSERT_TRUE(analysis.analyse(in(0, "p2")));
    EXPECT_EQ(edge(0, "p0", "p1"), 11);
    const int32_t once = 1 + 2 + 300 + 2000;
    EXPECT_EQ(analysis.processCost(1, process(0)), once);
    EXPECT_EQ(edge(1, "q0", "q1"), once + 2 + 300 + 2000);
}

// Targets that give no hint leave the analysis unusable for pruning: a
// variable that no edge writes, a clock (while clocks are not analysed).
// A target location that no edge enters is a seed that relaxes nothing.
TEST_F(Distances, SeedsOfTargets) {
    load("int z; int w; clock c;",
         automaton("T", "", "",
                   location("p0") + location("p1") + location("lonely") + "<init ref=\"p0\"/>" +
                       transition("p0", "p1", {{"assignment", "w = 2"}})),
         "P = T(); system P;");
    DistanceAnalysis analysis(*model.system, switches);
    EXPECT_FALSE(analysis.analyse(*predicate("z == 3")));
    EXPECT_EQ(edge(0, "p0", "p1"), kInfinite);
    EXPECT_FALSE(analysis.analyse(*predicate("c > 5")));
    EXPECT_TRUE(analysis.analyse(*predicate("w == 2")));
    EXPECT_EQ(edge(0, "p0", "p1"), 1);
    EXPECT_TRUE(analysis.analyse(in(0, "lonely")));
    EXPECT_EQ(edge(0, "p0", "p1"), kInfinite);
}

// A chain far longer than a recursive relaxation could follow on the stack,
// built directly as run-time records.
TEST(DistanceDepth, AVeryLongChainIsRelaxedWithoutRecursion) {
    constexpr int32_t kLength = 300000;
    SystemRef system(new System());
    ProcessRef chain(new Process(kLength + 1, "C"));
    system->addProcess(chain, false);
    system->reserveLocations(kLength + 1);
    std::vector<EdgeRef> edges;
    for (int32_t k = 0; k <= kLength; ++k) {
        Location& l = system->getLocationTable().addLocation(0, k, "l" + std::to_string(k), false, false, false);
        chain->setLocation(k, &l);
    }
    for (int32_t k = 0; k < kLength; ++k) {
        EdgeRef e(new Edge());
        e->setSource(chain->getLocations()[k]);
        e->setTarget(chain->getLocations()[k + 1]);
        edges.push_back(e);
    }
    chain->setEdges(edges);
    chain->setInitialLocation(chain->getLocations()[0]);
    chain->finalise(*system, false, true);
    Variable* last = system->addLocationVariable(0, chain->getLocations()[kLength], false);

    DistanceAnalysis analysis(*system, base::EnvironmentSwitches());
    ASSERT_TRUE(analysis.analyse(*last));
    EXPECT_EQ(edges.back()->distance, 1);
    EXPECT_EQ(edges.front()->distance, 1 + 3 * (kLength - 1));
}

TEST_F(Distances, GraphOfProcessesVariablesAndChannels) {
    load("int y; chan a;", readerAndWriter() + automaton("V", "", "", location("r0") + "<init ref=\"r0\"/>"),
         "P = T(); Q = U(); A = V(); B = V(); C = V(); D = V(); system P, Q, A, B, C, D;");
    DistanceAnalysis analysis(*model.system, switches);
    ASSERT_TRUE(analysis.analyse(in(0, "p2")));
    std::ostringstream out;
    analysis.writeGraph(out);
    const int32_t y = model.variable("y")->getId();
    const std::string var = "var" + std::to_string(y);
    EXPECT_EQ(out.str(),
              "digraph distances {\n"
              "  params[shape=box,label=\"Edge distance       = 3\\nProcess distance   = 1\\n"
              "Process L distance = 0\\nProcess E distance = 0\\nAnalysing clocks   : 0\\n"
              "Irrelevant processes:\\nA, B, C,\\nD.\"];\n"
              "  subgraph cluste_procs {\n"
              "    node [shape=ellipse,style=filled];\n"
              "    proc0[label=\"P(L=3,E=2)\\n[1:4]\"];\n"
              "    proc1[label=\"Q(L=3,E=2)\\n[2:5]\"];\n"
              "  }\n"
              "  subgraph cluste_vars {\n"
              "    node [shape=rectangle,color=blue];\n"
              "    " +
                  var +
                  "[label=\"y\"];\n"
                  "  }\n"
                  "  subgraph cluste_chans {\n"
                  "    node [shape=diamond,color=red];\n"
                  "    chan1[label=\"a\"];\n"
                  "  }\n"
                  "  edge[style=bold,color=blue,weight=100];\n"
                  "  edge [style=solid,color=darkgreen,weight=1];\n"
                  "    " +
                  var +
                  " -> proc0;\n"
                  "    chan1 -> proc0;\n"
                  "  edge[style=bold,color=blue,weight=100];\n"
                  "    proc1 -> " +
                  var +
                  ";\n"
                  "    proc1 -> chan1;\n"
                  "  edge [style=solid,color=darkgreen,weight=1];\n"
                  "}\n");
}

// --- the filter ------------------------------------------------------------------------

// Keeps the "#dist" value of every successor it gets and releases its state.
class DistSink : public pipeline::Sink<Successor> {
public:
    bool put(Successor* s) override {
        if (s == nullptr) {
            ++nulls;
            return true;
        }
        values.push_back(dist->getValue(*s->state));
        s->state->release();
        return true;
    }
    Variable* dist = nullptr;
    std::vector<int32_t> values;
    int nulls = 0;
};

class DistanceFilterTest : public Distances {
protected:
    void SetUp() override {
        load("int y;",
             automaton("T", "", "",
                       location("p0") + location("p1") + location("p2") + location("far") + "<init ref=\"p0\"/>" +
                           transition("p0", "p1") + transition("p1", "p2") + transition("p0", "far")),
             "P = T(); system P;");
        model.system->addDistVariable();
        sink.dist = model.system->findVariable("#dist");
        filter->connect(&sink);
        filter->setProperty(pipeline::keys::kSystem, model.system.get());
    }
    void start(Expression& target, const base::EnvironmentSwitches* weights) {
        filter->setProperty(pipeline::keys::kExpression, &target);
        pipeline::send<pipeline::keys::kTargetOrder>(*filter, weights);
        filter->initialise();
    }
    // A successor through the edge (source -> target) from a state whose
    // "#dist" is d; answers the filter's answer.
    bool step(const std::string& source, const std::string& target, int32_t d) {
        SymbolicState* s = model.system->makeInitialSymbolicState();
        EXPECT_TRUE(sink.dist->setValue(*s, d));
        const Edge* e = nullptr;
        for (const EdgeRef& candidate : process(0).getEdges()) {
            if (candidate->getSource()->getName() == source && candidate->getTarget()->getName() == target) {
                e = candidate.get();
            }
        }
        const Edge* const transition[] = {e, nullptr};
        Successor successor(s, transition);
        return filter->put(&successor);
    }

    std::unique_ptr<DistanceFilter> filter{DistanceFilter::create()};
    DistSink sink;
};

// A transition that the estimate sees leading nowhere is kept, with the
// infinite value that puts it last: the estimate ignores clocks, invariants
// and committed locations of other processes, so it cannot rule a path out.
TEST_F(DistanceFilterTest, WritesThePriorityAndPutsWhatLeadsNowhereLast) {
    start(in(0, "p2"), nullptr);
    ASSERT_TRUE(filter->isActive());
    EXPECT_TRUE(step("p0", "p1", 0));
    EXPECT_TRUE(step("p1", "p2", 6));
    EXPECT_TRUE(step("p0", "far", 0)) << "no edge of the transition leads to the target";
    EXPECT_TRUE(step("p0", "p1", kInfinite));
    // p1 lies at 1 (its edge to p2): from "#dist" 0 the base is b itself, so
    // the value is 2b. p2 has no edge towards the target: infinite.
    EXPECT_EQ(sink.values, (std::vector<int32_t>{1 + 1, kInfinite, kInfinite, kInfinite}));
    EXPECT_TRUE(filter->put(nullptr));
    EXPECT_EQ(sink.nulls, 1);
}

TEST_F(DistanceFilterTest, CostWeights) {
    base::EnvironmentSwitches weights;
    weights.distCost = 0;
    weights.distExtraCost = 0;
    start(in(0, "p2"), &weights);
    EXPECT_TRUE(step("p0", "p1", 7));
    weights.distCost = 5;
    weights.distExtraCost = 3;
    start(in(0, "p2"), &weights);
    EXPECT_TRUE(step("p0", "p1", 7));
    EXPECT_EQ(sink.values, (std::vector<int32_t>{1, 7 + 5 + 3 * 1}));
}

TEST_F(DistanceFilterTest, ATargetWithoutSeedsPrunesNothing) {
    ExpressionRef target = predicate("y == 4");
    start(*target, nullptr);
    EXPECT_FALSE(filter->isActive());
    EXPECT_TRUE(step("p0", "far", 9));
    EXPECT_EQ(sink.values, std::vector<int32_t>{9}) << "passed unchanged";
}

TEST_F(DistanceFilterTest, InertUntilTheTargetOrderArrives) {
    filter->setProperty(pipeline::keys::kExpression, &in(0, "p2"));
    filter->initialise();
    EXPECT_EQ(filter->getAnalysis(), nullptr);
    EXPECT_TRUE(step("p0", "far", 3));
    EXPECT_EQ(sink.values, std::vector<int32_t>{3});
}

TEST_F(DistanceFilterTest, WritesTheGraphWhereTheSwitchSays) {
    base::EnvironmentSwitches weights;
    const std::string path = ::testing::TempDir() + "distance_graph_test.dot";
    weights.distMap = path;
    start(in(0, "p2"), &weights);
    std::ifstream graph(path);
    std::string first;
    std::getline(graph, first);
    EXPECT_EQ(first, "digraph distances {");
    std::remove(path.c_str());

    weights.distMap = "/nonexistent-folder/graph.dot";
    start(in(0, "p2"), &weights);
    EXPECT_TRUE(filter->isActive()) << "an unwritable graph file is skipped";
}

}  // namespace
