// The save pipeline on about 1 MB of slot entries, beside the raw primitives (gzip, AES, Base64)
// on the same bytes, timed in the same iterations; `x_primitives` is the pipeline's time over
// theirs. The pipeline's own work (XML writing and reading, map building) should keep a load
// within 1.3x and a save within 1.2x of the primitives alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

using Fennowcraft::AESConfiguration;
using Fennowcraft::AESEncryption;
using Fennowcraft::SerializationUtility;
using Dictionary = Fennowcraft::SecureStorage::Dictionary;

struct Fixture {
    std::string keyMaterial = AESEncryption::CreateKeyMaterial("BenchWords");
    AESConfiguration key;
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

// The primitives of a save (MD5 of the document for the gzip comment, gzip, AES, Base64) on the
// fixture's bytes.
std::string SavePrimitives(const Fixture& f) {
    const std::string comment = Platform::Base64::Encode(Platform::Md5::Compute(f.xml));
    const Platform::Bytes packed = Platform::Gzip::Compress(f.xml, comment);
    const Platform::Bytes cipher = Platform::AesCbc::Encrypt(f.key.Key, f.key.IV, packed);
    return Platform::Base64::Encode(cipher);
}

// The primitives of a load (Base64, AES, gunzip) on the stored slot text.
Platform::Bytes LoadPrimitives(const Fixture& f) {
    const Platform::Bytes cipher = Platform::Base64::Decode(f.slot);
    const Platform::Bytes packed = Platform::AesCbc::Decrypt(f.key.Key, f.key.IV, cipher);
    return Platform::Gzip::Decompress(packed);
}

// Times `pipeline` (the benchmark's own time) and, in the same iteration but outside that time,
// `primitives`, so that both see the same state of a noisy machine. Counters: the medians of
// both in ms and `x_primitives`, the median of the per-iteration ratios pipeline / primitives.
template <class Pipeline, class Primitives>
void AgainstPrimitives(benchmark::State& state, Pipeline&& pipeline, Primitives&& primitives) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> ours;
    std::vector<double> raw;
    std::vector<double> ratios;
    for (auto _ : state) {
        const auto start = Clock::now();
        pipeline();
        const auto middle = Clock::now();
        state.PauseTiming();
        const auto rawStart = Clock::now();
        primitives();
        const auto rawEnd = Clock::now();
        state.ResumeTiming();
        ours.push_back(std::chrono::duration<double, std::milli>(middle - start).count());
        raw.push_back(std::chrono::duration<double, std::milli>(rawEnd - rawStart).count());
        ratios.push_back(ours.back() / raw.back());
    }
    const auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["ms_pipeline"] = median(ours);
    state.counters["ms_primitives"] = median(raw);
    state.counters["x_primitives"] = median(ratios);
}

void BM_SavePipeline(benchmark::State& state) {
    const Fixture& f = Data();
    AgainstPrimitives(
        state,
        [&] { benchmark::DoNotOptimize(SerializationUtility::SerializeToBase64(f.map, true, &f.key)); },
        [&] { benchmark::DoNotOptimize(SavePrimitives(f)); });
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.xml.size()));
    state.counters["entries"] = static_cast<double>(f.map.size());
    state.counters["xml_bytes"] = static_cast<double>(f.xml.size());
}

void BM_LoadPipeline(benchmark::State& state) {
    const Fixture& f = Data();
    AgainstPrimitives(
        state,
        [&] {
            auto map = SerializationUtility::DeserializeFromBase64<std::optional<Dictionary>>(
                f.slot, std::nullopt, true, &f.key);
            if (!map || map->size() != f.map.size()) state.SkipWithError("the slot did not read back");
            benchmark::DoNotOptimize(map);
        },
        [&] { benchmark::DoNotOptimize(LoadPrimitives(f)); });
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
BENCHMARK(BM_LoadPipeline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StorageSaveAndLoad)->Unit(benchmark::kMillisecond);
