// The slot storage against the typed values a preference store can hold in its cells: the slot
// pointer ("_secured__LastSlot") and the slot cells each absent, an integer (any value), empty
// text, a slot as the storage writes it (with or without a save generation, of any value), or any
// text; the ring size, compression, encryption and the key material (working, not unmixing, wrong
// mixing text) chosen by the input. One real store (a file in the scratch folder) serves every
// input and is emptied first.
//
// What must hold, whatever the cells hold (the rules of secure_storage.hpp):
// - loading gives the readable slot of the ring with the highest save generation; among equal
//   generations the first going back round the ring from the pointer, which counts only as an
//   integer inside the ring (absent: 0; anything else: as 0); none readable: an empty save;
// - a save goes to the slot after the one loaded, stores one generation more than the highest
//   found, points at it and leaves every other cell as it was (so the slot loaded from stays when
//   the ring has room for a backup); the slot written reads back as what was saved, and a storage
//   started afresh loads it;
// - key material that does not give a key raises `ConfigurationError` and writes nothing.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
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

constexpr std::string_view BASE_KEY = "_secured_";
constexpr std::int32_t CELLS = 6;  // slot cells set up: 0 .. 5, more than the largest ring

Platform::PreferenceStore* store = nullptr;

std::string PointerKey() { return std::string(BASE_KEY) + std::string(SecureStorage::SLOT_KEY); }

Cell Read(std::string_view key) {
    if (!store->HasKey(key)) return std::nullopt;
    if (auto text = store->FindString(key)) return *text;
    return store->GetInt(key);
}

std::map<std::string, Cell> Snapshot() {
    std::map<std::string, Cell> cells;
    cells[PointerKey()] = Read(PointerKey());
    for (std::int32_t slot = 0; slot < CELLS; ++slot) {
        const std::string key = SecureStorage::SlotKey(BASE_KEY, slot);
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
    const Fennowcraft::AESConfiguration* Key() const { return encrypted ? &Fuzz::SlotCipher() : nullptr; }

    void Apply(SecureStorage& storage) const {
        storage.key1 = material == 1 ? "AAAA" : Fuzz::SlotKeyMaterial();
        storage.key2 = material == 2 ? "WrongMixer" : Fuzz::SlotMixingText();
        storage.compressed = compressed;
        storage.encrypted = encrypted;
        storage.saveOnQuit = false;
        storage.backupSlots = backupSlots;
        storage.preferenceKey = std::string(BASE_KEY);
        storage.SetPreferenceStore(store);
    }
};

// A slot as the storage writes it, told apart from the others by its content.
std::string SlotText(FuzzedDataProvider& input, const Settings& settings, std::int32_t slot) {
    Dictionary map;
    map.Set("CoreVersion", "1");
    map.Set("Slot", std::to_string(slot));
    const std::string note = input.ConsumeRandomLengthString(32);
    if (!note.empty()) map.Set("Note", note);
    const std::string generation(SecureStorage::GENERATION_KEY);
    switch (input.ConsumeIntegralInRange<int>(0, 3)) {
        case 0:
            break;  // written before generations existed
        case 1:
            map.Set(generation, std::to_string(input.ConsumeIntegralInRange<std::int64_t>(0, 4)));
            break;
        case 2:
            map.Set(generation, std::to_string(input.ConsumeIntegral<std::int64_t>()));
            break;
        default:
            map.Set(generation, input.ConsumeRandomLengthString(24));
            break;
    }
    return Fennowcraft::SerializationUtility::SerializeToBase64(map, settings.compressed, settings.Key());
}

// A stored generation: a decimal count of saves; anything else (signs, blanks, overflow, zero or
// less) counts as 0.
std::int64_t Generation(const std::string* text) {
    if (text == nullptr || text->empty()) return 0;
    std::int64_t value = 0;
    for (const char c : *text) {
        if (c < '0' || c > '9') return 0;
        const int digit = c - '0';
        if (value > (INT64_MAX - digit) / 10) return 0;
        value = value * 10 + digit;
    }
    return value;
}

struct Slot {
    Dictionary map;  // without the generation
    std::int64_t generation = 0;
};

std::optional<Slot> ReadSlot(const Settings& settings, std::int32_t slot) {
    std::optional<Dictionary> map = SecureStorage::DeserializeData(
        store->GetString(SecureStorage::SlotKey(BASE_KEY, slot)), settings.compressed, settings.Key());
    if (!map) return std::nullopt;
    Slot read;
    read.generation = Generation(map->Find(SecureStorage::GENERATION_KEY));
    map->Remove(SecureStorage::GENERATION_KEY);
    read.map = std::move(*map);
    return read;
}

void FillCell(FuzzedDataProvider& input, const Settings& settings, const std::string& key,
              std::int32_t slot) {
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
            store->SetString(key, SlotText(input, settings, slot));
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
            store->SetInt(PointerKey(), input.ConsumeIntegralInRange<std::int32_t>(-2, CELLS));
            break;
        case 2:
            store->SetInt(PointerKey(), input.ConsumeIntegral<std::int32_t>());
            break;
        default:
            store->SetString(PointerKey(), input.ConsumeRandomLengthString(16));
            break;
    }
}

