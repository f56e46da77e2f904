/*
 * Checks the one-line build description and where its data comes from. Instance() prefers an asset
 * stored under the class name and otherwise uses the record made by the build; BuildInfoString()
 * then formats whatever it found. Each test has its own Engine, so an asset added by one does not
 * reach the next.
 */
#include "framework/core/build_info_runtime.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/core/core.hpp"
#include "platform/scene/engine.hpp"
#include "platform/system/app_identity.hpp"

namespace Fennowcraft {
namespace {

class BuildInfoRuntimeTest : public ::testing::Test {
protected:
    Platform::Engine _engine;  // a fresh settings store
};

TEST_F(BuildInfoRuntimeTest, BuildLineShowsPlatformReleaseDeviceAndShortCommit) {
    BuildInfoRuntime info;
    info.isDataSet = true;
    // Only the first eight characters of the hash are shown, hence "01234567" in the expected
    // text; a shorter hash such as "abc" appears whole.
    info.gitCommitHash = "0123456789abcdef0123456789abcdef01234567";
    const std::string expected = BuildInfoRuntime::GetOSString() + BuildInfoRuntime::GetSDKLevel() + "-" +
                                 Platform::AppIdentity::DeviceModel() + "-01234567";
    EXPECT_EQ(info.GetBuildInfoString(), expected);

    info.gitCommitHash = "abc";
    EXPECT_EQ(info.GetBuildInfoString().substr(info.GetBuildInfoString().size() - 4), "-abc");
    EXPECT_EQ(BuildInfoRuntime::GetOSString(), "L");
    EXPECT_FALSE(BuildInfoRuntime::GetSDKLevel().empty());

    // The flag alone decides: the hash is still "abc", yet the line reports that nothing is set.
    info.isDataSet = false;
    EXPECT_EQ(info.GetBuildInfoString(), "Build info not set.");
}

TEST_F(BuildInfoRuntimeTest, InstanceIsTheBuildsRecordUnlessTheStoreHoldsOne) {
    const Platform::Ref<BuildInfoRuntime> instance = BuildInfoRuntime::Instance();
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->name(), "BuildInfoRuntime");
    EXPECT_EQ(instance, BuildInfoRuntime::Instance()) << "held once loaded";
    const std::unique_ptr<BuildInfoRuntime> fromBuild = BuildInfoRuntime::FromBuild();
    EXPECT_EQ(instance->GitCommitHash(), fromBuild->GitCommitHash());
    // The flag follows the hash, so this holds both for builds that know their commit and for
    // those that do not.
    EXPECT_EQ(instance->IsDataSet(), !fromBuild->GitCommitHash().empty());
    EXPECT_EQ(instance->BuildDate().size(), 10U) << "the UTC day, YYYY-MM-DD";
    EXPECT_EQ(BuildInfoRuntime::BuildInfoString(), instance->GetBuildInfoString());
}

TEST_F(BuildInfoRuntimeTest, StoredAssetWinsOverTheBuildsRecord) {
    auto stored = std::make_unique<BuildInfoRuntime>();
    // isDataSet is left at its default, which is why the text below says the info is not set even
    // though the branch is readable.
    stored->currentBranch = "release";
    Platform::SettingsAssets::Add("BuildInfoRuntime", std::move(stored));
    EXPECT_EQ(BuildInfoRuntime::Instance()->CurrentBranch(), "release");
    EXPECT_EQ(BuildInfoRuntime::BuildInfoString(), "Build info not set.");
}

TEST(BuildInfoRuntimeStore, NameHoldingAnotherTypeGivesNA) {
    Platform::Engine engine;
    // A Core under this name has the wrong type, so Instance() comes back empty and the text falls
    // back to "N/A", distinct from a record without data.
    Platform::SettingsAssets::Add("BuildInfoRuntime", std::make_unique<Core>());
    EXPECT_FALSE(BuildInfoRuntime::Instance());
    EXPECT_EQ(BuildInfoRuntime::BuildInfoString(), "N/A");
}

}  // namespace
}  // namespace Fennowcraft
