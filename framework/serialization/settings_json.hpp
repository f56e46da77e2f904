#pragma once
// Reads settings records (types with a `VisitFields` member) from JSON objects, through the same
// field list the engine's asset loader uses: each member names a field. Missing members keep the
// field's default; an unknown member or a value of the wrong kind raises `SettingsError` naming
// the file and the field path.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/codec/json.hpp"

namespace Fennowcraft {

class SaveGameManager;

class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SettingsJson {
public:
    template <class T>
    static void Read(const Platform::Json& object, T& record, const std::string& path) {
        if (!object.is_object()) {
            throw SettingsError(path + ": expected an object");
        }
        FieldReader reader(object, path);
        record.VisitFields(reader);
        reader.CheckAllKnown();
    }

    // The save manager's settings from the `save` member of the Core settings asset file
    // (assets/settings/Core.json). Other members of the file belong to other parts of Core and
    // are not examined. Raises `SettingsError` for a missing or malformed file.
    static void LoadSaveSettings(const std::filesystem::path& coreAsset, SaveGameManager& manager);
    static std::filesystem::path CoreAssetPath();

private:
    class FieldReader {
    public:
        FieldReader(const Platform::Json& object, std::string path)
            : _object(object), _path(std::move(path)) {}

        template <class T>
        void Field(std::string_view name, T& value) {
            const auto found = _object.find(name);
            if (found == _object.end()) {
                return;
            }
            _seen.emplace(name);
            ReadValue(*found, value, _path + "." + std::string(name));
        }

        void CheckAllKnown() const {
            for (const auto& [key, value] : _object.items()) {
                if (!_seen.contains(key)) {
                    throw SettingsError(_path + "." + key + ": unknown field");
                }
            }
        }

    private:
        template <class T>
        static void ReadValue(const Platform::Json& json, T& value, const std::string& path) {
            if constexpr (std::is_same_v<T, std::string>) {
                if (!json.is_string()) {
                    throw SettingsError(path + ": expected text");
                }
                value = json.get<std::string>();
            } else if constexpr (std::is_same_v<T, bool>) {
                if (!json.is_boolean()) {
                    throw SettingsError(path + ": expected true or false");
                }
                value = json.get<bool>();
            } else if constexpr (std::is_integral_v<T>) {
                // Integers past the 64-bit ranges arrive as floating-point numbers.
                if (json.is_number_float() && std::abs(json.get<double>()) >= 9.2e18) {
                    throw SettingsError(path + ": integer out of range");
                }
                if (!json.is_number_integer()) {
                    throw SettingsError(path + ": expected an integer");
                }
                // Read as unsigned first: beyond the int64 range it would wrap to a negative value.
                if (json.is_number_unsigned() &&
                    json.get<std::uint64_t>() >
                        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                    throw SettingsError(path + ": integer out of range");
                }
                const auto number = json.get<std::int64_t>();
                if (number < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
                    number > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
                    throw SettingsError(path + ": integer out of range");
                }
                value = static_cast<T>(number);
            } else if constexpr (std::is_floating_point_v<T>) {
                if (!json.is_number()) {
                    throw SettingsError(path + ": expected a number");
                }
                // A double beyond the field's type would turn into infinity.
                const double number = json.get<double>();
                if (std::abs(number) > static_cast<double>(std::numeric_limits<T>::max())) {
                    throw SettingsError(path + ": number out of range");
                }
                value = static_cast<T>(number);
            } else {
                Read(json, value, path);
            }
        }

        const Platform::Json& _object;
        std::string _path;
        std::set<std::string, std::less<>> _seen;
    };
};

}  // namespace Fennowcraft