// The slot the pointer cell names when it holds an integer inside the ring; else as slot 0.
std::int32_t Reference(const Cell& cell, std::int32_t ring) {
    if (!cell) return 0;
    if (const auto* slot = std::get_if<std::int32_t>(&*cell)) {
        if (*slot >= 0 && *slot < ring) return *slot;
    }
    return 0;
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
    for (std::int32_t slot = 0; slot < CELLS; ++slot)
        FillCell(input, settings, SecureStorage::SlotKey(BASE_KEY, slot), slot);
    const std::map<std::string, Cell> before = Snapshot();

    std::vector<std::optional<Slot>> readable;
    for (std::int32_t slot = 0; slot < ring; ++slot) readable.push_back(ReadSlot(settings, slot));

    SecureStorage storage;
    settings.Apply(storage);
    bool refused = false;
    try {
        storage.Initialize();
    } catch (const Fennowcraft::ConfigurationError&) {
        refused = true;
    }
    ZH_FUZZ_CHECK(refused == (settings.material != 0));
    if (refused) {
        CheckNothingWritten(storage, before);
        return 0;
    }

    // Loading: the newest readable slot, ties going back from the pointer.
    const std::int32_t reference = Reference(before.at(PointerKey()), ring);
    std::optional<std::int32_t> best;
    std::int64_t highest = 0;
    bool anyCell = false;
    for (std::int32_t back = 0; back < ring; ++back) {
        const std::int32_t slot = ((reference - back) % ring + ring) % ring;
        anyCell = anyCell || before.at(SecureStorage::SlotKey(BASE_KEY, slot)).has_value();
        const auto& read = readable[static_cast<std::size_t>(slot)];
        if (!read) continue;
        highest = std::max(highest, read->generation);
        if (!best || read->generation > readable[static_cast<std::size_t>(*best)]->generation) best = slot;
    }
    ZH_FUZZ_CHECK(storage.IsInitialized());
    const Dictionary loaded = *storage.Data();
    if (best) {
        ZH_FUZZ_CHECK(loaded == readable[static_cast<std::size_t>(*best)]->map);
        ZH_FUZZ_CHECK(storage.LastLoad() == SecureStorage::LoadOutcome::Loaded);
    } else {
        ZH_FUZZ_CHECK(loaded.size() == 0);
        ZH_FUZZ_CHECK(storage.LastLoad() == (anyCell ? SecureStorage::LoadOutcome::NothingReadable
                                                     : SecureStorage::LoadOutcome::NoSlot));
    }
    ZH_FUZZ_CHECK(storage.CurrentSlot() == best.value_or(reference));
    ZH_FUZZ_CHECK(storage.Generation() == highest);

    // Saving. A text XML cannot carry (a NUL, most control characters) is never written: that
    // save is skipped and writes nothing.
    const std::string change = input.ConsumeRandomLengthString(64);
    storage.SetString("Fuzz", change);
    if (!Fuzz::Storable(*storage.Data())) {
        ZH_FUZZ_CHECK(!storage.Save(true));
        ZH_FUZZ_CHECK(Snapshot() == before);
        return 0;
    }
    ZH_FUZZ_CHECK(storage.Save(true));
    const std::int32_t written = (best.value_or(reference) + 1) % ring;
    const std::map<std::string, Cell> after = Snapshot();
    ZH_FUZZ_CHECK(after.at(PointerKey()) == Cell(written));
    const std::string writtenKey = SecureStorage::SlotKey(BASE_KEY, written);
    for (const auto& [key, cell] : after) {
        if (key != writtenKey && key != PointerKey()) ZH_FUZZ_CHECK(cell == before.at(key));
    }
    // Stored texts read back bar carriage returns (see stored_text.hpp).
    const std::optional<Dictionary> expected = Fuzz::AsStoredMap(*storage.Data());
    const std::optional<Slot> saved = ReadSlot(settings, written);
    ZH_FUZZ_CHECK(saved && saved->generation == (highest < INT64_MAX ? highest + 1 : highest));
    ZH_FUZZ_CHECK(!expected || saved->map == *expected);

    // Nothing changed: nothing written. A storage started afresh loads the save.
    ZH_FUZZ_CHECK(!storage.Save(true));
    ZH_FUZZ_CHECK(Snapshot() == after);
    SecureStorage next;
    settings.Apply(next);
    next.Initialize();
    ZH_FUZZ_CHECK(next.Data() && (!expected || *next.Data() == *expected));
    ZH_FUZZ_CHECK(next.CurrentSlot() == written);
    return 0;
}
