// Defaults and refusals of the builder base.

#include "reader/abstract_builder.h"
#include "reader/not_supported_exception.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

// The smallest concrete builder: supplies what AbstractBuilder leaves abstract.
class MinimalBuilder : public VESK::AbstractBuilder {
public:
    // The reports are collected so the formatting test can inspect them. The remaining overrides
    // only fill in what the base leaves abstract, and do nothing.
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    void recordPosition(uint32_t, int32_t, int32_t, const std::string&) override {}
    void reportError(const std::string& m) override { errors.push_back(m); }
    void reportWarning(const std::string& m) override { warnings.push_back(m); }
    void exprProbaQuantitative(int32_t, int32_t, bool) override {}
    void exprMitlEventually(int32_t, int32_t) override {}
    void exprMitlAlways(int32_t, int32_t) override {}
    void exprSimulate(int32_t, int32_t, uint32_t, bool, int32_t) override {}
};

// Expected exception text, paired with the call that should raise it.
struct Refusal {
    const char* message;
    std::function<void(VESK::ParserBuilder&)> call;
};

// Runs one call on a fresh builder and returns the NotSupportedException text, or a marker string
// if nothing was thrown, so a call that does not refuse fails the comparison with a readable
// value. Other exception types propagate and fail the test.
std::string refusalOf(const Refusal& r) {
    MinimalBuilder builder;
    try {
        r.call(builder);
    } catch (const VESK::NotSupportedException& e) {
        return e.what();
    }
    return "<no refusal>";
}

TEST(AbstractBuilder, RefusesWithTheOperationsName) {
    // Most messages are the operation name followed by "is not supported", but some refusals give
    // the bare name. Both overloads of procCondition share one message.
    const std::vector<Refusal> cases = {
        {"typeInt is not supported", [](VESK::ParserBuilder& b) { b.typeInt(0); }},
        {"typeDuplicate is not supported", [](VESK::ParserBuilder& b) { b.typeDuplicate(); }},
        {"declInitialieserList is not supported", [](VESK::ParserBuilder& b) { b.declInitialieserList(2); }},
        {"instancNameEnd is not supported", [](VESK::ParserBuilder& b) { b.instancNameEnd("x", 0); }},
        {"breakStatement is not supported", [](VESK::ParserBuilder& b) { b.breakStatement(); }},
        {"continueStatement is not supported", [](VESK::ParserBuilder& b) { b.continueStatement(); }},
        {"switchStatement is not supported", [](VESK::ParserBuilder& b) { b.switchStatement(); }},
        {"procCondition is not supported", [](VESK::ParserBuilder& b) { b.procCondition(); }},
        {"procCondition is not supported", [](VESK::ParserBuilder& b) { b.procCondition({"a"}, 1, false, true); }},
        {"scenario is not supported", [](VESK::ParserBuilder& b) { b.scenario("s"); }},
        {"parse is not supported", [](VESK::ParserBuilder& b) { b.parse("E<> true"); }},
        {"property", [](VESK::ParserBuilder& b) { b.property(); }},
        {"exprSync", [](VESK::ParserBuilder& b) { b.exprSync(1); }},
        {"declIO", [](VESK::ParserBuilder& b) { b.declIO("io", 0, 0); }},
        {"addChanPriority", [](VESK::ParserBuilder& b) { b.addChanPriority(','); }},
        {"exprSpawn", [](VESK::ParserBuilder& b) { b.exprSpawn(1); }},
        {"exprForeachDynamicEnd", [](VESK::ParserBuilder& b) { b.exprForeachDynamicEnd("i"); }},
        {"exprDynamicProcessExpr", [](VESK::ParserBuilder& b) { b.exprDynamicProcessExpr(VESK::NK_ADD); }},
        {"exprProbaExpected is not supported", [](VESK::ParserBuilder& b) { b.exprProbaExpected(0, "max"); }},
    };
    for (const Refusal& r : cases) EXPECT_EQ(refusalOf(r), r.message);
}

// exprTrue is refused as well. The static_assert checks at compile time that NotSupportedException
// derives from std::exception.
TEST(AbstractBuilder, RefusalIsNotATypeException) {
    MinimalBuilder builder;
    EXPECT_THROW(builder.exprTrue(), VESK::NotSupportedException);
    static_assert(std::is_base_of_v<std::exception, VESK::NotSupportedException>);
}

// Before any markPosition call, the range spans 0 to INT32_MAX; markPosition(3, 9) then sets both
// ends.
TEST(AbstractBuilder, DefaultsThatDoNotRefuse) {
    MinimalBuilder builder;
    EXPECT_EQ(builder.rangeStart(), 0);
    EXPECT_EQ(builder.rangeEnd(), INT32_MAX);
    EXPECT_TRUE(builder.lscTemplateNames.empty());
    EXPECT_FALSE(builder.isTypeName("int"));
    EXPECT_NO_THROW(builder.documentComplete());
    builder.markPosition(3, 9);
    EXPECT_EQ(builder.rangeStart(), 3);
    EXPECT_EQ(builder.rangeEnd(), 9);
}

// Formatted reports go through printf-style formatting and are cut to 255 characters, so a
// 300-character argument arrives as 255 e's. Warnings are collected separately from errors.
TEST(AbstractBuilder, FormattedReportsAreCutTo255Characters) {
    MinimalBuilder builder;
    builder.reportErrorFormatted("%s:%d", "x", 7);
    builder.reportErrorFormatted("%s", std::string(300, 'e').c_str());
    builder.reportWarningFormatted("w%s", "1");
    ASSERT_EQ(builder.errors.size(), 2u);
    EXPECT_EQ(builder.errors[0], "x:7");
    EXPECT_EQ(builder.errors[1], std::string(255, 'e'));
    EXPECT_EQ(builder.warnings, std::vector<std::string>{"w1"});
}

}  // namespace
