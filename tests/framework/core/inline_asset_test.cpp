/*
 * Loads a Core from JSON and writes it back, to check the list slots that hold objects chosen by a
 * registered type name. Read parses the text and fills a Core; the tests then look at the slots,
 * at the JSON written from them, or at the error raised. NamedCreator serves as the entry of
 * serviceCreators, while CoreSaveUpgrade_4_0_0 fits only the onInitialize list.
 */
#include "framework/core/inline_asset.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/core/core.hpp"
#include "framework/core/core_save_upgrade_4_0_0.hpp"
#include "platform/codec/json.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/field_json.hpp"
#include "platform/scene/load_error.hpp"

namespace Fennowcraft {
namespace {

class NamedCreator final : public ServiceCreator {
public:
    // The initialisers are what an entry keeps when it leaves a field out: {"type":
    // "NamedCreator"} alone yields the label "default".
    std::string label = "default";
    std::int32_t copies = 1;
    void VisitFields(Platform::FieldVisitor& v) override {
        v.Field("label", label);
        v.Field("copies", copies);
    }
    std::shared_ptr<IFennowService> CreateService() override { return nullptr; }
};

}  // namespace
}  // namespace Fennowcraft

// The string is the "type" value that picks this class, and the last argument ties it to slots of
// ServiceCreator. The qualified name resolves because members of an unnamed namespace are visible
// in the namespace around it.
ZH_REGISTER_TYPE(Fennowcraft::NamedCreator, "NamedCreator", Fennowcraft::ServiceCreator)

namespace Fennowcraft {
namespace {

void Read(Core& core, const char* json) {
    // The error test looks for this "Core.json" in each message.
    Platform::FieldsFromJson(core, Platform::Json::parse(json),
                             Platform::FieldContext{"Core.json", "", "Core"});
}

TEST(InlineAsset, BuildsTheNamedTypeWithItsFieldsAndWritesTheSameForm) {
    Platform::Engine engine;
    Core core;
    Read(core, R"({"serviceCreators": [{"type": "NamedCreator", "label": "first", "copies": 3},
                                        {"type": "NamedCreator"}],
                   "onInitialize": [{"type": "CoreSaveUpgrade_4_0_0"}]})");
    ASSERT_EQ(core.serviceCreators.size(), 2U);
    auto* first = dynamic_cast<NamedCreator*>(core.serviceCreators[0].Get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->label, "first");
    EXPECT_EQ(first->copies, 3);
    auto* second = dynamic_cast<NamedCreator*>(core.serviceCreators[1].Get());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->label, "default");
    ASSERT_EQ(core.onInitialize.size(), 1U);
    EXPECT_NE(dynamic_cast<CoreInitialized::CoreSaveUpgrade_4_0_0*>(core.onInitialize[0].Get()), nullptr);

    const Platform::Json written = Platform::FieldsToJson(core);
    EXPECT_EQ(written["serviceCreators"][0],
              Platform::Json::parse(R"({"type": "NamedCreator", "label": "first", "copies": 3})"));
    EXPECT_EQ(written["onInitialize"][0], Platform::Json::parse(R"({"type": "CoreSaveUpgrade_4_0_0"})"));

    // Writing the copy again must give equal JSON, which compares everything a Core writes and not
    // just the two lists.
    Core copy;
    Platform::FieldsFromJson(copy, written, Platform::FieldContext{"(copy)", "", "Core"});
    EXPECT_EQ(Platform::FieldsToJson(copy), written);
}

TEST(InlineAsset, BadEntriesAreLoadErrorsNamingFileFieldAndChoices) {
    struct Case {
        const char* json;
        const char* expected;  // fragments of the message
        const char* alsoExpected;
    };
    // The second case names a type that is registered, but for listeners: a slot takes only types
    // of its own base, and the message offers NamedCreator instead. The third entry has no "type",
    // and its label is reported as an unknown field.
    const Case cases[] = {
        {R"({"serviceCreators": [{"type": "Nope"}]})", "field \"serviceCreators[0].type\"", "NamedCreator"},
        {R"({"serviceCreators": [{"type": "CoreSaveUpgrade_4_0_0"}]})",
         "unknown value \"CoreSaveUpgrade_4_0_0\"", "NamedCreator"},
        {R"({"onInitialize": [{"label": "x"}]})", "onInitialize[0].label", "unknown field"},
        {R"({"serviceCreators": [{"type": "NamedCreator", "copies": "three"}]})", "serviceCreators[0].copies",
         "expected an integer"},
        {R"({"serviceCreators": {"type": "NamedCreator"}})", "serviceCreators", "expected an array"},
    };
    Platform::Engine engine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Core core;
        try {
            Read(core, c.json);
            // FAIL returns from the test, so the first case that loads ends the loop.
            FAIL() << "should not load";
        } catch (const Platform::LoadError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find("Core.json"), std::string::npos) << message;
            EXPECT_NE(message.find(c.expected), std::string::npos) << message;
            EXPECT_NE(message.find(c.alsoExpected), std::string::npos) << message;
        }
    }
}

TEST(InlineAsset, EmptySlotReadsAndWritesAsMinusOne) {
    Platform::Engine engine;
    Core core;
    Read(core, R"({"serviceCreators": [{"type": -1}]})");
    // The empty entry still counts, so it keeps its place in the list.
    ASSERT_EQ(core.serviceCreators.size(), 1U);
    EXPECT_FALSE(core.serviceCreators[0]);
    EXPECT_EQ(Platform::FieldsToJson(core)["serviceCreators"][0], Platform::Json::parse(R"({"type": -1})"));
}

}  // namespace
}  // namespace Fennowcraft
