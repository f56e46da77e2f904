/*
 * Turns dotted version text into numbers and back, packs them into one integer and orders versions
 * for upgrades. Parsing is lenient: each part goes through ParsePart, which yields 0 instead of
 * failing, so a caller cannot tell a bad part from a real 0.
 */
#include "framework/core/app_version.hpp"

#include <charconv>
#include <system_error>

#include "platform/scene/field_visitor.hpp"
#include "platform/system/app_identity.hpp"

namespace Fennowcraft {

namespace {

// A part is a decimal 32-bit int, optionally signed, with optional white space around it;
// anything else (empty, letters, out of range) counts as 0.
std::int32_t ParsePart(std::string_view part) {
    constexpr std::string_view BLANKS = " \t\r\n\v\f";
    const std::size_t first = part.find_first_not_of(BLANKS);
    if (first == std::string_view::npos) return 0;
    // Trims both ends: " 12 " has its first non-blank at 1 and its last at 2, leaving "12". At
    // least one character remains, so front() below is valid.
    part = part.substr(first, part.find_last_not_of(BLANKS) - first + 1);
    // from_chars accepts a leading minus but not a plus.
    if (part.front() == '+') part.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // A lone "+" is empty by now. The end check rejects trailing text: "3b" stops after the 3 and
    // gives 0.
    if (part.empty() || error != std::errc() || end != part.data() + part.size()) return 0;
    return value;
}

}  // namespace

void AppVersion::VisitFields(Platform::FieldVisitor& visitor) {
    visitor.Field("Major", Major);
    visitor.Field("Minor", Minor);
    visitor.Field("Patch", Patch);
    visitor.Field("Build", Build);
}

// 2.10.3 with Build 4 gives 20000 + 1000 + 30 + 4 = 21034.
std::int32_t AppVersion::BundleCode() const {
    // Unsigned arithmetic so that huge versions wrap instead of overflowing.
    const auto code = static_cast<std::uint32_t>(Major) * 10000U + static_cast<std::uint32_t>(Minor) * 100U +
                      static_cast<std::uint32_t>(Patch) * 10U + static_cast<std::uint32_t>(Build);
    return static_cast<std::int32_t>(code);
}

std::string AppVersion::VersionString() const {
    return std::to_string(Major) + "." + std::to_string(Minor) + "." + std::to_string(Patch);
}

AppVersion AppVersion::FromCurrentVersion() { return FromVersionString(Platform::AppIdentity::Version()); }

AppVersion AppVersion::FromVersionString(std::string_view version) {
    AppVersion result;
    std::int32_t* const parts[] = {&result.Major, &result.Minor, &result.Patch};
    std::size_t index = 0;
    // "2.10.3" yields 2, 10, then 3 with no dot left, which ends the loop. "2.10" ends after two
    // parts and leaves Patch at 0; Build is not set here.
    while (index < 3) {
        const std::size_t dot = version.find('.');
        *parts[index++] = ParsePart(version.substr(0, dot));
        if (dot == std::string_view::npos) break;
        version.remove_prefix(dot + 1);
    }
    return result;
}

// A lower part decides only when the higher ones are equal: 1.9.5 can go to 2.0.0, 2.3.1 cannot go
// to 2.2.9, and an equal version gives false.
bool AppVersion::CanUpgradeTo(std::int32_t major, std::int32_t minor, std::int32_t patch) const {
    if (Major < major) return true;
    if (Major != major) return false;
    if (Minor < minor) return true;
    if (Minor != minor) return false;
    return Patch < patch;
}

bool AppVersion::CanUpgradeTo(const AppVersion& possibleUpgrade) const {
    return CanUpgradeTo(possibleUpgrade.Major, possibleUpgrade.Minor, possibleUpgrade.Patch);
}

}  // namespace Fennowcraft
