#pragma once
// The app's version as numbers, parsed from its version text ("2.10.3"), with the comparison
// rules used to decide whether one version may upgrade to another.
//
// `Build` is carried along but takes no part in `VersionString` or in the upgrade rules.

#include <cstdint>
#include <string>
#include <string_view>

namespace Platform {
class FieldVisitor;
}

namespace Fennowcraft {

struct AppVersion {
    std::int32_t Major = 0;
    std::int32_t Minor = 0;
    std::int32_t Patch = 0;
    std::int32_t Build = 0;

    void VisitFields(Platform::FieldVisitor& visitor);

    // Major * 10000 + Minor * 100 + Patch * 10 + Build (the patch weight is 10). Wraps like a
    // 32-bit int for versions too large for that sum.
    std::int32_t BundleCode() const;
    // "Major.Minor.Patch" in plain decimal.
    std::string VersionString() const;
    std::string ToString() const { return VersionString(); }

    // The platform's version text of the running app, parsed.
    static AppVersion FromCurrentVersion();
    // Splits at ".", parses the first three parts as decimal 32-bit ints (a part that does not
    // parse gives 0) and ignores the rest. Never fails.
    static AppVersion FromVersionString(std::string_view version);

    bool IsOlderOrSameMajor(std::int32_t major) const { return Major <= major; }
    // True when (major, minor, patch) is strictly newer than this version, compared part by
    // part from the major; `Build` is ignored.
    bool CanUpgradeTo(std::int32_t major, std::int32_t minor, std::int32_t patch) const;
    bool CanUpgradeTo(const AppVersion& possibleUpgrade) const;

    friend bool operator==(const AppVersion&, const AppVersion&) = default;
};

}  // namespace Fennowcraft
