// The network clock against a time server that misbehaves: garbage, short datagrams, replies
// that come too late. Every bad reply is a failed attempt that the clock retries; frames never
// wait for the network; once every attempt failed the device clock seeds the time, and a good
// reply after bad ones sets the server's time. Without any network the clock backs off instead
// of asking every frame.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "framework/time/network_time_utility.hpp"
#include "framework/time/unbiased_time.hpp"
#include "platform/clock/device_clock.hpp"
#include "platform/core/main_thread_dispatcher.hpp"
#include "platform/net/task_group.hpp"
#include "platform/net/udp_socket.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"
#include "tests/framework/time/ntp_responder.hpp"

namespace {

using namespace std::chrono_literals;
using Fennowcraft::NetworkTimeUtility;
using Fennowcraft::TimeStatus;
using Fennowcraft::UnbiasedTime;
using Fennowcraft::Testing::Bytes;
using Fennowcraft::Testing::NtpResponder;
using Fennowcraft::Testing::Packet;
using Fennowcraft::Testing::ServerFields;
using Fennowcraft::Testing::ServerReply;

constexpr float TIMEOUT_SECONDS = 0.3f;
// Two days after the build day, so that the late reply's day-old time is still a valid one.
const std::uint32_t SERVER_SECONDS = Fennowcraft::Testing::SecondsAfterBuild(2);
const std::int64_t SERVER_TICKS = Fennowcraft::Testing::TicksOf(SERVER_SECONDS);
constexpr std::int64_t SECOND = UnbiasedTime::TICKS_PER_SECOND;

// What the responder does with one request.
enum class Reply { Garbage, Short, Late, Good };

// A loopback time server that answers the n-th request as `script[n]` (the last entry repeats).
class ScriptedServer {
public:
    explicit ScriptedServer(std::vector<Reply> script)
        : _script(std::move(script)), _responder([this](const Packet& request) { return Answer(request); }) {}

    int Port() const { return _responder.Port(); }
    int Requests() const { return _responder.Requests(); }

private:
    std::optional<Bytes> Answer(const Packet& request) {
        const std::size_t n = std::min<std::size_t>(_served++, _script.size() - 1);
        ServerFields fields;
        fields.seconds = SERVER_SECONDS;
        switch (_script[n]) {
            case Reply::Garbage:
                return Bytes(48, 0xA5);
            case Reply::Short: {
                Bytes reply = ServerReply(request, fields);
                reply.resize(47);
                return reply;
            }
            case Reply::Late: {
                // A right answer with a wrong time, after the query has given up on it.
                std::this_thread::sleep_for(std::chrono::duration<float>(TIMEOUT_SECONDS * 1.5f));
                fields.seconds = SERVER_SECONDS - 86'400;
                return ServerReply(request, fields);
            }
            case Reply::Good:
                return ServerReply(request, fields);
        }
        return std::nullopt;
    }

    std::vector<Reply> _script;
    std::atomic<std::size_t> _served{0};
    NtpResponder _responder;
};

class NtpFaults : public ::testing::Test {
protected:
    void SetUp() override { Platform::MainThreadDispatcher::Clear(); }
    void TearDown() override {
        _engine.reset();
        UnbiasedTime::SetNetworkTimeQuery({});
        UnbiasedTime::SetDefaultNtpServer({});
        Platform::MainThreadDispatcher::Clear();
    }

    // A clock asking `server`, with `attempts` attempts per cycle.
    UnbiasedTime& StartClock(const ScriptedServer& server, std::int32_t attempts) {
        const int port = server.Port();
        UnbiasedTime::SetNetworkTimeQuery(
            [port](std::string_view host, int, float, Platform::TaskGroup& owner) {
                return NetworkTimeUtility::GetNetworkTime(host, port, TIMEOUT_SECONDS, owner);
            });
        UnbiasedTime::SetDefaultNtpServer("127.0.0.1");
        _engine = std::make_unique<Platform::Engine>();
        Platform::GameObject& object = Platform::GameObject::Create("Clock");
        object.SetActive(false);
        UnbiasedTime& clock = object.AddComponent<UnbiasedTime>();
        clock.maxRetry = attempts;
        object.SetActive(true);
        return clock;
    }

    // Steps frames until the cycle ends; the number of frames it took (frames run meanwhile).
    int FramesUntilTheCycleEnds() {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        int frames = 0;
        while (UnbiasedTime::Status() == TimeStatus::Updating &&
               std::chrono::steady_clock::now() < deadline) {
            _engine->Step();
            ++frames;
            std::this_thread::sleep_for(1ms);
        }
        return frames;
    }

