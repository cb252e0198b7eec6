// System instrumentation for the observer: observed sends split through a
// committed location with the fire flag, receivers recording their number,
// observer channels with their suffix, and the committed handshake.
#include <gtest/gtest.h>

#include "observer_testing.h"

using namespace observer_testing;
using Strings = std::vector<std::string>;

namespace {

// Keeps the edge texts that start with prefix; rfind from position 0 is a starts-with test.
std::vector<std::string> edgesFrom(const VESK::templatedef_t& t, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& e : edgeTexts(t)) {
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    }
    return out;
}

// Loads the model, builds services from the system's own process list and composes the observer
// into system in place.
void translate(VESK::TimedAutomataSystem& system, const ObserverModel& model) {
    model.load(system);
    TableServices services = TableServices::of(system);
    observer::Composer composer(system, instanceNamed(system, model.chart.name), services);
    composer.translate();
}

TEST(ObserverInstrumentationTest, ObservedSendIsSplitThroughACommittedLocation) {
    VESK::TimedAutomataSystem system;
    translate(system, aThenB());
    // L2 is process 2: it receives a (recording dst) and sends b in two steps.
    const VESK::templatedef_t& l2 = templateNamed(system, "L2");
    // The "!" marks the added split location o_id0 as committed.
    EXPECT_EQ(locationTexts(l2), (Strings{"x0", "x1", "x2", "!o_id0"}));
    // The original send now takes only mayFire, clears it and records src = 2 (L2's number); the
    // edge from o_id0 then sends b_o to the observer and sets mayFire again. The receive on a only
    // gains dst = 2.
    EXPECT_EQ(edgeTexts(l2), (Strings{
                                 "x0 -> x1 | 1 | a? | dst = 2",
                                 "x1 -> o_id0 | mayFire | b! | mayFire = false, src = 2",
                                 "o_id0 -> x2 | 1 | b_o! | mayFire = true",
                             }));
    // L1, process 1, has the same two-step shape for a, recording src = 1.
    EXPECT_EQ(edgeTexts(templateNamed(system, "L1")), (Strings{
                                                          "s0 -> o_id0 | mayFire | a! | mayFire = false, src = 1",
                                                          "o_id0 -> s1 | 1 | a_o! | mayFire = true",
                                                      }));
    // L3 only receives, so its edge just records dst = 3.
    EXPECT_EQ(edgeTexts(templateNamed(system, "L3")), (Strings{"y0 -> y1 | 1 | b? | dst = 3"}));
    // The original channels come first, then src, dst, mayFire, one observer channel per observed
    // channel, and nxtCmt last.
    EXPECT_EQ(globalNames(system), (Strings{"t(0)", "a", "b", "src", "dst", "mayFire", "a_o", "b_o", "nxtCmt"}));
    EXPECT_EQ(system.globalDeclarations().variables.back().binding.name(), "nxtCmt");
    // The observer process is appended after the model's processes.
    EXPECT_EQ(processNames(system), (Strings{"L1", "L2", "L3", "obsTA"}));
}

// d is in no chart message, so its edges stay as they are, and a send from a committed location
// also needs !nxtCmt.
TEST(ObserverInstrumentationTest, UnobservedChannelsAndCommittedSenders) {
    ObserverModel model = aThenB();
    model.globals = "chan a, b, d;";
    // L1 sends a from a committed location, and d, which the chart does not use.
    model.automata[0] = {"L1", {"!s0", "s1", "s2"}, {{"s0", "s1", "", "", "a!", ""}, {"s1", "s2", "", "", "d!", ""}}};
    model.automata[2].edges.push_back({"y1", "y0", "", "", "d?", ""});
    VESK::TimedAutomataSystem system;
    translate(system, model);
    // The untouched d! edge comes first and the two edges of the split follow it.
    EXPECT_EQ(edgeTexts(templateNamed(system, "L1")),
              (Strings{
                  "s1 -> s2 | 1 | d! | 1",
                  "s0 -> o_id0 | mayFire && !nxtCmt | a! | mayFire = false, src = 1",
                  "o_id0 -> s1 | 1 | a_o! | mayFire = true",
              }));
    // The receive on d records no dst, as d is not observed.
    EXPECT_EQ(edgeTexts(templateNamed(system, "L3")),
              (Strings{"y0 -> y1 | 1 | b? | dst = 3", "y1 -> y0 | 1 | d? | 1"}));
}

