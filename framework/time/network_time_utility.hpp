#pragma once
// One SNTP exchange with a time server, answered as a UTC date tick count.
//
// The query runs on a background thread of the caller's task group (name lookup, send and the
// bounded wait for the reply) and is delivered as a task; nothing here blocks the caller. When
// the group cancels, the wait for the reply ends at once and the query answers none. One request,
// one reply, no retry: retries are the caller's policy. The answer is the server's transmit time
// advanced by half the measured round trip (end of send to end of receive).
//
// A reply is taken only when it is a plausible answer to this request: at least 48 bytes, server
// mode, a synchronised server (leap indicator other than 3, stratum 1..15), the request's own
// timestamp echoed back as the origin, a transmit time with whole seconds, and a time no earlier
// than the day this app was built. Anything else, like every network failure, answers none.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/net/async_task.hpp"
#include "platform/net/task_group.hpp"

namespace Fennowcraft {

class NetworkTimeUtility {
public:
    // Date tick count of 1900-01-01 00:00:00 UTC, where NTP era 0 starts.
    static constexpr std::int64_t NTP_EPOCH_TICKS = 599'266'080'000'000'000;
    // NTP era 1 starts 2^32 seconds later, on 2036-02-07 06:28:16 UTC.
    static constexpr std::int64_t NTP_ERA_TICKS = (std::int64_t{1} << 32) * 10'000'000;
    static constexpr std::size_t PACKET_SIZE = 48;
    static constexpr int NTP_PORT = 123;

    using Packet = std::array<std::uint8_t, PACKET_SIZE>;

    // The outcome with its reason, for tools that explain a failure.
    struct Answer {
        std::optional<std::int64_t> ticks;  // UTC date ticks, none on failure
        std::string failure;                // why there is no time; empty on success
    };

    // Asks `ntpServer` (host name or numeric address) on `port`, waiting at most `timeout` seconds
    // for the reply, on a thread of `owner`. The task's value is the UTC date tick count, or none
    // for any failure (a cancelled query included). An empty `ntpServer` is a caller error: the
    // task fails with std::invalid_argument naming "ntpServer".
    static Platform::AsyncTask<std::optional<std::int64_t>> GetNetworkTime(std::string_view ntpServer,
                                                                           int port, float timeout,
                                                                           Platform::TaskGroup& owner);
    // The same query, also saying why it failed.
    static Platform::AsyncTask<Answer> QueryNetworkTime(std::string_view ntpServer, int port, float timeout,
                                                        Platform::TaskGroup& owner);

    // The earliest time a reply may carry: 00:00 UTC of the day this app was built, as UTC date
    // ticks. No server can rightly answer with a time before the build.
    static std::int64_t EarliestValidTicks();

    // --- The pieces of the exchange, exposed for tools and tests. ---

    // The client request: leap indicator 0, version 3, mode 3 (byte 0 = 0x1B), every other byte
    // zero except the transmit timestamp (bytes 40..47), which carries `nonce` big-endian so that
    // the reply can be matched to this request.
    static Packet BuildRequest(std::uint64_t nonce);

    struct ReplyCheck {
        bool ok = false;
        std::uint32_t seconds = 0;   // transmit timestamp, whole seconds
        std::uint32_t fraction = 0;  // transmit timestamp, units of 2^-32 s
        std::string failure;         // set when !ok
    };
    // Validates a received datagram (any length; only its first 48 bytes are read) against the
    // request that carried `nonce` and extracts the transmit timestamp, which must not fall
    // before `earliestTicks` (UTC date ticks).
    static ReplyCheck ReadReply(std::span<const std::uint8_t> reply, std::uint64_t nonce,
                                std::int64_t earliestTicks = EarliestValidTicks());

    // The instant of an NTP timestamp plus half a round trip, as UTC date ticks: the era origin +
    // seconds x 10^7 + floor(fraction x 10^7 / 2^32) + roundTripTicks / 2 (truncated). Seconds with
    // the top bit clear belong to era 1 (from 2036), as NTP clients reckon them.
    static constexpr std::int64_t TimestampToTicks(std::uint32_t seconds, std::uint32_t fraction,
                                                   std::int64_t roundTripTicks) {
        const std::int64_t origin =
            (seconds & 0x8000'0000u) != 0 ? NTP_EPOCH_TICKS : NTP_EPOCH_TICKS + NTP_ERA_TICKS;
        const auto fractionTicks = static_cast<std::int64_t>((std::uint64_t{fraction} * 10'000'000u) >> 32);
        return origin + std::int64_t{seconds} * 10'000'000 + fractionTicks + roundTripTicks / 2;
    }

    // `timeout` seconds as whole milliseconds, truncated toward zero; negative or NaN gives 0
    // (take only a reply that is already there), and huge values are capped at about 24 days.
    static int TimeoutMilliseconds(float timeout);
};

}  // namespace Fennowcraft
