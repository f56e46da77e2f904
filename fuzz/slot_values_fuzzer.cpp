// The slot storage against the typed values a preference store can hold in its cells: the slot
// pointer ("_secured__LastSlot") and the slot cells each absent, an integer (any value), empty
// text, a slot the storage wrote, or any text; the ring size, compression, encryption and the
// key material (working, not unmixing, wrong mixing text) chosen by the input. One real store
// (a file in the scratch folder) serves every input and is emptied first.
//
// What must hold, whatever the cells hold:
// - loading gives the current slot when the pointer is in the ring and that slot reads, else a
//   readable slot of the ring when there is one, else an empty save;
// - a save writes one slot of the ring and points at it; the slot it loaded from is kept when the
//   ring has room for a backup; every other cell is left as it was;
// - the slot written reads back (with the key when encrypted) as what was saved, and a storage
//   started afresh loads it;
// - key material that does not give a key writes nothing (nothing in the clear over the slots).

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "framework/serialization/secure_storage.hpp"
#include "framework/serialization/serialization_utility.hpp"
#include "fuzz/fuzz_support.hpp"
#include "fuzz/slot_cipher.hpp"
#include "fuzz/stored_text.hpp"
#include "platform/codec/codec_error.hpp"
#include "platform/system/preference_store.hpp"

namespace {

using Fennowcraft::SecureStorage;
using Dictionary = SecureStorage::Dictionary;
using Cell = std::optional<std::variant<std::string, std::int32_t>>;

constexpr std::string_view kBaseKey = "_secured_";
constexpr std::int32_t kCells = 6;  // slot cells set up: 0 .. 5, more than the largest ring

Platform::PreferenceStore* store = nullptr;

std::string PointerKey() { return std::string(kBaseKey) + std::string(SecureStorage::SLOT_KEY); }

Cell Read(std::string_view key) {
    if (!store->HasKey(key)) return std::nullopt;
    if (auto text = store->FindString(key)) return *text;
    return store->GetInt(key);
}

std::map<std::string, Cell> Snapshot() {
    std::map<std::string, Cell> cells;
    cells[PointerKey()] = Read(PointerKey());
    for (std::int32_t slot = 0; slot < kCells; ++slot) {
        const std::string key = SecureStorage::SlotKey(kBaseKey, slot);
        cells[key] = Read(key);
    }
    return cells;
}

struct Settings {
    std::int32_t backupSlots = 1;
    bool compressed = true;
    bool encrypted = true;
    int material = 0;  // 0 working, 1 does not unmix, 2 wrong mixing text

    std::int32_t Ring() const { return (backupSlots > 0 ? backupSlots : 0) + 1; }
    const Fennowcraft::AesConfiguration* Key() const { return encrypted ? &Fuzz::SlotCipher() : nullptr; }

    void Apply(SecureStorage& storage) const {
        storage.key1 = material == 1 ? "AAAA" : Fuzz::SlotKeyMaterial();
        storage.key2 = material == 2 ? "WrongMixer" : Fuzz::SlotMixingText();
        storage.compressed = compressed;
        storage.encrypted = encrypted;
        storage.saveOnQuit = false;
        storage.backupSlots = backupSlots;
        storage.preferenceKey = std::string(kBaseKey);
        storage.SetPreferenceStore(store);
    }
};

// A slot as the storage writes it, told apart from the others by its content.
std::string SlotText(const Settings& settings, std::int32_t slot, const std::string& note) {
    Dictionary map;
    map.Set("CoreVersion", "1");
    map.Set("Slot", std::to_string(slot));
    if (!note.empty()) map.Set("Note", note);
    return Fennowcraft::SerializationUtility::SerializeToBase64(map, settings.compressed, settings.Key());
}

void FillCell(FuzzedDataProvider& input, const Settings& settings, const std::string& key, std::int32_t slot) {
    switch (input.ConsumeIntegralInRange<int>(0, 4)) {
        case 0:
            break;  // absent
        case 1:
            store->SetInt(key, input.ConsumeIntegral<std::int32_t>());
            break;
        case 2:
            store->SetString(key, "");  // also what a NULL cell reads as
            break;
        case 3:
            store->SetString(key, SlotText(settings, slot, input.ConsumeRandomLengthString(32)));
            break;
        default:
            store->SetString(key, input.ConsumeRandomLengthString(256));
            break;
    }
}

void FillPointer(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange<int>(0, 3)) {
        case 0:
            break;  // absent: slot 0
        case 1:
            store->SetInt(PointerKey(), input.ConsumeIntegralInRange<std::int32_t>(-2, kCells));
            break;
        case 2:
            store->SetInt(PointerKey(), input.ConsumeIntegral<std::int32_t>());
            break;
        default:
            store->SetString(PointerKey(), input.ConsumeRandomLengthString(16));
            break;
    }
}

std::optional<Dictionary> ReadSlot(const Settings& settings, std::int32_t slot) {
    return SecureStorage::DeserializeData(store->GetString(SecureStorage::SlotKey(kBaseKey, slot)),
                                          settings.compressed, settings.Key());
}

