// The document walk over live sequence charts: order of builder calls and
// their arguments, prechart placement, source paths of chart elements, and
// what is reported or thrown when chart elements are missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "model/model_exceptions.h"
#include "reader/load.h"
#include "reader/xml_reader.h"
#include "xml_reader_test_support.h"

namespace VESK {
namespace {

using testing::messagesOf;
using Strings = std::vector<std::string>;

// Logs the structural chart callbacks; can refuse messages with a
// VESK::TypeException.
class ChartRecorder : public testing::WalkRecorder {
public:
    using WalkRecorder::WalkRecorder;

    // When set, procMessage throws after logging, so a test can watch how the walk treats a
    // builder that refuses a chart element.
    bool throwOnMessage = false;

    // Each override logs its call with the arguments joined into one string and then runs the
    // SystemBuilder method, so the model still fills as in a plain load.
    void procInstanceLine() override {
        calls.push_back("procInstanceLine");
        SystemBuilder::procInstanceLine();
    }
    // Logged as "procMessage <source> <target> <location> <inPrechart>" with the flag as 0 or 1;
    // source and target arrive as instance names, so i1 and i2 show as A and B.
    void procMessage(const char* source, const char* target, int32_t location, bool inPrechart) override {
        calls.push_back(std::string("procMessage ") + source + " " + target + " " + std::to_string(location) + " " +
                        std::to_string(inPrechart));
        // The throw comes after logging and before the base method, so a refused message is in the
        // log but never reaches the chart.
        if (throwOnMessage) throw TypeException("refused");
        SystemBuilder::procMessage(source, target, location, inPrechart);
    }
    using SystemBuilder::procMessage;
    // Anchors are appended in order, then location, prechart flag and hot flag, e.g.
    // "procCondition A B 1 1 1".
    void procCondition(std::vector<std::string> anchors, int32_t location, bool inPrechart, bool hot) override {
        std::string call = "procCondition";
        for (const std::string& a : anchors) call += " " + a;
        calls.push_back(call + " " + std::to_string(location) + " " + std::to_string(inPrechart) + " " +
                        std::to_string(hot));
        SystemBuilder::procCondition(anchors, location, inPrechart, hot);
    }
    using SystemBuilder::procCondition;
    // An anchor with no accepted name arrives empty, which leaves two spaces in the logged line.
    void procLscUpdate(const char* anchor, int32_t location, bool inPrechart) override {
        calls.push_back(std::string("procLscUpdate ") + anchor + " " + std::to_string(location) + " " +
                        std::to_string(inPrechart));
        SystemBuilder::procLscUpdate(anchor, location, inPrechart);
    }
    using SystemBuilder::procLscUpdate;
    // Logged once per chart, after its instance lines and before its events.
    void hasPrechart(bool present) override {
        calls.push_back("hasPrechart " + std::to_string(present));
        SystemBuilder::hasPrechart(present);
    }
};

// The recorder writes into system, and text holds the document for readXmlBuffer; each test gets a
// fresh fixture, so logs never carry over.
class ChartWalkTest : public ::testing::Test {
protected:
    // Walks the document; answers the message of a structural fault, or "".
    std::string walk(const std::string& document) {
        // readXmlBuffer reads through a pointer into this member, so the copy has to outlive the
        // walk.
        text = document;
        try {
            // A walk that returns must answer 0; when it throws, this expectation is skipped and
            // the message is answered instead.
            EXPECT_EQ(readXmlBuffer(text.c_str(), builder, true), 0);
        } catch (const XmlDocumentError& e) {
            // Structural faults surface as the exception's text, which tests compare with strings
            // such as "Missing source element".
            return e.what();
        }
        return "";
    }
    // Path of the first diagnostic with the message, or "(none)".
    static std::string pathOf(const std::vector<diagnostic_t>& list, const std::string& message) {
        // Only the first match counts, so a message reported twice answers its earliest path.
        for (const diagnostic_t& d : list) {
            if (d.message == message) return d.start.path;
        }
        // The marker lets has() tell a missing message from a record whose path is empty.
        return "(none)";
    }
    bool has(const std::vector<diagnostic_t>& list, const std::string& message) {
        return pathOf(list, message) != "(none)";
    }
    bool visited(const std::string& path) {
        return std::find(builder.paths.begin(), builder.paths.end(), path) != builder.paths.end();
    }
    // The calls from the first chart's procBegin on.
    Strings chartCalls() {
        // rfind from position 0 is a prefix test; calls before the first procBegin are dropped,
        // and if no call starts with it the result is empty.
        auto first = std::find_if(builder.calls.begin(), builder.calls.end(),
                                  [](const std::string& c) { return c.rfind("procBegin", 0) == 0; });
        return Strings(first, builder.calls.end());
    }
    // Steps index places from the first template with std::advance; nothing checks that index is
    // below the number of templates.
    templatedef_t& chart(size_t index = 0) {
        auto it = system.templates().begin();
        std::advance(it, static_cast<std::ptrdiff_t>(index));
        return *it;
    }

