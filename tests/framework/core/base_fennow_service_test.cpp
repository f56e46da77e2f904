/*
 * Exercises the life of a service's save record: loading by stored version, upgrading, saving only
 * when dirty, reloading, and surviving a restart of the engine. A small Wallet record and
 * WalletService stand in for a real feature, and Stored() produces the text that a save would
 * hold. Loading decides two things together, whether a record exists and whether the dirty flag is
 * set, and GetSaveData needs both before it returns text. The later tests run the service inside a
 * booted Core and fill its settings from JSON.
 */
#include "framework/core/base_fennow_service.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core_test_support.hpp"
#include "framework/serialization/serialization_utility.hpp"
#include "platform/codec/json.hpp"
#include "platform/scene/field_json.hpp"

namespace Fennowcraft {
namespace {

// The record under test. Its handler pointer is left out of VisitFields, so it is not part of the
// stored text and has to be set again through Initialize after each load.
struct Wallet : IFennowSaveData {
    static constexpr std::string_view XML_ROOT_NAME = "Wallet";
    std::int32_t coins = 0;
    std::string owner;
    ISaveDataHandler* handler = nullptr;

    template <class V>
    void VisitFields(V& v) {
        v.Field("coins", coins);
        v.Field("owner", owner);
    }
    void Initialize(ISaveDataHandler& owningHandler) override { handler = &owningHandler; }
};

struct WalletSettings {
    std::int32_t startCoins = 10;
    void VisitFields(Platform::FieldVisitor& v) { v.Field("startCoins", startCoins); }
};

// Save version 2 is the reference point for the tests: a stored 1 is older, 3 is newer. The
// upgrades switch picks between the base class's upgrade handling and a conversion of its own.
class WalletService final : public BaseFennowService<WalletSettings, Wallet> {
public:
    std::string ServiceKey() const override { return "Wallet"; }
    std::int32_t ServiceSaveVersion() const override { return version; }

