/*
 * Asks a time server for the time with a single NTP request over UDP and converts the reply to
 * ticks. Both task-returning queries reject an empty server name, then run the same blocking
 * exchange on the caller's task group: resolve, connect, send, receive, check, convert. A nonce
 * written into the request has to come back in the reply, which ties the two together. Network
 * failures travel as text inside an `Answer` and are not thrown; `GetNetworkTime` drops that text
 * and keeps only the optional ticks.
 */
#include "framework/time/network_time_utility.hpp"

#include <chrono>
#include <optional>
#include <random>
#include <stdexcept>
#include <stop_token>
#include <string_view>

#include "platform/clock/date_time.hpp"
#include "platform/net/dns.hpp"
#include "platform/net/udp_socket.hpp"

namespace Fennowcraft {

namespace {

constexpr std::uint8_t REQUEST_HEADER = 0x1B;  // leap indicator 0, version 3, mode 3 (client)
// Byte offsets in the packet. An NTP server copies the request's transmit field (40) into the
// reply's origin field (24), so the nonce is written at one and looked for at the other.
constexpr std::size_t ORIGIN_OFFSET = 24;
constexpr std::size_t TRANSMIT_OFFSET = 40;
constexpr int SERVER_MODE = 4;
constexpr int LEAP_ALARM = 3;
constexpr int MAX_STRATUM = 15;

// Most significant byte first: 00 00 01 02 gives 258. The caller must ensure that four bytes exist
// from `offset` on; `ReadReply` does so with its length test.
std::uint32_t ReadBig32(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return (std::uint32_t{bytes[offset]} << 24) | (std::uint32_t{bytes[offset + 1]} << 16) |
           (std::uint32_t{bytes[offset + 2]} << 8) | std::uint32_t{bytes[offset + 3]};
}

std::uint64_t ReadBig64(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return (std::uint64_t{ReadBig32(bytes, offset)} << 32) | ReadBig32(bytes, offset + 4);
}

// Unpredictable, so that an off-path sender cannot forge a reply that passes the origin check.
std::uint64_t MakeNonce() {
    std::uint64_t nonce = 0;
    try {
        std::random_device device;
        nonce = (std::uint64_t{device()} << 32) ^ device();
    } catch (const std::exception&) {
        // `random_device` may throw when it has no source to draw from; the clock count still
        // gives a value that changes between queries.
        nonce = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    return nonce != 0 ? nonce : 0x9e3779b97f4a7c15ULL;  // zero would look like an unset origin
}

// In a stratum 0 reply, bytes 12 to 15 hold four ASCII characters giving the reason, so 52 41 54
// 45 reads "RATE". Unprintable bytes become '?' to keep the error message readable.
std::string KissCode(std::span<const std::uint8_t> reply) {
    std::string code;
    for (std::size_t i = 12; i < 16; ++i) {
        const auto c = static_cast<char>(reply[i]);
        code += (reply[i] >= 0x20 && reply[i] < 0x7F) ? c : '?';
    }
    return code;
}

NetworkTimeUtility::Answer Fail(std::string why) { return {std::nullopt, std::move(why)}; }

NetworkTimeUtility::Answer Cancelled() { return Fail("the query was cancelled"); }

// "YYYY-MM-DD" as the UTC date ticks of that day's start; none for any other text.
std::optional<std::int64_t> DayStartTicks(std::string_view text) {
    // Indexes `text` without a bounds check, so it may run only after the length test below. Signs
    // and spaces are refused, not skipped.
    const auto digits = [&](std::size_t from, std::size_t count) -> std::optional<int> {
        int value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const auto year = digits(0, 4);
    const auto month = digits(5, 2);
    const auto day = digits(8, 2);
    if (!year || !month || !day) return std::nullopt;
    try {
        return Platform::DateTime::FromCivil({*year, *month, *day, 0, 0, 0, 0}, Platform::DateTimeKind::Utc)
            .Ticks();
    } catch (const std::out_of_range&) {
        // Well-placed digits can still name no real day, such as month 13; a date that `FromCivil`
        // refuses counts as unreadable text.
        return std::nullopt;
    }
}

// The whole exchange, blocking; runs on a thread of the caller's task group. The socket closes on
// every path when it goes out of scope. Both waits, for the name and for the reply, end early
// when a stop is requested.
NetworkTimeUtility::Answer Exchange(const std::string& server, int port, float timeout,
                                    const std::stop_token& stop) {
    const Platform::HostLookup lookup = Platform::Dns::GetHostAddresses(server, stop);
    // Tested before the lookup result, so that a lookup cut short by a stop is reported as
    // cancelled and not as a name that failed to resolve.
    if (stop.stop_requested()) return Cancelled();
    if (!lookup.Ok()) return Fail("could not resolve '" + server + "': " + lookup.error);
    // The first address decides, as the resolver ranks them; the socket speaks IPv4 only.
    const Platform::IpAddress& address = lookup.addresses.front();
    if (address.family != Platform::AddressFamily::IPv4) {
        return Fail("'" + server + "' resolves first to the IPv6 address " + address.ToString() +
                    "; the query speaks IPv4 only");
    }
    const std::string endpoint = address.ToString() + ":" + std::to_string(port);

    Platform::UdpSocket socket;
    if (const auto error = socket.Open()) return Fail("could not open a UDP socket: " + error.message());
    if (const auto error = socket.Connect(address, port)) {
        return Fail("could not connect to " + endpoint + ": " + error.message());
    }
    // The timeout limits only the wait for the reply; the name lookup above gets just the stop
    // token.
    const int timeoutMs = NetworkTimeUtility::TimeoutMilliseconds(timeout);

    const std::uint64_t nonce = MakeNonce();
    const NetworkTimeUtility::Packet request = NetworkTimeUtility::BuildRequest(nonce);
    if (const auto error = socket.Send(request)) {
        return Fail("could not send the request to " + endpoint + ": " + error.message());
    }
    // A steady clock keeps adjustments of the system time out of the measured round trip.
    const auto t0 = std::chrono::steady_clock::now();
    NetworkTimeUtility::Packet reply{};
    const Platform::ReceiveResult received =
        socket.Receive(reply, std::chrono::milliseconds(timeoutMs), stop);
    // Read before the reply is checked, so that the checking time does not count as travel time.
    const auto t1 = std::chrono::steady_clock::now();
    socket.Close();

    if (received.error == std::errc::operation_canceled) return Cancelled();
    if (received.error == std::errc::timed_out) {
        return Fail("no reply from " + endpoint + " within " + std::to_string(timeoutMs) + " ms");
    }
    if (received.error) return Fail("no reply from " + endpoint + ": " + received.error.message());

    // Passes only the bytes received, not the whole zero-filled buffer; a short datagram then
    // fails the length test instead of being read as if padded with zeros.
    const auto check =
        NetworkTimeUtility::ReadReply(std::span<const std::uint8_t>(reply.data(), received.size), nonce);
    if (!check.ok) return Fail("unusable reply from " + endpoint + ": " + check.failure);

    // Truncating conversion to 100-ns ticks, which is the timer rate arithmetic without its
    // overflow for long waits.
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    // For example, 1,234,567 ns becomes 12,345 ticks.
    const std::int64_t roundTrip = std::chrono::duration_cast<Ticks>(t1 - t0).count();
    return {NetworkTimeUtility::TimestampToTicks(check.seconds, check.fraction, roundTrip), {}};
}

}  // namespace

// Apart from the header byte and the transmit field, the request stays zero.
NetworkTimeUtility::Packet NetworkTimeUtility::BuildRequest(std::uint64_t nonce) {
    Packet request{};
    request[0] = REQUEST_HEADER;
    for (std::size_t i = 0; i < 8; ++i) {
        // Shifts by 56 for the first byte down to 0 for the last, the big-endian order in which
        // `ReadBig64` reads the value back.
        request[TRANSMIT_OFFSET + i] = static_cast<std::uint8_t>(nonce >> (56 - 8 * i));
    }
    return request;
}

// Worked out on the first call and then kept; a local static is initialised once even if several
// threads arrive together.
std::int64_t NetworkTimeUtility::EarliestValidTicks() {
    // A build date that does not read as a day leaves only the era reading as the bound.
    static const std::int64_t earliest = DayStartTicks(ZH_BUILD_DATE).value_or(NTP_EPOCH_TICKS);
    return earliest;
}

// The checks form one chain, so the first that fails supplies the message. `seconds` and
// `fraction` are filled only in the last branch, together with `ok`; callers must test `ok` first.
NetworkTimeUtility::ReplyCheck NetworkTimeUtility::ReadReply(std::span<const std::uint8_t> reply,
                                                             std::uint64_t nonce,
                                                             std::int64_t earliestTicks) {
    ReplyCheck check;
    if (reply.size() < PACKET_SIZE) {
        check.failure = "reply too short (" + std::to_string(reply.size()) + " of 48 bytes)";
        return check;
    }
    // The leap indicator is the top two bits and the mode the low three; the version bits between
    // them are ignored. 0x1C gives leap 0, mode 4, while 0xDC gives leap 3, mode 4.
    const int leap = reply[0] >> 6;
    const int mode = reply[0] & 0x07;
    const int stratum = reply[1];
    if (mode != SERVER_MODE) {
        check.failure = "not a server reply (mode " + std::to_string(mode) + ")";
    } else if (stratum == 0) {
        // Handled ahead of the leap test, so a refusal that also sets the leap alarm still reports
        // its code.
        check.failure = "the server refused the request (kiss code " + KissCode(reply) + ")";
    } else if (stratum > MAX_STRATUM) {
        check.failure = "the server is not synchronised (stratum " + std::to_string(stratum) + ")";
    } else if (leap == LEAP_ALARM) {
        check.failure = "the server is not synchronised (leap indicator 3)";
    } else if (ReadBig64(reply, ORIGIN_OFFSET) != nonce) {
        check.failure = "the reply does not answer this request (origin timestamp mismatch)";
    } else if (ReadBig32(reply, TRANSMIT_OFFSET) == 0) {
        // Zero seconds is how a server without a time fills the field, whatever the fraction holds.
        check.failure = "the reply has no transmit time";
    } else if (const std::int64_t sent = TimestampToTicks(ReadBig32(reply, TRANSMIT_OFFSET),
                                                          ReadBig32(reply, TRANSMIT_OFFSET + 4), 0);
               sent < earliestTicks) {
        // `sent` was computed with a round trip of 0, so the server's own stamp is what is
        // compared. A time equal to the bound passes.
        check.failure = "the reply's time " +
                        Platform::DateTime(sent, Platform::DateTimeKind::Utc).ToIsoString() +
                        " is before this build's date " +
                        Platform::DateTime(earliestTicks, Platform::DateTimeKind::Utc).ToIsoString();
    } else {
        check.ok = true;
        check.seconds = ReadBig32(reply, TRANSMIT_OFFSET);
        check.fraction = ReadBig32(reply, TRANSMIT_OFFSET + 4);
    }
    return check;
}

// The limits are tested before the cast because converting a float outside the range of `int` is
// undefined. 1.5 s gives 1500, and 0.0004 s truncates to 0.
int NetworkTimeUtility::TimeoutMilliseconds(float timeout) {
    const float milliseconds = timeout * 1000.0f;
    if (!(milliseconds > 0.0f)) return 0;                  // also NaN
    if (milliseconds >= 2147483520.0f) return 2147483520;  // largest float below INT_MAX
    return static_cast<int>(milliseconds);
}

Platform::AsyncTask<NetworkTimeUtility::Answer> NetworkTimeUtility::QueryNetworkTime(
    std::string_view ntpServer, int port, float timeout, Platform::TaskGroup& owner) {
    // The error is delivered through the returned task, not thrown from this call, and no work is
    // started.
    if (ntpServer.empty()) {
        return Platform::AsyncTask<Answer>::FromError(
            std::make_exception_ptr(std::invalid_argument("ntpServer: no time server given")));
    }
    // The name is copied into the lambda because the view's text may be gone by the time the task
    // runs.
    return owner.Run<Answer>([server = std::string(ntpServer), port, timeout](std::stop_token stop) {
        return Exchange(server, port, timeout, stop);
    });
}

Platform::AsyncTask<std::optional<std::int64_t>> NetworkTimeUtility::GetNetworkTime(
    std::string_view ntpServer, int port, float timeout, Platform::TaskGroup& owner) {
    using Result = std::optional<std::int64_t>;
    if (ntpServer.empty()) {
        return Platform::AsyncTask<Result>::FromError(
            std::make_exception_ptr(std::invalid_argument("ntpServer: no time server given")));
    }
    return owner.Run<Result>([server = std::string(ntpServer), port, timeout](std::stop_token stop) {
        // Cancellation, a timeout and an unusable reply all end as the same empty value here;
        // `QueryNetworkTime` keeps the reason.
        return Exchange(server, port, timeout, stop).ticks;
    });
}

}  // namespace Fennowcraft
