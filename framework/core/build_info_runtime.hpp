#pragma once
// Build and source-control information of the running build, and a one-line build identifier
// for support and crash reports: "<OS letter><OS release>-<device model>-<commit, 8 chars>".
//
// The asset is named "BuildInfoRuntime". When the settings store does not hold one yet, the
// record the build step wrote (the build date, commit id and branch taken when CMake configured
// the build) is added under that name on first use. Main thread only.

#include <string>
#include <string_view>

#include "platform/scene/ref.hpp"
#include "platform/scene/settings_asset.hpp"

namespace Fennowcraft {

class BuildInfoRuntime : public Platform::SettingsAsset {
public:
    static constexpr std::string_view ASSET_NAME = "BuildInfoRuntime";

    // Filled by the build step.
    std::string buildDate;
    std::string gitCommitHash;
    std::string currentBranch;
    bool isDataSet = false;

    void VisitFields(Platform::FieldVisitor& visitor) override;

    const std::string& BuildDate() const { return buildDate; }
    const std::string& GitCommitHash() const { return gitCommitHash; }
    const std::string& CurrentBranch() const { return currentBranch; }
    bool IsDataSet() const { return isDataSet; }

    // The asset named "BuildInfoRuntime" (the build's record unless the store already holds
    // one); none when the name holds an asset of another type.
    static Platform::Ref<BuildInfoRuntime> Instance();
    // "N/A" without an Instance, else its GetBuildInfoString.
    static std::string BuildInfoString();
    // The release of the running system ("14" on a phone; the kernel release elsewhere).
    static std::string GetSDKLevel();
    // One letter for the running platform: "A" Android, "I" iOS, "L" Linux, "W" Windows,
    // "M" macOS, "O" other.
    static std::string GetOSString();

    // "Build info not set." until the build step filled the record; else
    // "{OS}{SDK level}-{device model}-{first 8 characters of the commit}".
    std::string GetBuildInfoString() const;

    // The record the build step wrote, as a new asset (not added anywhere).
    static std::unique_ptr<BuildInfoRuntime> FromBuild();
};

}  // namespace Fennowcraft
