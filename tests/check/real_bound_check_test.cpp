// Symbolic checks of clock constraints with real bounds. A bound that is a
// compile-time constant of whole value is the integer constraint: a model
// whose invariants and queries write their bounds as real numbers (x <= 5.0)
// answers exactly as the same model with integer bounds, under the
// extrapolations, both exact representations and every trace mode, and both
// answer as the independent integer-time references of check_testing
// (random networks for reachability and safety, tiny automata for liveness
// and leads-to). Any other real bound refuses the model or the query before a
// search, and statistical queries keep running on such models.
#include "check/check_testing.h"

#include "base/exceptions.h"
#include "runtime/runtime_errors.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace check_testing;

// The document with the bound of every invariant x <= c written as c.0.
std::string withRealInvariants(const std::string& document) {
    static const std::regex invariant("(<label kind=\"invariant\">x &lt;= )([0-9]+)");
    return std::regex_replace(document, invariant, "$1$2.0");
}

// The query with the placeholders "{c}" replaced by c, or by c.0 when real.
std::string queryText(std::string text, int32_t c, bool real) {
    const std::string value = std::to_string(c) + (real ? ".0" : "");
    for (size_t at = text.find("{c}"); at != std::string::npos; at = text.find("{c}")) text.replace(at, 3, value);
    return text;
}

struct Setting {
    int32_t extrapolation, representation, traceMode, traceCriterion;
};

std::ostream& operator<<(std::ostream& out, const Setting& s) {
    return out << "extrapolation " << s.extrapolation << ", representation " << s.representation << ", trace "
               << s.traceMode << "/" << s.traceCriterion;
}

// Every extrapolation that ends on these models (without extrapolation, a
// clock that grows for ever gives ever new zones), both exact
// representations, no trace, some, the shortest and the fastest.
std::vector<Setting> allSettings() {
    std::vector<Setting> settings;
    const int32_t traces[][2] = {{0, 0}, {1, 0}, {2, 3}, {2, 1}};
    for (const int32_t extrapolation : {0, 2, 3, 4}) {
        for (int32_t representation = 0; representation <= 1; ++representation) {
            for (const auto& trace : traces) settings.push_back({extrapolation, representation, trace[0], trace[1]});
        }
    }
    return settings;
}

VerifierOptions optionsOf(const Setting& s) {
    VerifierOptions options;
    options.extrapolation = s.extrapolation;
    options.representation = s.representation;
    options.traceMode = s.traceMode;
    options.traceCriterion = s.traceCriterion;
    return options;
}

// One query of a table: its text with "{c}" for the constant, and the
// reference verdict on the integer-time model.
template <typename Reference>
struct Question {
    std::string text;
    int32_t c;
    std::function<bool(const Reference&)> holds;
};

class RealBoundCheckTest : public CheckedModelTest {
protected:
    // The reply letter of the query on the checker made last; a found trace
    // must regenerate from the initial state.
    char letter(const std::string& query) {
        base::ObjectRef<Job> job = run(query);
        if (job->getTrace()) {
            SymbolicState* initial = checker->system()->makeInitialSymbolicState();
            EXPECT_TRUE(checker->generateTrace(*initial, *job->getTrace(), nullptr)) << query;
            initial->release();
        }
        return job->getStatus() >= JOB_SATISFIED ? statusLetter(job->getStatus()) : '-';
    }

    // The letters of the questions on the document with integer bounds;
    // leaves the checker on the same document with whole real invariant
    // bounds, for the caller's real-bound queries.
    template <typename Reference>
    std::vector<char> integerLettersThenReal(const std::string& integral,
                                             const std::vector<Question<Reference>>& questions,
                                             const Setting& setting) {
        std::vector<char> letters;
        check(integral, optionsOf(setting));
        for (const auto& q : questions) letters.push_back(letter(queryText(q.text, q.c, false)));
        check(withRealInvariants(integral), optionsOf(setting));
        return letters;
    }
};

namespace net = check_testing::network;

// The reachable integer-time states of a network.
struct NetworkStates {
    std::vector<net::State> states;
    explicit NetworkStates(const net::Network& m) {
        std::set<net::State> seen{net::kInitial};
        std::vector<net::State> work{net::kInitial};
        while (!work.empty()) {
            const net::State s = work.back();
            work.pop_back();
            net::integerSteps(m, s, [&](const net::State& t, int) {
                if (seen.insert(t).second) work.push_back(t);
            });
        }
        states.assign(seen.begin(), seen.end());
    }
    bool any(const std::function<bool(const net::State&)>& p) const {
        return std::any_of(states.begin(), states.end(), p);
    }
};

