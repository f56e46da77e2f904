#pragma once
// Ready-made bases for services that are their own creator asset:
//
//   BaseFennowService<>                     the service flag; `CreateService` gives the asset
//   BaseFennowService<TSettings>            plus a `settings` field stored with the asset
//   BaseFennowService<TSettings, TSaveData> plus a versioned save record kept through the save
//                                           manager of Core's Instance
//
// Concrete services register with `ServiceCreator` among their bases so that the Core asset can
// list them in `serviceCreators`:
//   ZH_REGISTER_TYPE(MyService, "MyService", Fennowcraft::ServiceCreator);
//
// `TSettings` is any settings field type (a record with VisitFields, a Ref<Asset>, ...).
// `TSaveData` is default-constructible, implements `IFennowSaveData`, and is an XML record of
// the save pipeline: `static constexpr std::string_view XML_ROOT_NAME` and a
// `template <class V> void VisitFields(V&)` member.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "framework/core/core.hpp"
#include "framework/core/i_fennow_save_data.hpp"
#include "framework/core/i_fennow_service.hpp"
#include "framework/core/service_creator.hpp"
#include "framework/log/dev_log.hpp"
#include "framework/serialization/i_save_data_handler.hpp"
#include "framework/serialization/save_data_wrapper.hpp"
#include "framework/serialization/serialization_utility.hpp"
#include "platform/scene/field_visitor.hpp"

namespace Fennowcraft {

template <typename... Ts>
class BaseFennowService;

// --- BaseFennowService<> -------------------------------------------------------------------------

template <>
class BaseFennowService<> : public ServiceCreator, public IFennowService {
public:
    // The asset itself, not owned by the registry (the settings store or its owner keeps it).
    std::shared_ptr<IFennowService> CreateService() override {
        return std::shared_ptr<IFennowService>(std::shared_ptr<void>(), static_cast<IFennowService*>(this));
    }

    // The service's unique key, also its save key.
    virtual std::string ServiceKey() const = 0;

    bool IsInitialized() const override { return _isInitialized; }
    void Initialize() override { _isInitialized = true; }
    void Disable() override { _isInitialized = false; }

    // Loading the asset leaves the service uninitialised.
    void OnLoaded() override { OnAssetEnabled(); }

protected:
    // Run whenever the platform loads or enables the asset.
    virtual void OnAssetEnabled() { _isInitialized = false; }
    void SetIsInitialized(bool initialized) { _isInitialized = initialized; }

private:
    bool _isInitialized = false;
};

// --- BaseFennowService<TSettings> ----------------------------------------------------------------

template <typename TSettings>
class BaseFennowService<TSettings> : public BaseFennowService<> {
public:
    void VisitFields(Platform::FieldVisitor& visitor) override {
        BaseFennowService<>::VisitFields(visitor);
        visitor.Field("settings", _settings);
    }

    virtual const TSettings& Settings() const { return _settings; }
    // Replaces the settings through the (virtual) setter.
    void OverrideSettings(TSettings settings) { SetSettings(std::move(settings)); }

protected:
    virtual void SetSettings(TSettings settings) { _settings = std::move(settings); }

private:
    TSettings _settings{};
};

// --- BaseFennowService<TSettings, TSaveData> -----------------------------------------------------

namespace Detail {
inline bool IsBlank(const std::optional<std::string>& text) {
    return !text || std::all_of(text->begin(), text->end(),
                                [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}
}  // namespace Detail

template <typename TSettings, typename TSaveData>
class BaseFennowService<TSettings, TSaveData> : public BaseFennowService<TSettings>, public ISaveDataHandler {
    static_assert(std::is_base_of_v<IFennowSaveData, TSaveData>, "TSaveData must implement IFennowSaveData");
    static_assert(std::is_default_constructible_v<TSaveData>,
                  "TSaveData needs a public parameterless constructor");

public:
    // Initialised and holding a save record.
    bool IsInitialized() const override { return BaseFennowService<>::IsInitialized() && _state.has_value(); }

    // Registers with the save manager of Core's Instance (which hands over the stored record at
    // once when the storage is already loaded), then sets the service flag. Raises
    // std::logic_error without a booted Core.
    void Initialize() override {
        Core* core = Core::Instance().Get();
        if (core == nullptr) throw std::logic_error("Core instance could not be found!");
        core->save.RegisterSaveGameHandler(*this);
        BaseFennowService<>::Initialize();
    }

    // Drops the record; the service flag stays, yet IsInitialized reads false from here on.
    void Disable() override { _state.reset(); }

    // --- ISaveDataHandler ----------------------------------------------------------------------
    std::string SaveDataKey() const override { return this->ServiceKey(); }
    std::int32_t SaveDataVersion() const override { return ServiceSaveVersion(); }
    bool IsDirtySaveData() const override { return _dirty; }
    void SetIsDirtySaveData(bool dirty) override { _dirty = dirty; }

    // The version of the record this service writes now.
    virtual std::int32_t ServiceSaveVersion() const { return 1; }

    // A fresh record, marked dirty so that it is written.
    void CreateNewSaveData() override {
        _state.emplace();
        _state->Initialize(*this);
        _dirty = true;
    }

    // The record as Base64 of its XML (uncompressed, unencrypted) while dirty; none when clean,
    // and none without a record, so that a record that could not be read stays stored.
    std::optional<std::string> GetSaveData() override {
        if (!_dirty || !_state) return std::nullopt;
        return SerializationUtility::SerializeToBase64(*_state, false, nullptr);
    }

    // An empty record creates a fresh one. An older version goes through HandleUpgrade (and is
    // marked dirty); the same or a newer version is read as it is (and marked clean). A record
    // that gives nothing is logged as "Unable to deserialize save data!" under the service key.
    void LoadSaveDataWrapper(const SaveDataWrapper& loaded) override {
        if (Detail::IsBlank(loaded.data)) {
            CreateNewSaveData();
            return;
        }
        bool upgraded = false;
        if (loaded.version < SaveDataVersion()) {
            _state = HandleUpgrade(loaded);
            upgraded = true;
        } else {
            _state = SerializationUtility::DeserializeFromBase64<std::optional<TSaveData>>(
                *loaded.data, std::nullopt, false, nullptr);
        }
        _dirty = upgraded;
        if (_state) {
            _state->Initialize(*this);
        } else {
            DevLog::LogError(this->ServiceKey(), "Unable to deserialize save data!");
        }
    }

    // None (nothing stored) creates a fresh record.
    void ReloadSaveDataWrapper(const std::optional<SaveDataWrapper>& loaded) override {
        if (loaded) {
            LoadSaveDataWrapper(*loaded);
        } else {
            CreateNewSaveData();
        }
    }

    const std::optional<TSaveData>& State() const { return _state; }

protected:
    // Converts a record of an older version; none by default.
    virtual std::optional<TSaveData> HandleUpgrade(const SaveDataWrapper& loaded) {
        (void)loaded;
        return std::nullopt;
    }

    ISaveDataHandler& SaveDataHandler() { return *this; }
    std::optional<TSaveData>& MutableState() { return _state; }

private:
    std::optional<TSaveData> _state;
    bool _dirty = false;
};

}  // namespace Fennowcraft
