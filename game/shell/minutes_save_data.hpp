#pragma once
// The stored play-time record of `Analytics` (save key "Minutes"): compact JSON with the members
// "time" (seconds, a 32-bit float written in its shortest exact form) and "lastMinuteSent", in
// that order:
//   {"time":185.0,"lastMinuteSent":1}

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Game {

struct MinutesSaveData {
    float time = 0.0F;
    std::int32_t lastMinuteSent = 0;

    std::string ToJson() const;

    // Reads a record. Text that is not a JSON object gives none. Inside an object, a member that
    // is missing or unusable takes its default (0) and the other member is kept: "time" must be
    // a finite number of 0 or more that fits a float, "lastMinuteSent" an integer that fits 32
    // bits. Unknown members are ignored.
    static std::optional<MinutesSaveData> FromJson(std::string_view text);

    friend bool operator==(const MinutesSaveData&, const MinutesSaveData&) = default;
};

}  // namespace Game
