/*
 * Tests how the consent service keeps a player's answers on two questions, tells listeners about
 * changes, lists the questions still open and stores its record. The first half drives a bare
 * service built on hand-made settings; the second boots a Core, so that answers travel from the
 * service through a save into the preferences and back at the next start. Two pieces of state run
 * side by side: the record of answers and the list of unanswered types, which is recomputed at
 * certain calls only. Many checks pin down exactly when the two may disagree.
 */
#include "framework/consent/user_consent_service.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/consent/user_consent_service_creator.hpp"
#include "framework/core/core.hpp"
#include "framework/core/core_save_upgrade_4_0_0.hpp"
#include "framework/serialization/save_data_wrapper.hpp"
#include "tests/framework/core/core_test_support.hpp"

namespace Fennowcraft::UserConsent {
namespace {

using List = UserConsentService::ConsentList;

// A service outside any Core, with texts.
struct Standalone {
    // The event handler captures this, so a Standalone has to stay where it was built; a copied or
    // moved one would still report into the old object's list.
    Standalone() {
        settings.GdprText = "We keep your progress.";
        settings.AgeRestrictedText = "Contains cartoon violence.";
        service = std::make_unique<UserConsentService>(Platform::Ref<UserConsentSettings>(settings));
        service->ConsentChanged.Add([this](ConsentTypes type) { changes.push_back(type); });
    }
    // Declared before the service so that it is destroyed after it; the service is built on a
    // reference to these settings.
    UserConsentSettings settings;
    std::unique_ptr<UserConsentService> service;
    std::vector<ConsentTypes> changes;
};

// Two types, three starting states and two answers give twelve cases, each on a fresh service so
// that no answer leaks into the next.
TEST(UserConsentService, EveryTransitionSetsTheStatusAndRaisesTheEventOnlyOnChange) {
    const ConsentStatus starts[] = {ConsentStatus::Undefined, ConsentStatus::Denied, ConsentStatus::Accepted};
    for (const ConsentTypes type : {ConsentTypes::GDPR, ConsentTypes::AgeRestricted}) {
        const ConsentTypes other =
            type == ConsentTypes::GDPR ? ConsentTypes::AgeRestricted : ConsentTypes::GDPR;
        for (const ConsentStatus start : starts) {
            for (const bool accepted : {false, true}) {
                SCOPED_TRACE(ToString(type) + " from " + ToString(start) + (accepted ? " accept" : " deny"));
                Standalone s;
                // The setter takes a bool, so it can produce Denied or Accepted but not Undefined;
                // that start is simply the state of a new service.
                if (start != ConsentStatus::Undefined)
                    s.service->SetConsentStatus(type, start == ConsentStatus::Accepted);
                // Preparing a Denied or Accepted start raises an event of its own, which must not
                // count towards the call under test.
                s.changes.clear();

                s.service->SetConsentStatus(type, accepted);

                const ConsentStatus expected = accepted ? ConsentStatus::Accepted : ConsentStatus::Denied;
                EXPECT_EQ(s.service->GetConsentStatus(type), expected);
                EXPECT_EQ(s.service->GetConsentStatus(other), ConsentStatus::Undefined);
                EXPECT_EQ(type == ConsentTypes::GDPR ? s.service->GdprAccepted()
                                                     : s.service->AgeRestrictedAccepted(),
                          expected);
                // Denied followed by a denial expects no event, while Undefined followed by a
                // denial expects one: a refusal is a change too when nothing was answered before.
                EXPECT_EQ(s.changes, (start == expected ? std::vector<ConsentTypes>{}
                                                        : std::vector<ConsentTypes>{type}));
                EXPECT_EQ(*s.service->GetNecessaryConsent(), List{other})
                    << "the answered one leaves the list";
            }
        }
    }
}

TEST(UserConsentService, EventSeesTheNewStatusAndTheRecomputedList) {
    Standalone s;
    std::optional<ConsentStatus> seen;
    // A list over two types cannot have 99 entries, so a handler that is not called cannot pass by
    // accident.
    std::size_t unsetSeen = 99;
    s.service->ConsentChanged.Add([&](ConsentTypes type) {
        seen = s.service->GetConsentStatus(type);
        unsetSeen = s.service->GetNecessaryConsent()->size();
    });
    // A refusal counts as an answer, so the handler must find one open type, not two. Raising the
    // event before the list is recomputed would show it 2.
    s.service->SetConsentStatus(ConsentTypes::GDPR, false);
    EXPECT_EQ(seen, ConsentStatus::Denied);
    EXPECT_EQ(unsetSeen, 1U);
}

TEST(UserConsentService, UnsetListIsTheSameObjectUntilRecomputed) {
    Standalone s;
    s.service->SetConsentStatus(ConsentTypes::GDPR, true);
    // Holding this pointer keeps the old list alive, so a new list cannot land at the same address
    // and the later inequality check means something.
    const std::shared_ptr<const List> before = s.service->GetNecessaryConsent();
    EXPECT_EQ(s.service->GetNecessaryConsent(), before);
    // Both answers in the record go back to Undefined here, yet the list still names only
    // AgeRestricted. The next answer recomputes it from the fresh record, which is why GDPR then
    // turns up as open although it was accepted earlier.
    s.service->CreateNewSaveData();  // does not recompute
    EXPECT_EQ(s.service->GetNecessaryConsent(), before);
    s.service->SetConsentStatus(ConsentTypes::AgeRestricted, true);
    EXPECT_NE(s.service->GetNecessaryConsent(), before);
    EXPECT_EQ(*before, List{ConsentTypes::AgeRestricted}) << "an earlier list is not changed";
    EXPECT_EQ(*s.service->GetNecessaryConsent(), List{ConsentTypes::GDPR})
        << "the fresh record left GDPR unanswered";
}

TEST(UserConsentService, TextsComeFromTheSettings) {
    Standalone s;
    EXPECT_EQ(s.service->GetConsentText(ConsentTypes::GDPR), "We keep your progress.");
    EXPECT_EQ(s.service->GetConsentText(ConsentTypes::AgeRestricted), "Contains cartoon violence.");
    // An unset text defaults to its own field name. The project asset test below relies on this to
    // tell real texts from missing ones.
    UserConsentSettings defaults;
    EXPECT_EQ(defaults.GdprText, "GdprText");
    EXPECT_EQ(defaults.AgeRestrictedText, "AgeRestrictedText");
}

TEST(UserConsentService, UnknownConsentTypesAreOutOfRange) {
    Standalone s;
    // The cast makes a value that is neither named type; the error has to carry it back as the
    // number 2.
    const auto bad = static_cast<ConsentTypes>(2);
    const std::function<void()> calls[] = {
        [&] { s.service->SetConsentStatus(bad, true); },
        [&] { (void)s.service->GetConsentStatus(bad); },
        [&] { (void)s.service->GetConsentText(bad); },
    };
    for (const auto& call : calls) {
        try {
            call();
            ADD_FAILURE() << "should raise";
        } catch (const ArgumentOutOfRangeError& error) {
            EXPECT_EQ(error.ParamName(), "consentType");
            EXPECT_EQ(error.ActualValue(), 2);
            EXPECT_NE(std::string(error.what()).find("consentType"), std::string::npos);
        }
    }
    // The refused setter call must throw before it raises the event or touches the record.
    EXPECT_TRUE(s.changes.empty());
    EXPECT_EQ(s.service->GdprAccepted(), ConsentStatus::Undefined);
}

TEST(UserConsentService, MissingSettingsAreReportedAndGiveNoText) {
    // The recorder has to exist before the service, because the constructor already logs the
    // missing settings.
    CoreTest::LogRecorder log;
    UserConsentService service{Platform::Ref<UserConsentSettings>()};
    ASSERT_EQ(log.lines.size(), 1U);
    EXPECT_EQ(log.lines[0].message, "Settings are null!");
    EXPECT_NE(log.lines[0].tag.find("][UserConsent]"), std::string::npos);
    EXPECT_EQ(service.GetConsentText(ConsentTypes::GDPR), "");
    // The second line comes from asking for a text: that call logs again and returns an empty
    // string instead of throwing.
    EXPECT_EQ(log.Count("Settings are null!"), 2U);
}

TEST(UserConsentService, StoredRecordsAreReadForgivingly) {
    struct Case {
        std::optional<std::string> data;
        ConsentStatus gdpr;
        ConsentStatus age;
        bool errorLogged;
    };
    // Answers are stored as numbers: 1 accepted, 0 denied, -1 unanswered. Unknown members are
    // ignored silently, but an unusable value such as 7 or "yes" logs one error and leaves both
    // answers Undefined.
    const Case cases[] = {
        {R"({"GdprAccepted":1,"AgeRestrictedAccepted":0})", ConsentStatus::Accepted, ConsentStatus::Denied,
         false},
        {R"({"GdprAccepted":0})", ConsentStatus::Denied, ConsentStatus::Undefined,
         false},  // missing keeps the default
        {R"({"AgeRestrictedAccepted":1,"Other":5})", ConsentStatus::Undefined, ConsentStatus::Accepted,
         false},
        {R"({})", ConsentStatus::Undefined, ConsentStatus::Undefined, false},
        {"not json", ConsentStatus::Undefined, ConsentStatus::Undefined, true},
        {"[1, 0]", ConsentStatus::Undefined, ConsentStatus::Undefined, true},
        {R"({"GdprAccepted":7})", ConsentStatus::Undefined, ConsentStatus::Undefined, true},
        {R"({"GdprAccepted":"yes"})", ConsentStatus::Undefined, ConsentStatus::Undefined, true},
        {std::nullopt, ConsentStatus::Undefined, ConsentStatus::Undefined, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data.value_or("<none>"));
        CoreTest::LogRecorder log;
        Standalone s;
        // Starting from Accepted makes the Undefined results meaningful: a field missing from the
        // stored text takes the default of a new record, not the answer held before the load.
        s.service->SetConsentStatus(ConsentTypes::GDPR, true);  // replaced by the load
        const std::shared_ptr<const List> listBefore = s.service->GetNecessaryConsent();
        s.service->LoadSaveDataWrapper(SaveDataWrapper(c.data, 99));  // the version is not examined
        EXPECT_EQ(s.service->GdprAccepted(), c.gdpr);
        EXPECT_EQ(s.service->AgeRestrictedAccepted(), c.age);
        // In the first case the load answers both questions, yet the list still names
        // AgeRestricted from the call before it.
        EXPECT_EQ(s.service->GetNecessaryConsent(), listBefore) << "loading does not recompute the list";
        EXPECT_EQ(log.lines.size(), c.errorLogged ? 1U : 0U) << log.Text();
    }
}

TEST(UserConsentService, SaveHandlerMembers) {
    Standalone s;
    EXPECT_EQ(s.service->SaveDataKey(), "UserConsent");
    EXPECT_EQ(s.service->SaveDataVersion(), 1);
    s.service->SetIsDirtySaveData(false);
    EXPECT_TRUE(s.service->IsDirtySaveData()) << "always dirty";
    EXPECT_EQ(s.service->GetSaveData(), R"({"GdprAccepted":-1,"AgeRestrictedAccepted":-1})");
    s.service->SetConsentStatus(ConsentTypes::GDPR, true);
    EXPECT_EQ(s.service->GetSaveData(), R"({"GdprAccepted":1,"AgeRestrictedAccepted":-1})");
    // Without a stored record, a reload resets both answers and, unlike LoadSaveDataWrapper,
    // recomputes the list, so both types are open again.
    s.service->ReloadSaveDataWrapper(std::nullopt);
    EXPECT_EQ(s.service->GdprAccepted(), ConsentStatus::Undefined);
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ(*s.service->GetNecessaryConsent(), (List{ConsentTypes::GDPR, ConsentTypes::AgeRestricted}));
}

// --- Inside a booted Core --------------------------------------------------------------------

class ConsentInCore : public CoreTest::CoreFixture {
protected:
    // The creator and the migration listener must be in place before Initialize, which creates the
    // services and runs the listeners. The settings go into the creator before it is moved away.
    Core& BootCore() {
        Core& core = MakeCore();
        auto creator = std::make_unique<UserConsentServiceCreator>();
        creator->settings.Reset(std::make_unique<UserConsentSettings>());
        core.serviceCreators.emplace_back(std::move(creator));
        core.onInitialize.emplace_back(std::make_unique<CoreInitialized::CoreSaveUpgrade_4_0_0>());
        core.Initialize();
        return core;
    }
    // Throws when the service is absent, so a test ends with a clear message instead of
    // dereferencing null; ASSERT macros cannot be used in a function that returns a value.
    static UserConsentService& Service() {
        UserConsentService* service = Core::GetService<UserConsentService>();
        if (service == nullptr) throw std::logic_error("no consent service");
        return *service;
    }
    // Reads the record from the save store, not from the service, so a new answer appears here
    // only after a save.
    static std::optional<SaveDataWrapper> Stored(Core& core) {
        return core.save.secure.GetObject<std::optional<SaveDataWrapper>>("UserConsent", std::nullopt);
    }
};

TEST_F(ConsentInCore, FreshInstallationStoresBothUnansweredAtTheFirstSave) {
    Core& core = BootCore();
    ASSERT_TRUE(core.IsInitialized()) << _log.Text();
    EXPECT_TRUE(Service().IsInitialized());
    // The migration listener saved once already (a fresh installation has no save yet).
    std::optional<SaveDataWrapper> stored = Stored(core);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->data, R"({"GdprAccepted":-1,"AgeRestrictedAccepted":-1})");
    EXPECT_EQ(stored->version, 1);