std::vector<Question<NetworkStates>> networkQuestions() {
    std::vector<Question<NetworkStates>> questions;
    for (int a = 0; a < net::kLocations; ++a) {
        for (int b = 0; b < net::kLocations; ++b) {
            questions.push_back(
                {"E<> P1.L" + std::to_string(a) + " and P2.L" + std::to_string(b), 0, [a, b](const NetworkStates& r) {
                     return r.any([&](const net::State& s) { return s[0] == a && s[1] == b; });
                 }});
        }
        const int32_t c = a + 2;
        questions.push_back({"A[] P1.L" + std::to_string(a) + " imply P1.x <= {c}", c, [a, c](const NetworkStates& r) {
                                 return !r.any([&](const net::State& s) { return s[0] == a && s[2] > c; });
                             }});
        questions.push_back({"E<> P2.L" + std::to_string(a) + " and {c} <= P2.x", c, [a, c](const NetworkStates& r) {
                                 return r.any([&](const net::State& s) { return s[1] == a && s[3] >= c; });
                             }});
    }
    return questions;
}

TEST_F(RealBoundCheckTest, WholeRealBoundsAnswerAsIntegerBoundsOnRandomNetworks) {
    std::mt19937 random(20261231);
    const std::vector<Question<NetworkStates>> questions = networkQuestions();
    int compared = 0;
    for (const Setting& setting : allSettings()) {
        const net::Network m = net::randomNetwork(random);
        const NetworkStates reference(m);
        const std::string integral = net::documentOf(m);
        const std::string real = withRealInvariants(integral);
        const std::vector<char> integerLetters = integerLettersThenReal(integral, questions, setting);
        for (size_t k = 0; k < questions.size(); ++k) {
            const std::string query = queryText(questions[k].text, questions[k].c, true);
            const char expected = questions[k].holds(reference) ? 'T' : 'F';
            EXPECT_EQ(integerLetters[k], expected) << setting << ": " << questions[k].text << "\n" << integral;
            EXPECT_EQ(letter(query), integerLetters[k]) << setting << ": " << query << "\n" << real;
            ++compared;
        }
    }
    EXPECT_EQ(compared, 32 * 15);
}

// Random tiny automata with invariants on most locations.
tiny::Automaton randomTiny(std::mt19937& random) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    tiny::Automaton a{{"A", "B", "C"}, {}, {}};
    for (int l = 0; l < 3; ++l) a.invariants.push_back(pick(0, 3) == 0 ? tiny::kNone : pick(1, 4));
    const int count = pick(2, 5);
    for (int e = 0; e < count; ++e) {
        tiny::Edge edge{pick(0, 2), pick(0, 2)};
        if (pick(0, 1) == 1) edge.lower = pick(0, 4);
        if (pick(0, 1) == 1) edge.upper = pick(0, 4);
        edge.reset = pick(0, 1) == 1;
        a.edges.push_back(edge);
    }
    return a;
}

TEST_F(RealBoundCheckTest, WholeRealBoundsAnswerAsIntegerBoundsInLivenessAndLeadsTo) {
    using tiny::at;
    using tiny::negated;
    const std::vector<Question<tiny::Reference>> questions = {
        {"E[] not P.C", 0, [](const tiny::Reference& r) { return r.existsAlways(negated(at(2))); }},
        {"A<> P.C", 0, [](const tiny::Reference& r) { return !r.existsAlways(negated(at(2))); }},
        {"P.B --> P.C", 0, [](const tiny::Reference& r) { return r.leadsTo(at(1), at(2)); }},
        {"E[] x <= {c}", 3,
         [](const tiny::Reference& r) { return r.existsAlways([](int32_t, int32_t x) { return x <= 3; }); }},
        {"P.A --> P.C && {c} <= x", 1,
         [](const tiny::Reference& r) {
             return r.leadsTo(at(0), [](int32_t l, int32_t x) { return l == 2 && x >= 1; });
         }},
        {"E<>* P.C && x <= {c}", 2,
         [](const tiny::Reference& r) { return r.reaches([](int32_t l, int32_t x) { return l == 2 && x <= 2; }); }},
        {"A[]* P.A imply x <= {c}", 2,
         [](const tiny::Reference& r) { return !r.reaches([](int32_t l, int32_t x) { return l == 0 && x > 2; }); }},
    };
    std::mt19937 random(20261230);
    int exact = 0;
    for (Setting setting : allSettings()) {
        // The robust search refuses the never-abstracted constant of the
        // fastest trace's clock (an error reply whatever the bounds): those
        // settings ask for the shortest trace here.
        if (setting.traceCriterion == 1) setting.traceCriterion = 3;
        const tiny::Automaton a = randomTiny(random);
        const tiny::Reference reference(a);
        const std::string integral = a.document();
        const std::string real = withRealInvariants(integral);
        const std::vector<char> integerLetters = integerLettersThenReal(integral, questions, setting);
        for (size_t k = 0; k < questions.size(); ++k) {
            const std::string query = queryText(questions[k].text, questions[k].c, true);
            EXPECT_EQ(letter(query), integerLetters[k]) << setting << ": " << query << "\n" << real;
            // Lower/upper extrapolation answers liveness only approximately.
            if (integerLetters[k] != 'T' && integerLetters[k] != 'F') continue;
            EXPECT_EQ(integerLetters[k], questions[k].holds(reference) ? 'T' : 'F')
                << setting << ": " << questions[k].text << "\n"
                << integral;
            ++exact;
        }
    }
    EXPECT_GT(exact, 32 * 7 / 2);
}