    std::unique_ptr<Platform::Engine> _engine;
};

TEST_F(NtpFaults, BadRepliesOfEveryKindFailTheCycleAndTheDeviceClockSeedsTheTime) {
    for (const Reply bad : {Reply::Garbage, Reply::Short, Reply::Late}) {
        SCOPED_TRACE(static_cast<int>(bad));
        ScriptedServer server({bad});
        const Platform::DateTime before = Platform::DeviceClock::UtcNow();
        UnbiasedTime& clock = StartClock(server, 2);
        EXPECT_GT(FramesUntilTheCycleEnds(), 1) << "frames must run while the server is asked";
        const Platform::DateTime after = Platform::DeviceClock::UtcNow();

        EXPECT_EQ(UnbiasedTime::Status(), TimeStatus::Failed);
        EXPECT_EQ(server.Requests(), 2);
        EXPECT_FALSE(clock.ConfidenceIsHigh());
        EXPECT_GE(clock.LastNetworkTicks(), before.Ticks());
        EXPECT_LE(clock.LastNetworkTicks(), after.Ticks());
        TearDown();
    }
}

TEST_F(NtpFaults, AGoodReplyAfterBadOnesSetsTheServersTime) {
    ScriptedServer server({Reply::Garbage, Reply::Short, Reply::Late, Reply::Good});
    UnbiasedTime& clock = StartClock(server, 4);
    FramesUntilTheCycleEnds();

    ASSERT_EQ(UnbiasedTime::Status(), TimeStatus::Success);
    EXPECT_EQ(server.Requests(), 4);
    EXPECT_TRUE(clock.ConfidenceIsHigh());
    // The server's time, not the late reply's day-old one, plus at most a few seconds of waiting.
    EXPECT_GE(clock.LastNetworkTicks(), SERVER_TICKS);
    EXPECT_LT(clock.LastNetworkTicks(), SERVER_TICKS + 5 * SECOND);
}

// What the clock meets when there is no usable network.
enum class Outage { Refused, SilentlyDropped, NoUsableReply, NoName };

// A closed loopback port: a datagram sent there is refused at once.
int ClosedPort() {
    Platform::UdpSocket probe;
    if (probe.Open() || probe.Bind(Platform::IpAddress::Loopback(), 0)) return 0;
    return probe.LocalPort();
}

TEST_F(NtpFaults, WithoutANetworkHalfAnHourCostsAHandfulOfAttempts) {
    for (const Outage outage :
         {Outage::Refused, Outage::SilentlyDropped, Outage::NoUsableReply, Outage::NoName}) {
        SCOPED_TRACE(static_cast<int>(outage));
        NtpResponder silent([](const Packet&) { return std::nullopt; });
        NtpResponder garbage([](const Packet&) { return Bytes(48, 0xA5); });
        const int port = outage == Outage::SilentlyDropped ? silent.Port()
                         : outage == Outage::NoUsableReply ? garbage.Port()
                                                           : ClosedPort();
        ASSERT_NE(port, 0);
        int attempts = 0;
        UnbiasedTime::SetNetworkTimeQuery(
            [port, &attempts](std::string_view host, int, float, Platform::TaskGroup& owner) {
                ++attempts;
                return NetworkTimeUtility::GetNetworkTime(host, port, 0.05f, owner);
            });
        // A name that fails as soon as it is looked up, as every name does without a network.
        UnbiasedTime::SetDefaultNtpServer(outage == Outage::NoName ? "no network!" : "127.0.0.1");
        _engine = std::make_unique<Platform::Engine>(Platform::EngineOptions{1.0});
        UnbiasedTime& clock = Platform::GameObject::Create("Clock").AddComponent<UnbiasedTime>();

        // Whole-second frames, except while a cycle waits for the network: those frames are kept
        // short, so that the real time an attempt takes does not count as app time.
        while (UnbiasedTime::UnscaledTicks() < 30 * 60 * SECOND) {
            const bool waiting = UnbiasedTime::Status() == TimeStatus::Updating;
            _engine->SetFrameDuration(waiting ? 0.001 : 1.0);
            _engine->Step();
            if (waiting) std::this_thread::sleep_for(1ms);
        }
        // Cycles of 3 attempts start at 0, 65, 194, 451 and 964 s; the next would be at 1989 s.
        EXPECT_EQ(clock.FailedCycles(), 5);
        EXPECT_EQ(attempts, 15);
        EXPECT_FALSE(clock.ConfidenceIsHigh());
        EXPECT_EQ(silent.Requests() + garbage.Requests(),
                  outage == Outage::SilentlyDropped || outage == Outage::NoUsableReply ? 15 : 0);
        TearDown();
    }
}

}  // namespace
