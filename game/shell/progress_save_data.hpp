#pragma once
// The stored progress record (save key "Progress"): the level the player reached and what was
// carried into it, as compact JSON with the members in this order:
//   {"level":"Market Street","health":3.5,"zombies":4}
// "level" is the level scene's name ("" when nothing has been reached yet); "health" is left out
// when the level started with full health; "zombies" is the carried horde.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Game {

struct ProgressSaveData {
    std::string level;
    std::optional<float> health;
    std::int32_t zombies = 0;

    bool HasLevel() const { return !level.empty(); }

    std::string ToJson() const;

    // Reads a record. Text that is not a JSON object gives none. A member that is missing or
    // unusable takes its default: "level" must be text, "health" a finite number above 0 that
    // fits a float, "zombies" an integer in [0, 2^31). Unknown members are ignored.
    static std::optional<ProgressSaveData> FromJson(std::string_view text);

    friend bool operator==(const ProgressSaveData&, const ProgressSaveData&) = default;
};

}  // namespace Game
