#pragma once
// The operations any save store offers. Objects are kept as the Base64 text of their own XML
// document (no compression, no encryption).

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/serialization/serialization_utility.hpp"

namespace Fennowcraft {

class BaseSaveController {
public:
    virtual ~BaseSaveController() = default;

    virtual void Initialize() = 0;
    virtual bool Save(bool useBackup) = 0;
    virtual std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) const = 0;
    virtual std::string GetString(std::string_view key, std::string_view defaultValue) const = 0;

    // The object stored under `key`, or `defaultT` when nothing readable is stored there.
    template <class T>
    T GetObject(std::string_view key, T defaultT) const {
        const std::string text = GetString(key, {});
        if (text.empty()) {
            return defaultT;
        }
        return SerializationUtility::DeserializeFromBase64<T>(text, std::move(defaultT), false, nullptr);
    }

    virtual void SetInt(std::string_view key, std::int32_t value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;

    template <class T>
    void SetObject(std::string_view key, const T& obj) {
        SetString(key, SerializationUtility::ToStringBase64(
                           SerializationUtility::SerializeToByteArray(obj, false, nullptr)));
    }

protected:
    BaseSaveController() = default;
    BaseSaveController(const BaseSaveController&) = default;
    BaseSaveController& operator=(const BaseSaveController&) = default;
};

}  // namespace Fennowcraft