    Service().SetConsentStatus(ConsentTypes::GDPR, true);
    EXPECT_EQ(Stored(core)->data, R"({"GdprAccepted":-1,"AgeRestrictedAccepted":-1})") << "nothing saved yet";
    ASSERT_TRUE(core.save.SaveGame());
    EXPECT_EQ(Stored(core)->data, R"({"GdprAccepted":1,"AgeRestrictedAccepted":-1})");
    EXPECT_TRUE(_log.lines.empty()) << _log.Text();
}

TEST_F(ConsentInCore, UnsetListKeepsBothAfterBootAndShowsTheStoredAnswersAfterReload) {
    struct Case {
        bool answerAge;
        List afterReload;
    };
    // GDPR is accepted in both cases. Denying the age question also answers it, so the reloaded
    // list is empty in the first case and holds AgeRestricted in the second.
    const Case cases[] = {{true, {}}, {false, {ConsentTypes::AgeRestricted}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answerAge ? "both answered" : "only GDPR answered");
        {
            Core& core = BootCore();
            Service().SetConsentStatus(ConsentTypes::GDPR, true);
            if (c.answerAge) Service().SetConsentStatus(ConsentTypes::AgeRestricted, false);
            core.OnQuit();  // saves
        }
        // The first run's Core reference has gone out of scope by now, and the answers reach the
        // second run through the preferences.
        RestartEngine();

        Core& core = BootCore();
        EXPECT_EQ(Service().GdprAccepted(), ConsentStatus::Accepted);
        EXPECT_EQ(Service().AgeRestrictedAccepted(),
                  c.answerAge ? ConsentStatus::Denied : ConsentStatus::Undefined);
        EXPECT_EQ(*Service().GetNecessaryConsent(), (List{ConsentTypes::GDPR, ConsentTypes::AgeRestricted}))
            << "computed at Initialize, before the record arrived";
        // The reload recomputes the list from the stored answers, which the boot did not do.
        core.save.Reload();
        UserConsentService& service = Service();
        EXPECT_EQ(*service.GetNecessaryConsent(), c.afterReload);
        core.OnQuit();
        EXPECT_FALSE(service.IsInitialized()) << "disabled at shutdown";
        EXPECT_EQ(service.GdprAccepted(), ConsentStatus::Accepted) << "disabling keeps the answers";
        RestartEngine();
        // Without this the second case would load the age denial stored by the first and not find
        // it Undefined.
        prefs().DeleteAll();
    }
}

TEST_F(ConsentInCore, UnreadableStoredRecordDoesNotStopTheBoot) {
    {
        Core& core = BootCore();
        core.save.secure.SetObject("UserConsent", SaveDataWrapper(std::string("{broken"), 1));
        // Saves the store directly, since SaveGame would write the service's own valid record over
        // the broken one.
        ASSERT_TRUE(core.save.secure.Save(false));
    }
    RestartEngine();
    _log.lines.clear();
    Core& core = BootCore();
    EXPECT_TRUE(core.IsInitialized());
    EXPECT_EQ(Service().GdprAccepted(), ConsentStatus::Undefined);
    EXPECT_EQ(_log.Count("stored consent record could not be read"), 1U) << _log.Text();
}

// An earlier framework's save with both consents answered: the first start converts it, and the
// converted answers, not the fresh record, are what the migration saves and the loader finds.
TEST_F(ConsentInCore, ALegacySaveKeepsItsAnswersThroughTheMigration) {
    // Three layers of JSON: a map from key to text, that text a wrapper with data and version, and
    // its data again a text holding the record. Each layer escapes the quotes of the one inside
    // it.
    prefs().SetString(
        "_SaveKey_",
        R"({"UserConsent":"{\"data\":\"{\\\"GdprAccepted\\\":1,\\\"AgeRestrictedAccepted\\\":1}\",)"
        R"(\"version\":1}"})");
    {
        Core& core = BootCore();
        ASSERT_TRUE(core.IsInitialized()) << _log.Text();
        // Without the reload the list would still hold both types from Initialize, even though the
        // answers are known.
        core.save.Reload();  // as the loader does before it asks for consent
        EXPECT_EQ(Service().GdprAccepted(), ConsentStatus::Accepted);
        EXPECT_TRUE(Service().GetNecessaryConsent()->empty()) << "the consent popup would show";
    }
    RestartEngine();
    Core& core = BootCore();
    // The second boot registers the migration listener again, and the converted record must come
    // through that unchanged.
    EXPECT_FALSE(prefs().HasKey("_SaveKey_"));
    EXPECT_EQ(Stored(core)->data, R"({"GdprAccepted":1,"AgeRestrictedAccepted":1})");
    EXPECT_TRUE(_log.lines.empty()) << _log.Text();
}

// The project's own Core asset, loaded from assets/settings/Core.json.
TEST_F(ConsentInCore, ProjectCoreAssetBootsWithTheConsentServiceAndTheMigration) {
    Core& core = Platform::SettingsAssets::Load<Core>("Core");
    ASSERT_EQ(core.serviceCreators.size(), 1U);
    auto* creator = dynamic_cast<UserConsentServiceCreator*>(core.serviceCreators[0].Get());
    ASSERT_NE(creator, nullptr);
    ASSERT_TRUE(creator->settings);
    EXPECT_NE(creator->settings->GdprText, "GdprText") << "the project's own texts";
    ASSERT_EQ(core.onInitialize.size(), 1U);
    EXPECT_NE(dynamic_cast<CoreInitialized::CoreSaveUpgrade_4_0_0*>(core.onInitialize[0].Get()), nullptr);
    EXPECT_FALSE(core.save.secure.key1.empty());
    EXPECT_TRUE(core.save.secure.encrypted);

    // The legacy save of an earlier framework version is moved over on the first start.
    Platform::PreferenceStore::Default().SetString("_SaveKey_",
                                                   R"({"Minutes":"{\"data\":\"3\",\"version\":1}"})");
    // The legacy entry has to be stored before this call, which runs the migration. Its key
    // belongs to no creator in the asset, so records without a matching service are carried over
    // as well.
    core.Initialize();
    ASSERT_TRUE(core.IsInitialized()) << _log.Text();
    EXPECT_EQ(core.save.GetCoreVersion(), 1) << "the migration saved in the current format";
    EXPECT_FALSE(Platform::PreferenceStore::Default().HasKey("_SaveKey_"));
    EXPECT_EQ(core.save.secure.GetObject<std::optional<SaveDataWrapper>>("Minutes", std::nullopt)->data, "3");
    EXPECT_EQ(Service().GetConsentText(ConsentTypes::GDPR), creator->settings->GdprText);
    ASSERT_FALSE(_timeServer.servers.empty());
    EXPECT_EQ(_timeServer.servers.front(), core.ntpServer);
    EXPECT_TRUE(_log.lines.empty()) << _log.Text();
}

}  // namespace
}  // namespace Fennowcraft::UserConsent