// A statistical query with a real bound compiles a constraint with a real
// bound into the model's system; the symbolic checks after it still count the
// model's constants (here the invariant's 5 keeps the zone of A bounded under
// every extrapolation).
TEST_F(RealBoundCheckTest, StatisticalQueriesLeaveTheModelsConstantsToLaterSymbolicChecks) {
    for (const int32_t extrapolation : {0, 2, 3, 4}) {
        VerifierOptions options;
        options.extrapolation = extrapolation;
        check(automatonModel("clock x, y;", "x <= 5.0", "x >= 2",
                             "<transition><source ref=\"b\"/><target ref=\"a\"/>"
                             "<label kind=\"assignment\">x = 0</label></transition>"),
              options);
        EXPECT_NE(verdict("Pr[<=10](<> P.B && y < 2.5)"), '-');
        EXPECT_EQ(verdict("E<> P.A && x > 5"), 'F') << "extrapolation " << extrapolation;
        EXPECT_EQ(verdict("A[] P.A imply x <= 5"), 'T') << "extrapolation " << extrapolation;
        EXPECT_EQ(verdict("E<> P.B && y > 100"), 'T') << "extrapolation " << extrapolation;
    }
}

// Bounds without integer form: a fraction, a real variable, a real constant
// that is not whole. In the model they refuse every symbolic query and leave
// statistical ones alone; in a query they refuse that query, and the next
// one is answered.
TEST_F(RealBoundCheckTest, OtherRealBoundsAreRefusedBeforeTheSearch) {
    const char* const invariants[] = {"x <= 2.5", "x <= r", "x <= H && x - y <= 1.0", "x - y <= H"};
    const char* const symbolic[] = {"E<> P.B",     "A[] x <= 10", "E[] P.A",  "A<> P.B",
                                    "P.A --> P.B", "sup{P.A}: x", "E<>* P.B", "inf{P.B}: x"};
    for (const char* invariant : invariants) {
        check(automatonModel("clock x, y; double r = 2.5; const double H = 2.5;", invariant, "x >= 2"));
        for (const char* query : symbolic) {
            try {
                run(query);
                ADD_FAILURE() << invariant << ": answered " << query;
            } catch (const SystemException& e) {
                EXPECT_STREQ(e.what(), "$Property_cannot_be_checked_on_this_system") << invariant << ": " << query;
            }
        }
        if (std::string(invariant) != "x - y <= H") {  // x alone unbounded: no stochastic delay
            EXPECT_NE(verdict("Pr[<=5](<> P.B)"), '-') << invariant << ": a statistical query runs";
        }
    }

    check(automatonModel("clock x; double r = 2.0; const double H = 2.5;", "x <= 10.0", "x >= 3"));
    const char* const queries[] = {"E<> P.B && x < 2.5", "A[] P.A imply x <= H", "E<> P.A && x <= r",
                                   "sup{P.A && x <= 0.5}: x", "P.A --> P.B && x < 3.5"};
    for (const char* query : queries) {
        try {
            run(query);
            ADD_FAILURE() << "answered " << query;
        } catch (const CompileError& e) {
            EXPECT_STREQ(e.what(), "$Clock_bound_must_be_a_whole_number_constant_in_symbolic_queries") << query;
        }
        EXPECT_EQ(verdict("E<> P.B && x < 3.0"), 'F') << "after " << query;
        EXPECT_EQ(verdict("A[] P.A imply x <= 10.0"), 'T') << "after " << query;
    }
}

}  // namespace
