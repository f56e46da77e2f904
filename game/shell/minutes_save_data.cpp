#include "game/shell/minutes_save_data.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include "platform/codec/json.hpp"

namespace Game {

namespace {

// Ordered members, and floats stored as floats so that they print in their shortest exact form
// ("60.016666", not the double expansion of the float).
using FloatJson = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t,
                                       std::uint64_t, float>;

}  // namespace

std::string MinutesSaveData::ToJson() const {
    FloatJson record;
    record["time"] = time;
    record["lastMinuteSent"] = lastMinuteSent;
    return record.dump();
}

std::optional<MinutesSaveData> MinutesSaveData::FromJson(std::string_view text) {
    // Read with doubles: an out-of-range number is then a bad member, not a failed parse.
    const Platform::Json document = Platform::Json::parse(text, nullptr, false);
    if (!document.is_object()) return std::nullopt;
    MinutesSaveData data;
    if (const auto it = document.find("time"); it != document.end() && it->is_number()) {
        const double seconds = it->get<double>();
        if (std::isfinite(seconds) && seconds >= 0.0 &&
            seconds <= static_cast<double>(std::numeric_limits<float>::max())) {
            data.time = static_cast<float>(seconds);
        }
    }
    if (const auto it = document.find("lastMinuteSent"); it != document.end() && it->is_number_integer()) {
        const auto minute = it->get<std::int64_t>();
        const bool unsignedTooLarge =
            it->is_number_unsigned() &&
            it->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
        if (!unsignedTooLarge && minute >= std::numeric_limits<std::int32_t>::min() &&
            minute <= std::numeric_limits<std::int32_t>::max()) {
            data.lastMinuteSent = static_cast<std::int32_t>(minute);
        }
    }
    return data;
}

}  // namespace Game