    std::int32_t version = 2;
    bool upgrades = false;
    using BaseFennowService::MutableState;

protected:
    std::optional<Wallet> HandleUpgrade(const SaveDataWrapper& loaded) override {
        if (!upgrades) return BaseFennowService::HandleUpgrade(loaded);
        Wallet converted;
        // 99 matches no stored amount in the tests, so seeing it proves that the converted record
        // was used and not the loaded text.
        converted.coins = 99;
        converted.owner = "upgraded from " + std::to_string(loaded.version);
        return converted;
    }
};

// Encodes a record through the same utility the service's text is compared with, so Stored(4,
// "dee") can serve both as input and as expected output.
std::string Stored(std::int32_t coins, std::string owner) {
    Wallet wallet;
    wallet.coins = coins;
    wallet.owner = std::move(owner);
    return SerializationUtility::SerializeToBase64(wallet, false, nullptr);
}

class BaseFennowServiceTest : public CoreTest::CoreFixture {};

TEST_F(BaseFennowServiceTest, LoadingFollowsTheStoredRecordVersion) {
    struct Case {
        const char* name;
        std::optional<std::string> data;
        std::int32_t version;
        bool upgrades;
        std::optional<std::int32_t> coins;  // none: no record
        bool dirty;
        bool errorLogged;
    };
    // Only a lower stored version goes through HandleUpgrade. If that gives no record, the flag is
    // still set and an error is logged. Text that cannot be read also logs an error but leaves the
    // flag clear, while missing or blank data is no error and yields a new, dirty record.
    const Case cases[] = {
        {"current version", Stored(5, "ann"), 2, false, 5, false, false},
        {"higher version is read like a current one", Stored(6, "bob"), 3, false, 6, false, false},
        {"lower version without an upgrade", Stored(7, "cy"), 1, false, std::nullopt, true, true},
        {"lower version with an upgrade", Stored(7, "cy"), 1, true, 99, true, false},
        {"no data creates a fresh record", std::nullopt, 2, false, 0, true, false},
        {"blank data creates a fresh record", std::string(" \n\t"), 2, false, 0, true, false},
        {"unreadable data", std::string("not base64 at all!"), 2, false, std::nullopt, false, true},
    };
    MakeCore().Initialize();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WalletService service;
        service.upgrades = c.upgrades;
        service.Initialize();  // registers; the loaded storage holds nothing yet: a fresh record
        // Starts the flag at the opposite of the expected value, so the check below passes only if
        // loading itself wrote it. For a row expecting false it begins as true.
        service.SetIsDirtySaveData(!c.dirty);
        // Drops whatever Initialize logged, because the error rows expect exactly one line from
        // the load.
        _log.lines.clear();
        service.LoadSaveDataWrapper(SaveDataWrapper(c.data, c.version));

        // Must be an ASSERT: the block below dereferences the optional when the row expects a
        // record.
        ASSERT_EQ(service.State().has_value(), c.coins.has_value());
        if (c.coins) {
            EXPECT_EQ(service.State()->coins, *c.coins);
            EXPECT_EQ(service.State()->handler, &service) << "the record learns its handler";
        }
        EXPECT_EQ(service.IsDirtySaveData(), c.dirty);
        EXPECT_EQ(service.IsInitialized(), c.coins.has_value());
        if (c.errorLogged) {
            ASSERT_EQ(_log.lines.size(), 1U) << _log.Text();
            EXPECT_EQ(_log.lines[0].message, "Unable to deserialize save data!");
            EXPECT_NE(_log.lines[0].tag.find("][Wallet]"), std::string::npos) << _log.lines[0].tag;
        } else {
            EXPECT_TRUE(_log.lines.empty()) << _log.Text();
        }
    }
}

TEST_F(BaseFennowServiceTest, SaveTextOnlyWhileDirtyAndNeverWithoutARecord) {
    WalletService service;
    // No Core is needed here; the wrapper is handed straight to the service, and version 2 matches
    // ServiceSaveVersion, so no upgrade takes place.
    service.LoadSaveDataWrapper(SaveDataWrapper(Stored(3, "dee"), 2));
    EXPECT_EQ(service.GetSaveData(), std::nullopt) << "a current record is clean after loading";
    service.MutableState()->coins = 4;
    // Changing a field through MutableState is not relied on to mark the record; the flag is set
    // by hand before text is expected.
    service.SetIsDirtySaveData(true);
    EXPECT_EQ(service.GetSaveData(), Stored(4, "dee"));

    // A record that could not be read is not written over with nothing.
    service.LoadSaveDataWrapper(SaveDataWrapper(Stored(3, "dee"), 1));
    ASSERT_TRUE(service.IsDirtySaveData());
    EXPECT_EQ(service.GetSaveData(), std::nullopt);
}

TEST_F(BaseFennowServiceTest, ReloadWithNothingStoredStartsFresh) {
    WalletService service;
    service.LoadSaveDataWrapper(SaveDataWrapper(Stored(3, "eve"), 2));
    // An empty optional must replace the loaded record, not keep it: coins go from 3 to the
    // default 0, and the flag is set so that the new record gets written.
    service.ReloadSaveDataWrapper(std::nullopt);
    ASSERT_TRUE(service.State().has_value());
    EXPECT_EQ(service.State()->coins, 0);
    EXPECT_TRUE(service.IsDirtySaveData());
    service.ReloadSaveDataWrapper(SaveDataWrapper(Stored(8, "eve"), 2));
    EXPECT_EQ(service.State()->coins, 8);
}

TEST_F(BaseFennowServiceTest, IsItsOwnCreatorAndKeepsItsRecordAcrossRuns) {
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first run" : "second run");
        Core& core = MakeCore();
        auto service = std::make_unique<WalletService>();
        // Taken before the unique_ptr is moved away. The object itself stays where it is, now
        // owned through the Core's creator list, so the reference remains usable.
        WalletService& wallet = *service;
        EXPECT_EQ(wallet.CreateService().get(), static_cast<IFennowService*>(&wallet));
        core.serviceCreators.emplace_back(std::move(service));
        core.Initialize();

        EXPECT_EQ(Core::GetService<WalletService>(), &wallet);
        EXPECT_EQ(core.save.DataHandlers().Find("Wallet") != nullptr, true);
        ASSERT_TRUE(wallet.IsInitialized());
        if (run == 0) {
            EXPECT_EQ(wallet.State()->coins, 0);
            // The flag needs no help here: the first run found nothing stored, and a fresh record
            // starts out dirty, so SaveGame picks up 42 and "fay".
            wallet.MutableState()->coins = 42;
            wallet.MutableState()->owner = "fay";
            EXPECT_TRUE(core.save.SaveGame());
        } else {
            EXPECT_EQ(wallet.State()->coins, 42);
            EXPECT_EQ(wallet.State()->owner, "fay");
            EXPECT_FALSE(wallet.IsDirtySaveData());
        }
        core.OnQuit();
        EXPECT_FALSE(wallet.IsInitialized()) << "disabling drops the record";
        EXPECT_FALSE(wallet.State().has_value());
        // Comes last in the loop body because the checks above still read the service after
        // OnQuit. The second pass then has only the stored save to get its values from.
        RestartEngine();
    }
}

TEST_F(BaseFennowServiceTest, SettingsAreAFieldOfTheAssetAndLoadingClearsTheFlag) {
    MakeCore().Initialize();
    WalletService service;
    service.Initialize();
    ASSERT_TRUE(service.IsInitialized());
    // Settings start at 10, the JSON raises them to 25 and the override then sets 7, so each check
    // sees a value that only the step before it could have left.
    Platform::FieldsFromJson(service, Platform::Json::parse(R"({"settings": {"startCoins": 25}})"),
                             Platform::FieldContext{"(test)", "", "WalletService"});
    EXPECT_EQ(service.Settings().startCoins, 25);
    service.OverrideSettings(WalletSettings{7});
    EXPECT_EQ(service.Settings().startCoins, 7);
    service.OnLoaded();
    // The qualified name bypasses virtual dispatch and asks the BaseFennowService<> base for its
    // own answer, apart from whether a record is present.
    EXPECT_FALSE(service.BaseFennowService<>::IsInitialized());
}

}  // namespace
}  // namespace Fennowcraft
