/*
 * Pins how AppVersion reads version text, writes it back, orders versions for upgrades and picks
 * up the running version. Larger sets of cases sit in local tables whose loops use SCOPED_TRACE,
 * so a failing row names itself. The last test changes the shared app identity and has to put it
 * back.
 */
#include "framework/core/app_version.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/system/app_identity.hpp"

namespace Fennowcraft {
namespace {

AppVersion V(int major, int minor, int patch, int build = 0) {
    return AppVersion{major, minor, patch, build};
}

TEST(AppVersion, ParsesVersionTexts) {
    struct Case {
        const char* text;
        AppVersion expected;
    };
    // A part that fails to parse becomes 0 by itself and leaves its neighbours alone. "1.2.3-beta"
    // therefore keeps 1 and 2 but loses the patch: leading digits are not salvaged from "3-beta".
    const Case cases[] = {
        {"2.10.3", V(2, 10, 3)},
        {"1", V(1, 0, 0)},
        {"1.2", V(1, 2, 0)},
        {"1.2.3.4.5", V(1, 2, 3)},  // further parts ignored, Build stays 0
        {"1.x.3", V(1, 0, 3)},      // a part that does not parse gives 0
        {"1..3", V(1, 0, 3)},
        {" 4 . 5 .6", V(4, 5, 6)},  // blanks around a part are allowed
        {"-1.+2.3", V(-1, 2, 3)},
        {"1.2.3-beta", V(1, 2, 0)},
        {"99999999999.1.1", V(0, 1, 1)},  // out of range
        {"", V(0, 0, 0)},
        {"...", V(0, 0, 0)},
        {"abc", V(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AppVersion::FromVersionString(c.text), c.expected);
    }
}

TEST(AppVersion, VersionStringAndBundleCode) {
    const AppVersion version = AppVersion::FromVersionString("2.10.3");
    EXPECT_EQ(version.VersionString(), "2.10.3");
    EXPECT_EQ(version.ToString(), "2.10.3");
    // Consistent with weights of 10000, 100, 10 and 1: 2 * 10000 + 10 * 100 + 3 * 10 + 0 = 21030.
    EXPECT_EQ(version.BundleCode(), 21030);
    EXPECT_EQ(V(1, 2, 3, 4).BundleCode(), 10234) << "patch weighs 10, build 1";
    EXPECT_EQ(V(1, 2, 3, 4).VersionString(), "1.2.3") << "build is not shown";
    EXPECT_EQ(V(0, 0, 0).VersionString(), "0.0.0");
}

TEST(AppVersion, UpgradeRules) {
    struct Case {
        AppVersion from;
        int major, minor, patch;
        bool canUpgrade;
    };
    // The first number that differs, read from major to patch, decides. 1.9.9 to 2.0.0 is thus an
    // upgrade although minor and patch drop, and equal versions are not one.
    const Case cases[] = {
        {V(1, 2, 3), 1, 2, 4, true},  {V(1, 2, 3), 1, 3, 0, true},     {V(1, 2, 3), 2, 0, 0, true},
        {V(1, 2, 3), 1, 2, 3, false}, {V(1, 2, 3), 0, 9, 9, false},    {V(1, 2, 3), 1, 1, 9, false},
        {V(1, 2, 3), 1, 2, 2, false}, {V(1, 2, 3, 9), 1, 2, 3, false},  // build ignored
        {V(1, 9, 9), 2, 0, 0, true},  {V(2, 0, 0), 1, 9, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.VersionString() + " -> " + std::to_string(c.major) + "." +
                     std::to_string(c.minor) + "." + std::to_string(c.patch));
        EXPECT_EQ(c.from.CanUpgradeTo(c.major, c.minor, c.patch), c.canUpgrade);
        // The AppVersion overload must agree with the three-number one; build 7 on the target must
        // not make 1.2.3 to 1.2.3 an upgrade.
        EXPECT_EQ(c.from.CanUpgradeTo(V(c.major, c.minor, c.patch, 7)), c.canUpgrade);
    }
}

TEST(AppVersion, OlderOrSameMajor) {
    EXPECT_TRUE(V(1, 0, 0).IsOlderOrSameMajor(1));
    EXPECT_TRUE(V(1, 9, 9).IsOlderOrSameMajor(1));
    EXPECT_TRUE(V(0, 5, 0).IsOlderOrSameMajor(1));
    EXPECT_FALSE(V(2, 0, 0).IsOlderOrSameMajor(1));
}

TEST(AppVersion, CurrentVersionComesFromTheAppIdentity) {
    const std::string previous = Platform::AppIdentity::Version();
    Platform::AppIdentity::SetVersion("3.4.5");
    EXPECT_EQ(AppVersion::FromCurrentVersion(), V(3, 4, 5));
    // Still reached when the EXPECT above fails, since that does not leave the test, so later
    // tests see the former version.
    Platform::AppIdentity::SetVersion(previous);
}

}  // namespace
}  // namespace Fennowcraft
