/*
 * Pins the text form of MinutesSaveData in both directions. The first test compares ToJson with
 * exact strings and reads each string back; the second feeds damaged or unusual text to FromJson
 * alone.
 */
#include "game/shell/minutes_save_data.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using Game::MinutesSaveData;

TEST(MinutesSaveData, WritesTimeThenLastMinuteSentInShortestFloatForm) {
    struct Case {
        MinutesSaveData data;
        const char* json;
    };
    // Neither 60.016666 nor 0.1 has an exact float value, so these rows show that the writer
    // prints just enough digits to read back as the same float. Widened to double, 0.1F would
    // print as 0.10000000149011612.
    for (const Case& c : {Case{{0.0F, 0}, R"({"time":0.0,"lastMinuteSent":0})"},
                          Case{{185.0F, 1}, R"({"time":185.0,"lastMinuteSent":1})"},
                          Case{{60.016666F, 1}, R"({"time":60.016666,"lastMinuteSent":1})"},
                          Case{{0.1F, 10}, R"({"time":0.1,"lastMinuteSent":10})"}}) {
        EXPECT_EQ(c.data.ToJson(), c.json);
        EXPECT_EQ(MinutesSaveData::FromJson(c.json), c.data) << c.json;
    }
}

TEST(MinutesSaveData, DamagedRecordsFallBackMemberByMember) {
    struct Case {
        const char* json;
        std::optional<MinutesSaveData> expected;
    };
    // Text that is not a complete JSON object gives nullopt. Within an object, a missing, mistyped
    // or out-of-range member becomes 0 and the other keeps its value: 1e40 exceeds the largest
    // float, about 3.4e38, and 9999999999 does not fit in 32 bits.
    const Case cases[] = {
        {"", std::nullopt},
        {"not json", std::nullopt},
        {"[185, 1]", std::nullopt},
        {"185", std::nullopt},
        {R"({"time":185.0,"lastMinuteSent":1)", std::nullopt},  // cut short
        {"{}", MinutesSaveData{0.0F, 0}},
        {R"({"lastMinuteSent":1,"time":185})",
         MinutesSaveData{185.0F, 1}},  // order and integer time are fine
        {R"({"time":"185","lastMinuteSent":4})", MinutesSaveData{0.0F, 4}},
        {R"({"time":-5.0,"lastMinuteSent":4})", MinutesSaveData{0.0F, 4}},
        {R"({"time":1e40,"lastMinuteSent":4})", MinutesSaveData{0.0F, 4}},
        {R"({"time":90.0,"lastMinuteSent":1.5})", MinutesSaveData{90.0F, 0}},
        {R"({"time":90.0,"lastMinuteSent":9999999999})", MinutesSaveData{90.0F, 0}},
        {R"({"time":90.0,"lastMinuteSent":18446744073709551615})", MinutesSaveData{90.0F, 0}},
        {R"({"time":90.0,"lastMinuteSent":null,"extra":[1]})", MinutesSaveData{90.0F, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(MinutesSaveData::FromJson(c.json), c.expected) << c.json;
}

}  // namespace
