// The NTP reply handling: a datagram of any length and content against the request's nonce.
// Only a plausible answer to the request, dated no earlier than the build, is taken, and its time
// converts without overflow for any round trip the query can measure.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "framework/time/network_time_utility.hpp"
#include "fuzz/fuzz_support.hpp"

using Fennowcraft::NetworkTimeUtility;

namespace {

std::uint64_t Big64(const std::uint8_t* bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value = (value << 8) | bytes[i];
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Fuzz::Moded input = Fuzz::SplitMode(data, size);
    const std::span<const std::uint8_t> reply = input.rest;

    // Mode bit 0: the reply echoes the request's nonce (so the other checks are reached);
    // otherwise the nonce is a fixed one the reply rarely matches.
    std::uint64_t nonce = 0x0123456789ABCDEFULL;
    if ((input.mode & 1) != 0 && reply.size() >= 32) nonce = Big64(reply.data() + 24);

    const NetworkTimeUtility::ReplyCheck check = NetworkTimeUtility::ReadReply(reply, nonce);
    ZH_FUZZ_CHECK(check.ok == check.failure.empty());
    if (!check.ok) {
        ZH_FUZZ_CHECK(check.seconds == 0 && check.fraction == 0);
        return 0;
    }
    ZH_FUZZ_CHECK(reply.size() >= NetworkTimeUtility::PACKET_SIZE);
    ZH_FUZZ_CHECK(Big64(reply.data() + 24) == nonce);
    ZH_FUZZ_CHECK((reply[0] & 7) == 4 && reply[1] >= 1 && reply[1] <= 15 && (reply[0] >> 6) != 3);
    ZH_FUZZ_CHECK((std::uint64_t{check.seconds} << 32 | check.fraction) == Big64(reply.data() + 40));
    // A time with whole seconds, dated no earlier than the build.
    ZH_FUZZ_CHECK(check.seconds != 0);
    ZH_FUZZ_CHECK(NetworkTimeUtility::TimestampToTicks(check.seconds, check.fraction, 0) >=
                  NetworkTimeUtility::EarliestValidTicks());

    // The longest wait the query allows, in ticks, bounds the measured round trip.
    const std::int64_t longest = std::int64_t{NetworkTimeUtility::TimeoutMilliseconds(1e30f)} * 10'000;
    float timeout = 0.0f;
    if (size >= 4) std::memcpy(&timeout, data + size - 4, sizeof timeout);
    const int milliseconds = NetworkTimeUtility::TimeoutMilliseconds(timeout);
    ZH_FUZZ_CHECK(milliseconds >= 0 && std::int64_t{milliseconds} * 10'000 <= longest);
    const std::int64_t roundTrip = std::int64_t{milliseconds} * 10'000;
    const std::int64_t ticks = NetworkTimeUtility::TimestampToTicks(check.seconds, check.fraction, roundTrip);
    ZH_FUZZ_CHECK(ticks >= NetworkTimeUtility::NTP_EPOCH_TICKS);
    ZH_FUZZ_CHECK(ticks - roundTrip / 2 <
                  NetworkTimeUtility::NTP_EPOCH_TICKS + 2 * NetworkTimeUtility::NTP_ERA_TICKS);
    return 0;
}
