// The stored consent record: any text reads as a record or as none, and a record that reads is
// written and read back unchanged.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "framework/consent/user_consent_data.hpp"
#include "fuzz/fuzz_support.hpp"

using Fennowcraft::UserConsent::UserConsentData;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<UserConsentData> record = UserConsentData::FromJson(Fuzz::Text(data, size));
    if (!record) return 0;
    const std::optional<UserConsentData> again = UserConsentData::FromJson(record->ToJson());
    ZH_FUZZ_CHECK(again.has_value());
    ZH_FUZZ_CHECK(*again == *record);
    return 0;
}