    // Declared before builder, so it already exists when builder is constructed from it; members
    // initialise in declaration order.
    TimedAutomataSystem system;
    ChartRecorder builder{system};
    std::string text;
};

// Wraps chart elements into a document with one chart C of the given type.
std::string document(const std::string& type, const std::string& body) {
    // The body goes after instances i1 (named A) and i2 (named B), so references to those ids
    // inside it resolve; the system line lists no process.
    return "<nta><declaration>int x;</declaration><lsc><name>C</name><type>" + type +
           "</type><mode>invariant</mode>"
           "<instance id=\"i1\"><name>A</name></instance><instance id=\"i2\"><name>B</name></instance>" +
           body + "</lsc><system>system ;</system></nta>";
}

// Against the prechart location 3, events with a smaller location are marked as in the prechart:
// the message at 2 and the condition at 1 get flag 1, while the message at 3 and the update at 4
// get 0.
constexpr const char* kEvents =
    "<prechart><lsclocation>3</lsclocation></prechart>"
    "<message><source ref=\"i1\"/><target ref=\"i2\"/><lsclocation>2</lsclocation>"
    "<label kind=\"message\">x</label></message>"
    "<message><source ref=\"i2\"/><target ref=\"i1\"/><lsclocation>3</lsclocation>"
    "<label kind=\"message\">x</label></message>"
    "<condition><anchor instanceid=\"i1\"/><anchor instanceid=\"i2\"/><lsclocation>1</lsclocation>"
    "<temperature>hot</temperature><label kind=\"condition\">x &gt; 0</label></condition>"
    "<update><anchor instanceid=\"i2\"/><lsclocation>4</lsclocation><label kind=\"update\">x = 1</label></update>";

// The chart's parameter, declaration and two yloccoord elements, one of them empty, add no logged
// call: the whole log is the ten calls below, in document order.
TEST_F(ChartWalkTest, ChartCallsInDocumentOrder) {
    EXPECT_EQ(walk("<nta><lsc><name>C</name><parameter>int p</parameter><type>universal</type>"
                   "<mode>invariant</mode><declaration>int y;</declaration><yloccoord>1</yloccoord><yloccoord/>"
                   "<instance id=\"i1\"><name>A</name></instance><instance id=\"i2\"><name>B</name></instance>" +
                   std::string(kEvents) + "</lsc><system>system ;</system></nta>"),
              "");
    const Strings expected = {
        "procBegin C chart",   "procInstanceLine",        "procInstanceLine",    "hasPrechart 1", "procMessage A B 2 1",
        "procMessage B A 3 0", "procCondition A B 1 1 1", "procLscUpdate B 4 0", "procEnd",       "documentComplete",
    };
    EXPECT_EQ(builder.calls, expected);
    EXPECT_EQ(builder.lscTemplateNames, Strings{"C"});
    templatedef_t& c = chart();
    // A chart is kept as a template with isTA false, its type and mode taken verbatim from their
    // texts.
    EXPECT_FALSE(c.isTA);
    EXPECT_EQ(c.type, "universal");
    EXPECT_EQ(c.mode, "invariant");
    EXPECT_TRUE(c.hasPrechart);
    EXPECT_EQ(c.parameters.count(), 1u);
    EXPECT_EQ(c.instanceLines.size(), 2u);
    EXPECT_EQ(c.messages.size(), 2u);
    EXPECT_EQ(c.updates.size(), 1u);
    // The hot condition lies in the prechart: it is stored cold, with a warning.
    ASSERT_EQ(c.conditions.size(), 1u);
    EXPECT_FALSE(c.conditions[0].isHot);
    // In paths, lsc elements appear as lscTemplate counted from 1, and the warning names the
    // condition's temperature element.
    EXPECT_EQ(pathOf(system.warningList(), "$In_the_prechart_all_conditions_are_cold"),
              "/nta/lscTemplate[1]/condition[1]/temperature[1]");
    // These elements are visited for their texts though they log no call; paths of parameter,
    // declaration and prechart carry no index.
    for (const char* path :
         {"/nta/lscTemplate[1]/parameter", "/nta/lscTemplate[1]/declaration", "/nta/lscTemplate[1]/instance[2]/name",
          "/nta/lscTemplate[1]/prechart/lsclocation", "/nta/lscTemplate[1]/message[2]/label[1]",
          "/nta/lscTemplate[1]/condition[1]/label[1]", "/nta/lscTemplate[1]/update[1]/label[1]"}) {
        EXPECT_TRUE(visited(path)) << path;
    }
}

TEST_F(ChartWalkTest, ExistentialChartMustNotHaveAPrechart) {
    walk(document("existential", kEvents));
    // The error sits on the prechart element, yet the walk carries on reading it.
    EXPECT_EQ(pathOf(system.errorList(), "$Existential_charts_must_not_have_prechart"), "/nta/lscTemplate[1]/prechart");
    // The prechart is read all the same.
    Strings calls = chartCalls();
    ASSERT_GE(calls.size(), 5u);
    // Calls 0 to 2 are procBegin and the two instance lines, so index 3 is the prechart flag and
    // index 4 the first message, still placed in the prechart.
    EXPECT_EQ(calls[3], "hasPrechart 1");
    EXPECT_EQ(calls[4], "procMessage A B 2 1");
}

TEST_F(ChartWalkTest, ChartWithoutPrechartHasNoEventInIt) {
    // The second chart has no prechart: its state is not the first chart's.
    const std::string second =
        "<lsc><name>D</name><instance id=\"j\"><name>L</name></instance>"
        "<message><source ref=\"j\"/><target ref=\"j\"/><lsclocation>2</lsclocation></message>"
        "<message><source ref=\"j\"/><target ref=\"j\"/><lsclocation>-5</lsclocation></message>"
        "<condition><anchor instanceid=\"j\"/><lsclocation>-7</lsclocation><temperature>hot</temperature>"
        "</condition></lsc>";
    std::string doc = document("universal", kEvents);
    // Inserting before "<system>" puts chart D after C inside nta.
    doc.insert(doc.find("<system>"), second);
    walk(doc);
    Strings calls = chartCalls();
    // With no prechart every event gets flag 0 whatever its location, the locations -5 and -7 pass
    // through unchanged, and D's hot condition keeps hot as 1; lone instance j, named L, is both
    // source and target.
    const Strings tail = {"procBegin D chart",    "procInstanceLine",       "hasPrechart 0", "procMessage L L 2 0",
                          "procMessage L L -5 0", "procCondition L -7 0 1", "procEnd",       "documentComplete"};
    ASSERT_GE(calls.size(), tail.size());
    EXPECT_EQ(Strings(calls.end() - static_cast<std::ptrdiff_t>(tail.size()), calls.end()), tail);
    // Only the first chart's condition lies in a prechart.
    EXPECT_EQ(system.warningList().size(), 1u);
    EXPECT_TRUE(visited("/nta/lscTemplate[2]/message[2]/lsclocation"));
    // The missing labels are reported where the search stopped.
    EXPECT_TRUE(has(system.errorList(), "$Message_label_is_required"));
    EXPECT_TRUE(has(system.errorList(), "$Condition_label_is_required"));
}

TEST_F(ChartWalkTest, TemperatureAndLocationTexts) {
    // Each row gives the temperature and location texts, the call that must be logged, and whether
    // the keyword error must appear.
    struct Case {
        const char* temperature;
        const char* location;
        const char* call;
        bool keywordError;
    };
    // Spaces around "hot" are ignored, but the match is case-sensitive, so "Hot" is cold; "int" is
    // cold and also raises the keyword error; the location takes its leading digits, "abc" gives
    // 0, and an overlong number stops at 2147483647.
    const Case cases[] = {
        {"hot", "5", "procCondition A 5 0 1", false},   {" hot ", "5", "procCondition A 5 0 1", false},
        {"cold", "5", "procCondition A 5 0 0", false},  {"Hot", "5", "procCondition A 5 0 0", false},
        {"int", "5", "procCondition A 5 0 0", true},    {"hot", "12abc", "procCondition A 12 0 1", false},
        {"hot", "abc", "procCondition A 0 0 1", false}, {"hot", "99999999999", "procCondition A 2147483647 0 1", false},
    };
    for (const Case& c : cases) {
        // A fresh system and recorder per row keeps each row's calls and records apart; the body
        // has no prechart, so the prechart flag is 0.
        TimedAutomataSystem fresh;
        ChartRecorder recorder(fresh);
        std::string doc = document("universal", std::string("<condition><anchor instanceid=\"i1\"/><lsclocation>") +
                                                    c.location + "</lsclocation><temperature>" + c.temperature +
                                                    "</temperature><label kind=\"condition\">1</label></condition>");
        // The return value is not checked: a row passes on the logged call and the keyword record
        // alone.
        readXmlBuffer(doc.c_str(), recorder, true);
        EXPECT_NE(std::find(recorder.calls.begin(), recorder.calls.end(), c.call), recorder.calls.end())
            << c.temperature << " " << c.location;
        bool keyword = false;
        for (const diagnostic_t& d : fresh.errorList()) keyword |= d.message == "$Keywords_are_not_allowed_here";
        EXPECT_EQ(keyword, c.keywordError) << c.temperature;
    }
}

TEST_F(ChartWalkTest, InstanceNames) {
    // Instance a is named "A B" with a space, b is named with the keyword "int", and c has no name
    // element; the chart itself has no name, type or mode.
    walk(
        "<nta><lsc><instance id=\"a\"><name>A B</name></instance><instance id=\"b\"><name>int</name></instance>"
        "<instance id=\"c\"/>"
        "<message><source ref=\"a\"/><target ref=\"b\"/><lsclocation>1</lsclocation></message>"
        "<update><anchor instanceid=\"c\"/><lsclocation>1</lsclocation></update>"
        "</lsc><system>system ;</system></nta>");
    // A chart without a name still has its entry.
    EXPECT_EQ(builder.lscTemplateNames, Strings{""});
    // Names are taken whole; a refused or missing name is recorded empty.
    EXPECT_TRUE(std::find(builder.calls.begin(), builder.calls.end(), "procMessage A B  1 0") != builder.calls.end());
    EXPECT_TRUE(std::find(builder.calls.begin(), builder.calls.end(), "procLscUpdate  1 0") != builder.calls.end());
    Strings errors = messagesOf(system.errorList());
    // Only the "int" name is refused as a keyword; "A B" is accepted whole.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), "$Keywords_are_not_allowed_here"), 1);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), "$Instance_name_is_required"), 2);
    // The keyword error points at instance b's name element.
    EXPECT_EQ(pathOf(system.errorList(), "$Keywords_are_not_allowed_here"), "/nta/lscTemplate[1]/instance[2]/name");
    // The update has no label element, which is reported without stopping the walk.
    EXPECT_TRUE(has(system.errorList(), "$Update_label_is_required"));
}

TEST_F(ChartWalkTest, TypeExceptionEndsOnlyItsChart) {
    // Every message is refused, so the TypeException is thrown at C's first message.
    builder.throwOnMessage = true;
    std::string doc = document("universal", kEvents);
    // D holds only a name and is inserted after C.
    doc.insert(doc.find("<system>"), "<lsc><name>D</name></lsc>");
    // The walk answers "" because the refusal is caught inside it and kept as an error record with
    // the exception's text.
    EXPECT_EQ(walk(doc), "");
    EXPECT_TRUE(has(system.errorList(), "refused"));
    // The rest of C is not read; D is searched for and found only after
    // everything C still held, which ends the searches of C's elements.
    Strings calls = chartCalls();
    // The count covers every call from C's procBegin on, so neither C nor D logs a procEnd.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "procEnd"), 0);
    EXPECT_EQ(calls.back(), "documentComplete");
}

// Each row is a body in chart C whose missing or wrong element makes readXmlBuffer throw
// XmlDocumentError with the given text; a row that returns normally is reported as a failure.
TEST_F(ChartWalkTest, StructuralFaults) {
    struct Case {
        const char* body;
        const char* fault;
    };
    // Target i9 names no instance; a location of -1 counts as missing, just as an absent or empty
    // lsclocation does; an anchor without instanceid is a missing reference.
    const Case cases[] = {
        {"<message><target ref=\"i1\"/><lsclocation>1</lsclocation></message>", "Missing source element"},
        {"<message><source ref=\"i1\"/><lsclocation>1</lsclocation></message>", "Missing target element"},
        {"<message><source ref=\"i1\"/><target ref=\"i9\"/><lsclocation>1</lsclocation></message>",
         "Missing reference"},
        {"<message><source ref=\"i1\"/><target ref=\"i2\"/></message>", "Missing LSC location"},
        {"<message><source ref=\"i1\"/><target ref=\"i2\"/><lsclocation>-1</lsclocation></message>",
         "Missing LSC location"},
        {"<prechart/>", "Missing LSC location"},
        {"<condition><lsclocation>1</lsclocation><temperature>hot</temperature></condition>", "Missing anchor element"},
        {"<condition><anchor instanceid=\"i1\"/><lsclocation>1</lsclocation></condition><update/>",
         "Missing temperature"},
        {"<condition><anchor/><lsclocation>1</lsclocation></condition>", "Missing reference"},
        {"<update><lsclocation>1</lsclocation></update>", "Missing anchor element"},
        {"<update><anchor instanceid=\"i1\"/><lsclocation></lsclocation></update>", "Missing LSC location"},
    };
    for (const Case& c : cases) {
        TimedAutomataSystem fresh;
        ChartRecorder recorder(fresh);
        std::string doc = document("universal", c.body);
        try {
            readXmlBuffer(doc.c_str(), recorder, true);
            ADD_FAILURE() << "no fault for " << c.body;
        } catch (const XmlDocumentError& e) {
            EXPECT_STREQ(e.what(), c.fault) << c.body;
        }
    }
}

// End to end: the chart fragments go through the grammar into the records.
TEST(ChartLoadTest, ChartTextsFillTheRecords) {
    // Global x and chan c, template P with a parameter and template Q; chart instance i1 is named
    // "P(1)", its condition 2 text "x <" is incomplete, and R instantiates P(1) for the system
    // line.
    const std::string doc =
        "<nta><declaration>int x; chan c;</declaration>"
        "<template><name>P</name><parameter>int p</parameter><location id=\"a\"/><init ref=\"a\"/></template>"
        "<template><name>Q</name><location id=\"b\"/><init ref=\"b\"/></template>"
        "<lsc><name>C</name><type>universal</type><mode>invariant</mode>"
        "<instance id=\"i1\"><name>P(1)</name></instance><instance id=\"i2\"><name>Q</name></instance>"
        "<prechart><lsclocation>3</lsclocation></prechart>"
        "<message><source ref=\"i1\"/><target ref=\"i2\"/><lsclocation>2</lsclocation>"
        "<label kind=\"message\">c</label></message>"
        "<condition><anchor instanceid=\"i1\"/><anchor instanceid=\"i2\"/><lsclocation>1</lsclocation>"
        "<temperature>hot</temperature><label kind=\"condition\">x &gt; 0</label></condition>"
        "<condition><anchor instanceid=\"i2\"/><lsclocation>5</lsclocation>"
        "<temperature>hot</temperature><label kind=\"condition\">x &lt;</label></condition>"
        "<update><anchor instanceid=\"i2\"/><lsclocation>4</lsclocation><label kind=\"update\">x = 1, x++</label>"
        "</update></lsc><instantiation>R = P(1);</instantiation><system>system R, Q;</system></nta>";
    TimedAutomataSystem system;
    // The load answers 0 even though one condition text has a syntax error.
    EXPECT_EQ(loadXmlBuffer(doc.c_str(), system, true), 0);
    // Only the condition text with a syntax error is reported.
    ASSERT_EQ(system.errorList().size(), 1u);
    // The record names the label of the second condition, whose text "x <" does not parse.
    EXPECT_EQ(system.errorList()[0].start.path, "/nta/lscTemplate[1]/condition[2]/label[1]");
    // The first condition lies in the prechart, at location 1 below the prechart's 3, so it gives
    // the one warning.
    EXPECT_EQ(testing::messagesOf(system.warningList()), Strings{"$In_the_prechart_all_conditions_are_cold"});
    const templatedef_t& chart = system.templates().back();
    ASSERT_EQ(chart.instanceLines.size(), 2u);
    EXPECT_EQ(chart.instanceLines[0].binding.name(), "P(1)");
    // The instance named "P(1)" is bound to template P, the first template in the system.
    EXPECT_EQ(chart.instanceLines[0].templ, &system.templates().front());
    EXPECT_EQ(chart.instanceLines[1].binding.name(), "Q");
    ASSERT_EQ(chart.messages.size(), 1u);
    EXPECT_TRUE(chart.messages[0].isInPrechart);
    ASSERT_FALSE(chart.messages[0].label.isNull());
    EXPECT_EQ(chart.messages[0].label.nodeKind(), NK_SYNC);
    // The message label "c" on a channel becomes a synchronisation that renders as "c?".
    EXPECT_EQ(chart.messages[0].label.render(), "c?");
    ASSERT_EQ(chart.conditions.size(), 2u);
    EXPECT_FALSE(chart.conditions[0].isHot);
    EXPECT_EQ(chart.conditions[0].label.render(), "x > 0");
    // A condition text with a syntax error keeps the constant 1.
    EXPECT_TRUE(chart.conditions[1].isHot);
    EXPECT_EQ(chart.conditions[1].label.render(), "1");
    ASSERT_EQ(chart.updates.size(), 1u);
    // The comma joins "x = 1" and "x++" into one expression with two operands.
    EXPECT_EQ(chart.updates[0].label.operandCount(), 2u);
}

}  // namespace
}  // namespace VESK
