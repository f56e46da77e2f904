/*
 * Writes the progress record as compact JSON and reads it back. Writing goes through a float-based
 * JSON type, while reading takes numbers as double or 64-bit integers, so that each is
 * range-checked before it is narrowed. A member that fails its check leaves the default in the
 * result and does not spoil the others.
 */
#include "game/shell/progress_save_data.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include "platform/codec/json.hpp"

namespace Game {

namespace {

// Ordered members, and floats stored as floats so that a carried health prints in its shortest
// exact form and reads back bit for bit.
using FloatJson = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t,
                                       std::uint64_t, float>;

}  // namespace

std::string ProgressSaveData::ToJson() const {
    FloatJson record;
    record["level"] = level;
    if (health) record["health"] = *health;
    record["zombies"] = zombies;
    return record.dump();
}

std::optional<ProgressSaveData> ProgressSaveData::FromJson(std::string_view text) {
    // With exceptions turned off, malformed text gives a discarded value, which then fails the
    // object test below.
    const Platform::Json document = Platform::Json::parse(text, nullptr, false);
    if (!document.is_object()) return std::nullopt;
    ProgressSaveData data;
    if (const auto it = document.find("level"); it != document.end() && it->is_string()) {
        data.level = it->get<std::string>();
    }
    if (const auto it = document.find("health"); it != document.end() && it->is_number()) {
        const double health = it->get<double>();
        if (std::isfinite(health) && health > 0.0 &&
            health <= static_cast<double>(std::numeric_limits<float>::max())) {
            data.health = static_cast<float>(health);
        }
    }
    if (const auto it = document.find("zombies"); it != document.end() && it->is_number_integer()) {
        // The parser keeps non-negative integers as unsigned, so those are compared unsigned: read
        // as signed, a value of 2^63 or more would turn negative. 3000000000 is above 2147483647
        // and -1 is below 0, so both leave the default 0.
        const bool fits = it->is_number_unsigned()
                              ? it->get<std::uint64_t>() <=
                                    static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
                              : it->get<std::int64_t>() >= 0 &&
                                    it->get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
        if (fits) data.zombies = static_cast<std::int32_t>(it->get<std::int64_t>());
    }
    return data;
}

}  // namespace Game