// The suffix is the first of _o, _o0, _o1, ... that no global channel name
// ends with; split locations avoid the names their template sees.
TEST(ObserverInstrumentationTest, FreshSuffixesAndLocationNames) {
    // Worked cases: chan a_o ends with _o, so _o0 is tried; adding chan b_o0 moves on to _o1; z_o0
    // does not end with _o, so _o stays free.
    const struct {
        std::string extraChannels;
        std::string observerChannel;
    } cases[] = {{"", "a_o"}, {"chan a_o;", "a_o0"}, {"chan a_o; chan b_o0;", "a_o1"}, {"chan z_o0;", "a_o"}};
    for (const auto& c : cases) {
        ObserverModel model = aThenB();
        model.globals += c.extraChannels;
        // A variable o_id0 in L1's own declarations forces the split location to the name o_o_id0.
        model.automata[0].declarations = "int o_id0;";
        VESK::TimedAutomataSystem system;
        translate(system, model);
        const VESK::templatedef_t& l1 = templateNamed(system, "L1");
        EXPECT_EQ(locationTexts(l1).back(), "!o_o_id0") << c.extraChannels;
        // The last edge of L1 is the observer send, which carries the channel's suffix.
        EXPECT_EQ(l1.edges.back().sync.render(), c.observerChannel + "!") << c.extraChannels;
    }
}

// L2 gains a second send of b, so its splits are o_id0 and o_id1, while L1 numbers its own one
// from o_id0.
TEST(ObserverInstrumentationTest, TwoSplitsInOneTemplateCountFromZero) {
    ObserverModel model = aThenB();
    model.automata[1].edges.push_back({"x2", "x0", "", "", "b!", ""});
    VESK::TimedAutomataSystem system;
    translate(system, model);
    EXPECT_EQ(locationTexts(templateNamed(system, "L2")), (Strings{"x0", "x1", "x2", "!o_id0", "!o_id1"}));
    EXPECT_EQ(locationTexts(templateNamed(system, "L1")), (Strings{"s0", "s1", "!o_id0"}));
}

TEST(ObserverInstrumentationTest, ChannelArraysKeepTheirIndices) {
    ObserverModel model;
    model.globals = "chan c[4];";
    // P receives on c[i] for a select i in 0..2; Q, process 2 on the system line, sends on c[2].
    model.automata = {{"P", {"p0", "p1"}, {{"p0", "p1", "i : int[0,2]", "", "c[i]?", ""}}},
                      {"Q", {"q0", "q1"}, {{"q0", "q1", "", "", "c[2]!", ""}}}};
    model.chart = Chart{"C", {"Q", "P"}, {{"Q", "P", 1, "c[2]"}}};
    model.system = "system P, Q;";
    VESK::TimedAutomataSystem system;
    translate(system, model);
    const VESK::templatedef_t& observer = templateNamed(system, "obsTATemplate");
    // One SKIP loop per select value at the one non-committed location.
    Strings loops;
    // Indices 0 and 1 appear in no chart message, so their loops are unconditional; index 2
    // excludes the pair Q to P, src 2 and dst 1.
    for (const std::string& e : edgeTexts(observer)) {
        if (e.rfind("lmin -> lmin", 0) == 0) loops.push_back(e);
    }
    EXPECT_EQ(loops, (Strings{"lmin -> lmin | 1 | c_o[0]? | 1", "lmin -> lmin | 1 | c_o[1]? | 1",
                              "lmin -> lmin | !(src == 2 && dst == 1) | c_o[2]? | src = 0, dst = 0"}));
    // Q's split send keeps the index it had, c_o[2].
    EXPECT_EQ(templateNamed(system, "Q").edges.back().sync.render(), "c_o[2]!");
    // c_o is declared with the same array type as c.
    VESK::binding_t channel = model_testing::bindingOf(system.globalDeclarations().scope, "c_o");
    EXPECT_EQ(channel.declaredType().render(),
              model_testing::bindingOf(system.globalDeclarations().scope, "c").declaredType().render());
}

// A channel passed by reference is observed through its argument.
TEST(ObserverInstrumentationTest, ReferenceParametersStandForTheirArguments) {
    ObserverModel model = aThenB();
    // S sends on its reference parameter out, and L1 = S(a) binds it to a.
    model.automata[0] = {"S", {"s0", "s1"}, {{"s0", "s1", "", "", "out!", ""}}, "chan &out"};
    model.instantiation = "L1 = S(a);";
    VESK::TimedAutomataSystem system;
    translate(system, model);
    // The original send stays on out, but the split forwards on a_o and records L1's number.
    EXPECT_EQ(edgeTexts(templateNamed(system, "S")), (Strings{
                                                         "s0 -> o_id0 | mayFire | out! | mayFire = false, src = 1",
                                                         "o_id0 -> s1 | 1 | a_o! | mayFire = true",
                                                     }));
    // The observer sees the send as a from process 1.
    EXPECT_EQ(edgesFrom(templateNamed(system, "obsTATemplate"), "lmin -> id1"),
              (Strings{"lmin -> id1 | src == 1 && dst == 2 | a_o? | src = 0, dst = 0"}));
}

}  // namespace
