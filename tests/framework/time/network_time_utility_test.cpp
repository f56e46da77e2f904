/*
 * Tests a network time client from the inside out: first the arithmetic on ticks and timeouts,
 * then request and reply packets in memory, then whole queries to a responder on the loopback
 * address. Replies are built from the request they answer, because a valid one has to echo the
 * request's nonce. Queries run as tasks owned by a TaskGroup. GetNetworkTime yields only the ticks
 * or nothing, while QueryNetworkTime also carries a failure text, which the tests search for the
 * reason.
 */
#include "framework/time/network_time_utility.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>

#include "ntp_responder.hpp"
#include "platform/clock/date_time.hpp"
#include "platform/clock/device_clock.hpp"
#include "platform/net/task_group.hpp"

namespace Fennowcraft {
namespace {

using namespace std::chrono_literals;
using Testing::Bytes;
using Testing::NtpResponder;
using Testing::Packet;
using Testing::ServerFields;
using Testing::ServerReply;

// A tick is 100 nanoseconds.
constexpr std::int64_t TICKS_PER_SECOND = 10'000'000;
constexpr std::uint32_t SECONDS_2023 = 0xE9000000;  // top bit set: NTP era 0

// Reads four bytes, most significant first: 01 02 03 04 gives 0x01020304. Each byte is widened to
// unsigned before the shift, since a shift by 24 in plain int could reach the sign bit. The caller
// must make sure that offset + 3 is inside the packet.
std::uint32_t ReadBig32(const Bytes& bytes, std::size_t offset) {
    return (std::uint32_t{bytes[offset]} << 24) | (std::uint32_t{bytes[offset + 1]} << 16) |
           (std::uint32_t{bytes[offset + 2]} << 8) | std::uint32_t{bytes[offset + 3]};
}

// ---- Tick arithmetic ----------------------------------------------------------------------------

TEST(NetworkTimeUtilityTicks, TimestampArithmetic) {
    const struct {
        const char* name;
        std::uint32_t seconds;
        // Counts units of 1/2^32 second, so 0x80000000 is 5,000,000 ticks. The largest value comes
        // to just under 10,000,000 and is cut to 9,999,999, never rounded up into the next second.
        std::uint32_t fraction;
        // Given in ticks; half of it is added, with the odd tick dropped, so 3 adds 1.
        std::int64_t roundTrip;
        std::int64_t expected;
    } cases[] = {
        {"half-second fraction", SECONDS_2023, 0x8000'0000u, 0,
         NetworkTimeUtility::NTP_EPOCH_TICKS + std::int64_t{SECONDS_2023} * TICKS_PER_SECOND + 5'000'000},
        {"largest fraction stays below a second", SECONDS_2023, 0xFFFF'FFFFu, 0,
         NetworkTimeUtility::NTP_EPOCH_TICKS + std::int64_t{SECONDS_2023} * TICKS_PER_SECOND + 9'999'999},
        {"odd round trip is halved down", SECONDS_2023, 0, 3,
         NetworkTimeUtility::NTP_EPOCH_TICKS + std::int64_t{SECONDS_2023} * TICKS_PER_SECOND + 1},
        {"round trip adds half", SECONDS_2023, 0, 2 * TICKS_PER_SECOND,
         NetworkTimeUtility::NTP_EPOCH_TICKS + (std::int64_t{SECONDS_2023} + 1) * TICKS_PER_SECOND},
        {"last second of era 0", 0xFFFF'FFFFu, 0, 0,
         NetworkTimeUtility::NTP_EPOCH_TICKS + std::int64_t{0xFFFF'FFFFu} * TICKS_PER_SECOND},
        {"era 1 continues from 2036", 5, 0, 0,
         NetworkTimeUtility::NTP_EPOCH_TICKS + NetworkTimeUtility::NTP_ERA_TICKS + 5 * TICKS_PER_SECOND},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NetworkTimeUtility::TimestampToTicks(c.seconds, c.fraction, c.roundTrip), c.expected)
            << c.name;
    }
    // 2036-02-07 06:28:16 UTC, where era 1 starts: 0001-01-01 + 743'305 days + 23'296 s.
    EXPECT_EQ(NetworkTimeUtility::NTP_EPOCH_TICKS + NetworkTimeUtility::NTP_ERA_TICKS,
              743'305LL * 86'400 * TICKS_PER_SECOND + 23'296LL * TICKS_PER_SECOND);
}

// Fractions of a millisecond are dropped, so 0.0015 s is 1 ms. Negative values and NaN become 0.
// The huge value is held at 2147483520, the largest float below 2^31; the maximum int itself has
// no exact float and would round up to 2^31, which no longer fits.
TEST(NetworkTimeUtilityTicks, TimeoutSecondsBecomeTruncatedMilliseconds) {
    const struct {
        float seconds;
        int milliseconds;
    } cases[] = {
        {5.0f, 5000},        {0.0015f, 1}, {0.25f, 250},
        {0.0f, 0},           {-1.0f, 0},   {std::numeric_limits<float>::quiet_NaN(), 0},
        {1e12f, 2147483520},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NetworkTimeUtility::TimeoutMilliseconds(c.seconds), c.milliseconds) << c.seconds;
    }
}

// ---- Request and reply --------------------------------------------------------------------------

TEST(NetworkTimeUtilityPacket, RequestIsAVersionThreeClientPacketCarryingTheNonce) {
    // The nonce has a different value in each byte, so a wrong byte order would show.
    const auto request = NetworkTimeUtility::BuildRequest(0x0102030405060708ULL);
    // In bits this is 00 011 011: leap indicator 0, version 3, mode 3.
    EXPECT_EQ(request[0], 0x1B);
    EXPECT_EQ((request[0] >> 3) & 0x7, 3);  // version 3
    EXPECT_EQ(request[0] & 0x7, 3);         // client mode
    for (std::size_t i = 1; i < 40; ++i) EXPECT_EQ(request[i], 0) << i;
    // Bytes 40 to 47 are the transmit timestamp, which an NTP server copies into the origin field
    // of its reply. A nonce placed there lets the client match a reply to its request.
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(request[40 + i], i + 1) << i;
}

TEST(NetworkTimeUtilityPacket, ReplyValidation) {
    constexpr std::uint64_t NONCE = 0xA1B2C3D4E5F60718ULL;
    const auto request = NetworkTimeUtility::BuildRequest(NONCE);
    // Answers the one shared request with default fields after applying a single change, so each
    // row differs from a good reply in one respect. The fraction is fixed at a quarter second so
    // that the loop below can check it.
    auto with = [&](auto change) {
        ServerFields fields;
        fields.fraction = 0x4000'0000u;
        change(fields);
        return ServerReply(request, fields);
    };
    const auto same = [](ServerFields&) {};
    Bytes oversized = with(same);
    oversized.resize(200, 0xEE);  // extension fields or trailing junk: only 48 bytes are read
    Bytes shortReply = with(same);
    // One byte less than a full packet.
    shortReply.resize(47);
    Bytes zeroTransmit = with(same);
    // Clears the seconds and the fraction together, as both lie in the last eight bytes.
    std::fill(zeroTransmit.begin() + 40, zeroTransmit.end(), std::uint8_t{0});
    // Taken from the build and not written as a number, so the rows on either side of the limit
    // stay right whenever the tests are built. The limit itself is accepted; one second less is
    // not.
    const std::uint32_t buildDay = Testing::SecondsAfterBuild(0);

    const struct {
        const char* name;
        Bytes reply;
        bool ok;
    } cases[] = {
        {"well formed", with(same), true},
        {"version 4 server", with([](ServerFields& f) { f.version = 4; }), true},
        {"leap second pending", with([](ServerFields& f) { f.leap = 1; }), true},
        {"oversized", oversized, true},
        {"empty", Bytes{}, false},
        {"short", shortReply, false},
        {"garbage", Bytes(48, 0xFF), false},
        {"client mode echo", with([](ServerFields& f) { f.mode = 3; }), false},
        {"broadcast mode", with([](ServerFields& f) { f.mode = 5; }), false},
        {"kiss of death", with([](ServerFields& f) { f.stratum = 0; }), false},
        {"unsynchronised stratum", with([](ServerFields& f) { f.stratum = 16; }), false},
        {"alarm leap indicator", with([](ServerFields& f) { f.leap = 3; }), false},
        {"origin not echoed", with([](ServerFields& f) { f.echoOrigin = false; }), false},
        {"zero transmit time", zeroTransmit, false},
        // Zero seconds would read as 2036-02-07 06:28:16, the start of era 1: the fraction alone
        // is no time.
        {"zero seconds with a fraction", with([](ServerFields& f) { f.seconds = 0; }), false},
        {"the start of the build day", with([buildDay](ServerFields& f) { f.seconds = buildDay; }), true},
        {"a second before the build day", with([buildDay](ServerFields& f) { f.seconds = buildDay - 1; }),
         false},
        {"years before the build", with([](ServerFields& f) { f.seconds = SECONDS_2023 - 400'000'000u; }),
         false},
        {"era 1, after 2036", with([](ServerFields& f) { f.seconds = 5; }), true},
    };
    for (const auto& c : cases) {
        const auto check = NetworkTimeUtility::ReadReply(c.reply, NONCE);
        EXPECT_EQ(check.ok, c.ok) << c.name << ": " << check.failure;
        // The failure text is empty exactly when the reply is accepted.
        EXPECT_EQ(check.failure.empty(), c.ok) << c.name;
        if (c.ok) {
            // Compared with the raw bytes of the reply, because some accepted rows change the
            // seconds. None of them changes the fraction, so that can be a constant.
            EXPECT_EQ(check.seconds, ReadBig32(c.reply, 40)) << c.name;
            EXPECT_EQ(check.fraction, 0x4000'0000u) << c.name;
        }
    }
    // The ok flag alone cannot tell which check refused the reply, so the text is searched for the
    // date limit.
    const auto early =
        NetworkTimeUtility::ReadReply(with([buildDay](ServerFields& f) { f.seconds = buildDay - 1; }), NONCE);
    EXPECT_NE(early.failure.find("before this build's date"), std::string::npos) << early.failure;
    // The bound is the caller's to give: a 2023 reply passes a 2023 bound.
    EXPECT_TRUE(NetworkTimeUtility::ReadReply(with(same), NONCE, 0).ok);
}

TEST(NetworkTimeUtilityPacket, TheEarliestValidTimeIsTheStartOfTheBuildDay) {
    const std::int64_t earliest = NetworkTimeUtility::EarliestValidTicks();
    // No remainder means midnight UTC.
    EXPECT_EQ(earliest % Platform::DateTime::TICKS_PER_DAY, 0);
    // The two limits catch a date that was never filled in or was misread. The upper one holds
    // because a build comes before its run, provided the device clock is not set behind the build
    // day.
    EXPECT_GT(earliest, Platform::DateTime::FromCivil({2024, 1, 1}, Platform::DateTimeKind::Utc).Ticks());
    EXPECT_LE(earliest, Platform::DeviceClock::UtcNow().Ticks());
}

// ---- The exchange over loopback -----------------------------------------------------------------

std::optional<std::int64_t> Query(int port, float timeout) {
    Platform::TaskGroup owner;
    auto task = NetworkTimeUtility::GetNetworkTime("127.0.0.1", port, timeout, owner);
    // Ten seconds is only a guard against a hang and lies above the timeouts passed in. EXPECT is
    // used because the ASSERT macros return without a value, which this function cannot do.
    EXPECT_TRUE(task.WaitFor(10s)) << "the query must end by itself";
    return task.Get();
}

TEST(NetworkTimeUtilityQuery, AnswersWithTheServerTimeAdvancedByHalfTheRoundTrip) {
    ServerFields fields;
    fields.fraction = 0x8000'0000u;
    // With a round trip of zero this is the bare server time, the base for both limits below.
    const std::int64_t transmit = NetworkTimeUtility::TimestampToTicks(fields.seconds, fields.fraction, 0);
    for (const auto delay : {0ms, 80ms}) {
        NtpResponder server([&](const Packet& request) { return ServerReply(request, fields); }, delay);
        const auto start = std::chrono::steady_clock::now();
        const auto ticks = Query(server.Port(), 5.0f);
        // Measured around the whole query, so it is no shorter than the round trip the client sees
        // and can serve as the upper limit.
        const auto elapsed = std::chrono::steady_clock::now() - start;
        ASSERT_TRUE(ticks.has_value()) << delay.count();
        // Microseconds times ten are ticks: 80 ms is 80,000 microseconds or 800,000 ticks, and
        // half is 400,000. The round trip cannot be shorter than the delay, which makes this the
        // lower limit.
        const std::int64_t halfDelay =
            std::chrono::duration_cast<std::chrono::microseconds>(delay).count() * 10 / 2;
        const std::int64_t halfElapsed =
            std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() * 10 / 2;
        EXPECT_GE(*ticks, transmit + halfDelay) << delay.count();
        EXPECT_LE(*ticks, transmit + halfElapsed) << delay.count();
        EXPECT_EQ(server.LastRequest()[0], 0x1B);
    }
}

TEST(NetworkTimeUtilityQuery, BadRepliesSilenceAndLatenessAnswerNone) {
    // Well below the 400 ms of the late reply, and short enough that rows that wait it out stay
    // far from the 2 s limit.
    const float timeout = 0.15f;
    const struct {
        const char* name;
        NtpResponder::ReplyFunction reply;
        std::chrono::milliseconds delay;
    } cases[] = {
        {"no reply", [](const Packet&) { return std::nullopt; }, 0ms},
        {"reply after the timeout", [](const Packet& r) { return ServerReply(r); }, 400ms},
        {"short reply",
         [](const Packet& r) {
             Bytes b = ServerReply(r);
             b.resize(20);
             return b;
         },
         0ms},
        {"empty datagram", [](const Packet&) { return Bytes{}; }, 0ms},
        {"garbage", [](const Packet&) { return Bytes(48, 0xFF); }, 0ms},
        {"kiss of death",
         [](const Packet& r) {
             ServerFields f;
             f.stratum = 0;
             return ServerReply(r, f);
         },
         0ms},
        {"stale origin",
         [](const Packet& r) {
             ServerFields f;
             f.echoOrigin = false;
             return ServerReply(r, f);
         },
         0ms},
    };
    for (const auto& c : cases) {
        NtpResponder server(c.reply, c.delay);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Query(server.Port(), timeout), std::nullopt) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << c.name;
        // One query sends one request; neither silence nor a bad reply makes it ask again.
        EXPECT_EQ(server.Requests(), 1) << c.name;
    }
}

TEST(NetworkTimeUtilityQuery, UnreachableServersAnswerNoneWithAReason) {
    int closedPort = 0;
    {
        // Binding to port 0 lets the system pick a free port. The socket goes at the end of the
        // block, which leaves a port number where nothing listens.
        Platform::UdpSocket probe;
        ASSERT_FALSE(probe.Open());
        // Open and Bind return something that is true on error, hence ASSERT_FALSE for success.
        ASSERT_FALSE(probe.Bind(Platform::IpAddress::Loopback(), 0));
        closedPort = probe.LocalPort();
    }
    const struct {
        const char* name;
        const char* server;
        int port;
        // A fragment to look for in the failure text, so the wording around it is free to change.
        const char* reason;
    } cases[] = {
        {"nothing listens", "127.0.0.1", closedPort, "no reply"},
        {"IPv6 address first", "::1", closedPort, "IPv6"},
        {"port out of range", "127.0.0.1", 70000, "could not connect"},
        {"impossible host name", "bad\nname\x01", 123, "could not resolve"},
    };
    Platform::TaskGroup owner;
    for (const auto& c : cases) {
        auto task = NetworkTimeUtility::QueryNetworkTime(c.server, c.port, 2.0f, owner);
        ASSERT_TRUE(task.WaitFor(10s)) << c.name;
        const auto& answer = task.Get();
        EXPECT_EQ(answer.ticks, std::nullopt) << c.name;
        EXPECT_NE(answer.failure.find(c.reason), std::string::npos) << c.name << ": " << answer.failure;
        // The same input through the plain call gives no value and no exception; the reason is
        // simply not passed on.
        EXPECT_EQ(NetworkTimeUtility::GetNetworkTime(c.server, c.port, 2.0f, owner).Get(), std::nullopt)
            << c.name;
    }
}

TEST(NetworkTimeUtilityQuery, CancellingTheOwnerEndsTheWaitForAReplyAtOnce) {
    NtpResponder silent([](const Packet&) { return std::nullopt; });
    // Declared outside the block so that the handle outlives the owner and can be examined
    // afterwards.
    std::optional<Platform::AsyncTask<NetworkTimeUtility::Answer>> task;
    const auto start = std::chrono::steady_clock::now();
    {
        Platform::TaskGroup owner;
        // With a timeout of 60 s, an end within the 5 s checked below cannot come from the
        // timeout.
        task = NetworkTimeUtility::QueryNetworkTime("127.0.0.1", silent.Port(), 60.0f, owner);
        const auto asked = std::chrono::steady_clock::now() + 5s;
        // Waits until the request has arrived, so that the cancellation meets the wait for a reply
        // and not an earlier step. The deadline keeps the loop from running forever if no request
        // comes.
        while (silent.Requests() == 0 && std::chrono::steady_clock::now() < asked)
            std::this_thread::sleep_for(1ms);
        ASSERT_EQ(silent.Requests(), 1);
        EXPECT_FALSE(task->IsCompleted());
    }  // the owner goes: its query is cancelled and its thread joined
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    ASSERT_TRUE(task->IsCompleted()) << "the query ended before its owner was gone";
    EXPECT_EQ(task->Get().ticks, std::nullopt);
    EXPECT_NE(task->Get().failure.find("cancelled"), std::string::npos) << task->Get().failure;
}

// An empty name is a mistake by the caller, not a network failure, so it gives a faulted task
// instead of an empty answer. The call itself does not throw; the exception comes out of Get.
TEST(NetworkTimeUtilityQuery, AMissingServerNameFailsTheTask) {
    Platform::TaskGroup owner;
    auto task = NetworkTimeUtility::GetNetworkTime("", 123, 5.0f, owner);
    // Checked without waiting: the task must already be complete when the call returns.
    ASSERT_TRUE(task.IsCompleted());
    ASSERT_TRUE(task.IsFaulted());
    try {
        task.Get();
        // Reached only if Get returns normally, which would otherwise let the test pass without
        // the exception.
        FAIL() << "expected an argument error";
    } catch (const std::invalid_argument& error) {
        EXPECT_NE(std::string(error.what()).find("ntpServer"), std::string::npos);
    }
    EXPECT_TRUE(NetworkTimeUtility::QueryNetworkTime("", 123, 5.0f, owner).IsFaulted());
}

}  // namespace
}  // namespace Fennowcraft