// What the pointer cell says, when it names a slot of the ring.
std::optional<std::int32_t> PointerInRing(const Cell& cell, std::int32_t ring) {
    if (!cell) return 0;
    if (const auto* slot = std::get_if<std::int32_t>(&*cell)) {
        if (*slot >= 0 && *slot < ring) return *slot;
    }
    return std::nullopt;
}

void CheckNothingWritten(SecureStorage& storage, const std::map<std::string, Cell>& before) {
    if (storage.IsInitialized()) {
        storage.SetString("Fuzz", "change");
        (void)storage.Save(true);
    }
    ZH_FUZZ_CHECK(Snapshot() == before);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SilenceLogs();
    store = new Platform::PreferenceStore(Fuzz::ScratchDirectory() / "preferences.sqlite");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    Settings settings;
    settings.backupSlots = input.ConsumeIntegralInRange<std::int32_t>(-1, 3);
    settings.compressed = input.ConsumeBool();
    settings.encrypted = input.ConsumeBool();
    settings.material = settings.encrypted ? input.ConsumeIntegralInRange<int>(0, 2) : 0;
    const std::int32_t ring = settings.Ring();

    store->DeleteAll();
    FillPointer(input);
    for (std::int32_t slot = 0; slot < kCells; ++slot)
        FillCell(input, settings, SecureStorage::SlotKey(kBaseKey, slot), slot);
    const std::map<std::string, Cell> before = Snapshot();

    std::vector<std::optional<Dictionary>> readable;
    for (std::int32_t slot = 0; slot < ring; ++slot) readable.push_back(ReadSlot(settings, slot));

    SecureStorage storage;
    settings.Apply(storage);
    try {
        storage.Initialize();
    } catch (const Fennowcraft::ConfigurationError&) {
        ZH_FUZZ_CHECK(settings.material != 0);
        CheckNothingWritten(storage, before);
        return 0;
    }
    if (settings.material != 0) {
        CheckNothingWritten(storage, before);
        return 0;
    }

    // Loading.
    ZH_FUZZ_CHECK(storage.IsInitialized());
    const Dictionary loaded = *storage.Data();
    const std::optional<std::int32_t> pointer = PointerInRing(before.at(PointerKey()), ring);
    bool anyReadable = false;
    bool loadedOne = false;
    for (const auto& slot : readable) {
        anyReadable = anyReadable || slot.has_value();
        loadedOne = loadedOne || (slot && *slot == loaded);
    }
    if (pointer && readable[static_cast<std::size_t>(*pointer)]) {
        ZH_FUZZ_CHECK(loaded == *readable[static_cast<std::size_t>(*pointer)]);
    } else if (anyReadable) {
        ZH_FUZZ_CHECK(loadedOne);
    } else {
        ZH_FUZZ_CHECK(loaded.size() == 0);
    }

    // Saving. A text with a NUL cannot be stored (XML has no way to write it): that save is
    // skipped and writes nothing.
    const std::string change = input.ConsumeRandomLengthString(64);
    storage.SetString("Fuzz", change);
    if (change.find('\0') != std::string::npos) {
        ZH_FUZZ_CHECK(!storage.Save(true));
        ZH_FUZZ_CHECK(Snapshot() == before);
        return 0;
    }
    ZH_FUZZ_CHECK(storage.Save(true));
    const std::map<std::string, Cell> after = Snapshot();
    const Cell& pointerCell = after.at(PointerKey());
    ZH_FUZZ_CHECK(pointerCell && std::holds_alternative<std::int32_t>(*pointerCell));
    const std::int32_t written = std::get<std::int32_t>(*pointerCell);
    ZH_FUZZ_CHECK(written >= 0 && written < ring);
    const std::string writtenKey = SecureStorage::SlotKey(kBaseKey, written);
    for (const auto& [key, cell] : after) {
        if (key != writtenKey && key != PointerKey()) ZH_FUZZ_CHECK(cell == before.at(key));
    }
    // Stored texts read back bar carriage returns (see stored_text.hpp).
    const Dictionary expected = *Fuzz::AsStoredMap(*storage.Data());
    const std::optional<Dictionary> saved = ReadSlot(settings, written);
    ZH_FUZZ_CHECK(saved && *saved == expected);
    if (ring > 1 && loadedOne) {
        // The slot loaded from is still there as the backup.
        bool kept = false;
        for (std::int32_t slot = 0; slot < ring; ++slot) {
            const std::size_t index = static_cast<std::size_t>(slot);
            kept = kept || (slot != written && readable[index] && *readable[index] == loaded);
        }
        ZH_FUZZ_CHECK(kept);
    }

    // Nothing changed: nothing written. A storage started afresh loads the save.
    ZH_FUZZ_CHECK(!storage.Save(true));
    ZH_FUZZ_CHECK(Snapshot() == after);
    SecureStorage next;
    settings.Apply(next);
    next.Initialize();
    ZH_FUZZ_CHECK(next.Data() && *next.Data() == expected);
    return 0;
}
