// The stored play-time record: any text reads as a record or as none, unusable members take
// their defaults, and a record that reads is written and read back unchanged.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "fuzz/fuzz_support.hpp"
#include "game/shell/minutes_save_data.hpp"

using Game::MinutesSaveData;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<MinutesSaveData> record = MinutesSaveData::FromJson(Fuzz::Text(data, size));
    if (!record) return 0;
    ZH_FUZZ_CHECK(std::isfinite(record->time) && record->time >= 0.0F);
    const std::optional<MinutesSaveData> again = MinutesSaveData::FromJson(record->ToJson());
    ZH_FUZZ_CHECK(again.has_value());
    ZH_FUZZ_CHECK(*again == *record);
    return 0;
}
