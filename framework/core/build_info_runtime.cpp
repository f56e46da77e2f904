/*
 * Supplies the build record and condenses it into a short identifier. Instance() finds the record
 * in the settings store or adds the one compiled in, then remembers it in a function-local slot.
 * The static BuildInfoString goes through Instance(), while the member GetBuildInfoString combines
 * the record with details read from the running system.
 */
#include "framework/core/build_info_runtime.hpp"

#include <sys/utsname.h>

#include <memory>

#include "framework/core/build_info_data.hpp"
#include "platform/format/format.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/type_registry.hpp"
#include "platform/system/app_identity.hpp"

ZH_REGISTER_TYPE(Fennowcraft::BuildInfoRuntime, "BuildInfoRuntime", Platform::SettingsAsset)

namespace Fennowcraft {

namespace {

// Built on first use, so it does not depend on the order in which static objects are initialised.
Platform::Ref<BuildInfoRuntime>& Held() {
    static Platform::Ref<BuildInfoRuntime> instance;
    return instance;
}

}  // namespace

void BuildInfoRuntime::VisitFields(Platform::FieldVisitor& visitor) {
    SettingsAsset::VisitFields(visitor);
    visitor.Field("buildDate", buildDate);
    visitor.Field("gitCommitHash", gitCommitHash);
    visitor.Field("currentBranch", currentBranch);
    visitor.Field("isDataSet", isDataSet);
}

// Copies the BuildData constants into an asset the caller owns; Instance() passes that ownership
// to the store.
std::unique_ptr<BuildInfoRuntime> BuildInfoRuntime::FromBuild() {
    auto info = std::make_unique<BuildInfoRuntime>();
    info->buildDate = BuildData::BUILD_DATE;
    info->gitCommitHash = BuildData::GIT_COMMIT_HASH;
    info->currentBranch = BuildData::CURRENT_BRANCH;
    info->isDataSet = BuildData::IS_DATA_SET;
    return info;
}

Platform::Ref<BuildInfoRuntime> BuildInfoRuntime::Instance() {
    Platform::Ref<BuildInfoRuntime>& held = Held();
    if (held) return held;
    if (Platform::SettingsAsset* stored = Platform::SettingsAssets::FindLoaded(ASSET_NAME)) {
        // An asset of another type under this name makes the cast null, so the slot stays empty
        // and the next call searches again.
        held = Platform::Ref<BuildInfoRuntime>(dynamic_cast<BuildInfoRuntime*>(stored));
    } else {
        held = Platform::Ref<BuildInfoRuntime>(Platform::SettingsAssets::Add(ASSET_NAME, FromBuild()));
    }
    return held;
}

std::string BuildInfoRuntime::BuildInfoString() {
    const BuildInfoRuntime* info = Instance().Get();
    return info == nullptr ? std::string("N/A") : info->GetBuildInfoString();
}

std::string BuildInfoRuntime::GetSDKLevel() {
    // Stand-in for the phone's release name: the release of the running kernel.
    utsname system{};
    // uname returns nonzero on failure, and `system` then holds no usable release.
    if (uname(&system) != 0) return "Unknown";
    return system.release;
}

std::string BuildInfoRuntime::GetOSString() {
    using Platform::RuntimePlatform;
    switch (Platform::AppIdentity::Platform()) {
        case RuntimePlatform::Android:
            return "A";
        case RuntimePlatform::IPhone:
            return "I";
        case RuntimePlatform::Linux:
            return "L";
        case RuntimePlatform::Windows:
            return "W";
        case RuntimePlatform::MacOS:
            return "M";
        case RuntimePlatform::Other:
            break;
    }
    // Also the result for a platform value that has no case above.
    return "O";
}

std::string BuildInfoRuntime::GetBuildInfoString() const {
    if (!isDataSet) return "Build info not set.";
    const std::string os = GetOSString();
    const std::string sdk = GetSDKLevel();
    // A shorter hash is taken whole; substr only limits the length.
    const std::string commit = gitCommitHash.substr(0, 8);
    const Platform::FormatArg args[] = {os, sdk, Platform::AppIdentity::DeviceModel(), commit};
    // "L", "6.1.0", a model "PC" and commit "0123456789ab" give "L6.1.0-PC-01234567".
    return Platform::Format("{0}{1}-{2}-{3}", args);
}

}  // namespace Fennowcraft
