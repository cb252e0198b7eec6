// The one reader of the environment: presence flags, numeric switches and
// their defaults, and the refusal of a numeric value outside 32 bits.
#include "base/environment_switches.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

// Sets a variable for the length of one test and restores the old state.
class ScopedVariable {
public:
    // The old value is copied into a std::string because the pointer from getenv may not outlive
    // the following setenv; the destructor restores it, or unsets the name if it was absent.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, hadOld_ = true;
        setenv(name, value, 1);
    }
    ~ScopedVariable() {
        if (hadOld_) setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool hadOld_ = false;
};

// A flag is true whenever its variable exists, so an empty string, "0" and "no" all set it.
TEST(EnvironmentSwitches, FlagIsSetByPresenceWhateverTheValue) {
    ScopedVariable empty("ORVELT_DISABLE_OPTIMISER", "");
    ScopedVariable zero("ORVELT_OLD_SYNTAX", "0");
    ScopedVariable progress("ORVELT_PROGRESS_EVERY_STEP", "no");
    const base::EnvironmentSwitches s = base::readEnvironmentSwitches();
    EXPECT_TRUE(s.disableOptimiser);
    EXPECT_TRUE(s.oldSyntax);
    EXPECT_TRUE(s.progressEveryStep);
    EXPECT_FALSE(base::EnvironmentSwitches{}.progressEveryStep);
}

// A numeric switch takes the leading integer of its value ("-7xyz" gives -7, "none" gives 0); an
// unset one keeps its default, and distMap keeps the whole text.
TEST(EnvironmentSwitches, NumericSwitchesReadTheLeadingInteger) {
    ScopedVariable edge("ORVELT_DIST_EDGE", "-7xyz");
    ScopedVariable proc("ORVELT_DIST_PROC", "none");
    ScopedVariable map("ORVELT_DIST_MAP", "/tmp/map");
    const base::EnvironmentSwitches s = base::readEnvironmentSwitches();
    EXPECT_EQ(s.distEdge, -7);
    EXPECT_EQ(s.distProc, 0);
    EXPECT_EQ(s.distExtraCost, base::EnvironmentSwitches{}.distExtraCost);
    EXPECT_EQ(s.distMap, std::optional<std::string>("/tmp/map"));
}

// Any value beyond the int32_t range, on either side, makes the whole read throw
// std::invalid_argument naming the variable; 2147483647 itself is accepted.
TEST(EnvironmentSwitches, ValueOutside32BitsIsRefused) {
    for (const char* value : {"2147483648", "-2147483649", "99999999999999999999999"}) {
        ScopedVariable cost("ORVELT_DIST_COST", value);
        try {
            base::readEnvironmentSwitches();
            ADD_FAILURE() << value << " was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Error reading \"ORVELT_DIST_COST\" variable");
        }
    }
    ScopedVariable cost("ORVELT_DIST_COST", "2147483647");
    EXPECT_EQ(base::readEnvironmentSwitches().distCost, 2147483647);
}

}  // namespace
