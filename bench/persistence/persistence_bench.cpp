// The save pipeline on about 1 MB of slot entries, beside the raw primitives (gzip, AES, Base64)
// on the same bytes. The pipeline's own work (XML writing and reading, map building) should
// keep a save or load within 1.3x of the primitives alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/serialization/aes_encryption.hpp"
#include "framework/serialization/save_data_wrapper.hpp"
#include "framework/serialization/secure_storage.hpp"
#include "framework/serialization/serialization_utility.hpp"
#include "platform/codec/aes_cbc.hpp"
#include "platform/codec/base64.hpp"
#include "platform/codec/gzip.hpp"
#include "platform/codec/md5.hpp"
#include "platform/core/random.hpp"
#include "platform/system/preference_store.hpp"

namespace {

using Fennowcraft::AesConfiguration;
using Fennowcraft::AESEncryption;
using Fennowcraft::SerializationUtility;
using Dictionary = Fennowcraft::SecureStorage::Dictionary;

struct Fixture {
    std::string keyMaterial = AESEncryption::CreateKeyMaterial("BenchWords");
    AesConfiguration key;
    Dictionary map;
    Platform::Bytes xml;         // the map's XML document
    Platform::Bytes compressed;  // gzip of the XML
    Platform::Bytes encrypted;   // AES of the gzip
    std::string slot;            // Base64 of the AES: the stored slot text

    Fixture() {
        AESEncryption aes;
        aes.LoadData(keyMaterial, "BenchWords");
        key = *aes.encryption;
        // Entries like the real ones: wrappers around small JSON records, Base64-encoded.
        Platform::RandomGenerator random(42);
        std::size_t total = 0;
        for (int i = 0; total < 1'000'000; ++i) {
            std::string record = "{\"level\":" + std::to_string(random.Range(1, 40)) + ",\"minutes\":[";
            for (int m = 0; m < 6; ++m) {
                record += std::to_string(random.Range(0, 100000)) + (m < 5 ? "," : "]");
            }
            record += ",\"name\":\"player" + std::to_string(random.Range(0, 1 << 30)) + "\"}";
            const Fennowcraft::SaveDataWrapper wrapper(record, 1);
            std::string value = SerializationUtility::ToStringBase64(
                SerializationUtility::SerializeToByteArray(wrapper, false, nullptr));
            std::string name = "Handler" + std::to_string(i);
            total += name.size() + value.size();
            map.Set(std::move(name), std::move(value));
        }
        xml = SerializationUtility::SerializeToByteArray(map, false, nullptr);
        compressed = Platform::Gzip::Compress(xml, Platform::Base64::Encode(Platform::Md5::Compute(xml)));
        encrypted = Platform::AesCbc::Encrypt(key.Key, key.IV, compressed);
        slot = Platform::Base64::Encode(encrypted);
    }
};

const Fixture& Data() {
    static const Fixture fixture;
    return fixture;
}

void BM_SavePipeline(benchmark::State& state) {
    const Fixture& f = Data();
    for (auto _ : state) {
        benchmark::DoNotOptimize(SerializationUtility::SerializeToBase64(f.map, true, &f.key));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.xml.size()));
    state.counters["entries"] = static_cast<double>(f.map.size());
    state.counters["xml_bytes"] = static_cast<double>(f.xml.size());
}

void BM_SavePrimitives(benchmark::State& state) {
    const Fixture& f = Data();
    for (auto _ : state) {
        const std::string comment = Platform::Base64::Encode(Platform::Md5::Compute(f.xml));
        const Platform::Bytes packed = Platform::Gzip::Compress(f.xml, comment);
        const Platform::Bytes cipher = Platform::AesCbc::Encrypt(f.key.Key, f.key.IV, packed);
        benchmark::DoNotOptimize(Platform::Base64::Encode(cipher));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.xml.size()));
}

void BM_LoadPipeline(benchmark::State& state) {
    const Fixture& f = Data();
    for (auto _ : state) {
        auto map = SerializationUtility::DeserializeFromBase64<std::optional<Dictionary>>(
            f.slot, std::nullopt, true, &f.key);
        if (!map || map->size() != f.map.size()) {
            state.SkipWithError("the slot did not read back");
        }
        benchmark::DoNotOptimize(map);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.xml.size()));
}

void BM_LoadPrimitives(benchmark::State& state) {
    const Fixture& f = Data();
    for (auto _ : state) {
        const Platform::Bytes cipher = Platform::Base64::Decode(f.slot);
        const Platform::Bytes packed = Platform::AesCbc::Decrypt(f.key.Key, f.key.IV, cipher);
        benchmark::DoNotOptimize(Platform::Gzip::Decompress(packed));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.xml.size()));
}

// The storage end to end, including the durable preference-store write of each save.
void BM_StorageSaveAndLoad(benchmark::State& state) {
    const Fixture& f = Data();
    std::string pattern = (std::filesystem::temp_directory_path() / "bench-persistence-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path dir = pattern;
    {
        Platform::PreferenceStore store(dir / "preferences.sqlite");
        Fennowcraft::SecureStorage storage;
        storage.key1 = f.keyMaterial;
        storage.key2 = "BenchWords";
        storage.saveOnQuit = false;
        storage.SetPreferenceStore(&store);
        storage.Initialize();
        for (const auto& [k, v] : f.map) {
            storage.SetString(k, v);
        }
        for (auto _ : state) {
            storage.SetInt("CoreVersion", 1);
            if (!storage.Save(true)) {
                state.SkipWithError("save failed");
            }
            storage.Load();
        }
    }
    std::filesystem::remove_all(dir);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.xml.size()));
}

}  // namespace

BENCHMARK(BM_SavePipeline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePrimitives)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPipeline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPrimitives)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StorageSaveAndLoad)->Unit(benchmark::kMillisecond);
