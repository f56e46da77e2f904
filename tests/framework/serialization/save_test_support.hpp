#pragma once
// Shared pieces of the save tests: a temporary data folder, a scripted save handler, a recorder
// of severe developer-log lines and fresh key material.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/log/dev_log.hpp"
#include "framework/serialization/aes_encryption.hpp"
#include "framework/serialization/i_save_data_handler.hpp"
#include "framework/serialization/save_data_wrapper.hpp"
#include "framework/serialization/secure_storage.hpp"
#include "platform/core/app_paths.hpp"
#include "platform/system/log.hpp"
#include "tests/support/dev_log_recorder.hpp"
#include "tests/support/temporary_directory.hpp"

namespace SaveTest {

using Fennowcraft::Testing::LogRecorder;
using TempDir = Platform::Testing::TemporaryDirectory;

inline constexpr const char* KEY2 = "TestMixing";

// The value under `key`, or "<missing>".
template <class Map>
std::string ValueOf(const Map& map, std::string_view key) {
    const auto* value = map.Find(key);
    return value != nullptr ? std::string(*value) : std::string("<missing>");
}

// Key material made once per test run, like a project's.
inline const std::string& Key1() {
    static const std::string key = Fennowcraft::AESEncryption::CreateKeyMaterial(KEY2);
    return key;
}

inline void UseTestKeys(Fennowcraft::SecureStorage& storage) {
    storage.key1 = Key1();
    storage.key2 = KEY2;
}

// A handler whose record, version and dirty flag the test sets; it records every call.
class FakeHandler : public Fennowcraft::ISaveDataHandler {
public:
    explicit FakeHandler(std::string key, std::optional<std::string> initialRecord = std::string("fresh"),
                         bool initiallyDirty = true)
        : record(std::move(initialRecord)), dirty(initiallyDirty), _key(std::move(key)) {}

    std::string SaveDataKey() const override { return _key; }
    std::int32_t SaveDataVersion() const override { return version; }
    bool IsDirtySaveData() const override { return dirty; }
    void SetIsDirtySaveData(bool value) override { dirty = value; }
    void CreateNewSaveData() override {
        ++created;
        if (onLoad) {
            onLoad();
        }
    }
    std::optional<std::string> GetSaveData() override { return record; }
    void LoadSaveDataWrapper(const Fennowcraft::SaveDataWrapper& wrapper) override {
        loaded.push_back(wrapper);
        record = wrapper.data;
        if (onLoad) {
            onLoad();
        }
    }
    void ReloadSaveDataWrapper(const std::optional<Fennowcraft::SaveDataWrapper>& wrapper) override {
        reloaded.push_back(wrapper);
        if (onLoad) {
            onLoad();
        }
    }

    std::optional<std::string> record;
    bool dirty;
    std::int32_t version = 1;
    int created = 0;
    std::vector<Fennowcraft::SaveDataWrapper> loaded;
    std::vector<std::optional<Fennowcraft::SaveDataWrapper>> reloaded;
    std::function<void()> onLoad;

private:
    std::string _key;
};

}  // namespace SaveTest
