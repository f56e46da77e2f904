/*
 * Checks how save records are written to and read from JSON in two document forms. In the string
 * form each wrapper is a JSON text inside a string; in the wrapper form it is a nested object.
 * Reading the string form takes two steps, first the outer document and then each entry, so a bad
 * entry costs only itself. The two readers report failure differently: the string reader logs and
 * returns none, the wrapper reader throws.
 */
#include "framework/serialization/json_storage.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "save_test_support.hpp"

namespace {

using Fennowcraft::JSONStorage;
using Fennowcraft::SaveDataHandlers;
using Fennowcraft::SaveDataWrapper;
using SaveTest::FakeHandler;

TEST(JsonStorage, WritesBothDocumentFormsCompactlyInRegistrationOrder) {
    FakeHandler consent("UserConsent", std::string(R"({"GdprAccepted":1})"));
    FakeHandler none("Nothing", std::nullopt);
    none.version = 3;
    SaveDataHandlers handlers;
    handlers.Set("UserConsent", &consent);
    handlers.Set("Nothing", &none);

    // The record's quotes are escaped twice here, once for the wrapper's text and once for the
    // outer document, but only once in the wrapper form below.
    EXPECT_EQ(JSONStorage::SerializeStringDictionary(handlers),
              R"({"UserConsent":"{\"data\":\"{\\\"GdprAccepted\\\":1}\",\"version\":1}",)"
              R"("Nothing":"{\"data\":null,\"version\":3}"})");
    EXPECT_EQ(
        JSONStorage::SerializeWrapperDictionary(handlers),
        R"({"UserConsent":{"data":"{\"GdprAccepted\":1}","version":1},"Nothing":{"data":null,"version":3}})");

    const auto back =
        JSONStorage::DeserializeWrapperDictionary(JSONStorage::SerializeWrapperDictionary(handlers));
    ASSERT_EQ(back.size(), 2U);
    EXPECT_EQ(back.begin()->first, "UserConsent");
    // A missing record is written as null and must come back as no record, with its version
    // intact.
    EXPECT_EQ(*back.Find("Nothing"), SaveDataWrapper(std::nullopt, 3));
}

TEST(JsonStorage, ReadsTheStringDictionaryAndDropsOnlyTheEntriesThatFail) {
    SaveTest::LogRecorder log;
    const auto legacy = JSONStorage::DeserializeStringDictionary(
        R"( { "Good" : "{\"version\":2,\"data\":\"x\"}", "Broken":"{not json", "Typed":"{\"version\":\"two\"}",)"
        R"( "Array":"[1]", "Bare":"{}" } )");
    ASSERT_TRUE(legacy.has_value());
    // The outer step does not look into the strings, so all five entries arrive, even the ones
    // that cannot be converted.
    ASSERT_EQ(legacy->size(), 5U);
    EXPECT_EQ(legacy->begin()->first, "Good");

    const auto wrappers = JSONStorage::ConvertToWrapperDictionary(*legacy);
    ASSERT_EQ(wrappers.size(), 2U);
    EXPECT_EQ(*wrappers.Find("Good"), SaveDataWrapper(std::string("x"), 2));
    // An entry without fields is accepted and gets no data and version 0.
    EXPECT_EQ(*wrappers.Find("Bare"), SaveDataWrapper(std::nullopt, 0));
    EXPECT_EQ(log.Count("JSON reader exception:\n"), 1U);
    EXPECT_EQ(log.Count("Exception:\n"), 2U);  // the wrong type and the array
    for (const auto& line : log.lines) {
        EXPECT_NE(line.tag.find("][SaveGame]"), std::string::npos);
    }

    const auto empty = JSONStorage::DeserializeStringDictionary("{}");
    // An empty document is a valid result and differs from none, which stands for an unreadable
    // one.
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
    EXPECT_TRUE(JSONStorage::ConvertToWrapperDictionary(*empty).empty());
}

TEST(JsonStorage, AnUnreadableDocumentIsNoneWithTheReasonLogged) {
    SaveTest::LogRecorder log;
    struct Case {
        const char* json;
        const char* logged;
    };
    for (const Case& c : {Case{"{\"a\":", "JSON reader exception:\n"}, Case{"", "JSON reader exception:\n"},
                          Case{"[\"a\"]", "Exception:\n"}, Case{"{\"a\":1}", "Exception:\n"},
                          Case{"{\"a\":null}", "Exception:\n"}}) {
        // Each case expects exactly one line, so the lines of the case before must go.
        log.lines.clear();
        EXPECT_FALSE(JSONStorage::DeserializeStringDictionary(c.json).has_value()) << c.json;
        ASSERT_EQ(log.lines.size(), 1U) << c.json;
        // Searching backwards from position 0 matches only at the start, so this tests the prefix.
        EXPECT_EQ(log.lines[0].message.rfind(c.logged, 0), 0U) << log.lines[0].message;
    }
    // Nothing is caught here, so a caller of the wrapper reader has to handle the exception
    // itself.
    EXPECT_THROW(JSONStorage::DeserializeWrapperDictionary("{\"a\":"), nlohmann::json::exception);
    EXPECT_THROW(JSONStorage::DeserializeWrapperDictionary("{\"a\":{\"version\":\"x\"}}"),
                 nlohmann::json::exception);
}

}  // namespace
