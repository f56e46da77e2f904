#pragma once
// A time server on 127.0.0.1 for tests: a thread bound to an ephemeral port that answers each
// request with whatever the test's reply function builds, optionally late, or not at all.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "framework/time/network_time_utility.hpp"
#include "platform/net/udp_socket.hpp"

namespace Fennowcraft::Testing {

using Bytes = std::vector<std::uint8_t>;
using Packet = NetworkTimeUtility::Packet;

// NTP seconds (of whichever era) of the instant `days` days after the start of the build day:
// replies dated before the build are refused, so every good test reply is dated after it.
inline std::uint32_t SecondsAfterBuild(std::int64_t days) {
    const std::int64_t ticks = NetworkTimeUtility::EarliestValidTicks() + days * 86'400 * 10'000'000;
    return static_cast<std::uint32_t>((ticks - NetworkTimeUtility::NTP_EPOCH_TICKS) / 10'000'000);
}
// The UTC date ticks of a reply carrying `seconds` and no fraction.
inline std::int64_t TicksOf(std::uint32_t seconds) {
    return NetworkTimeUtility::TimestampToTicks(seconds, 0, 0);
}

struct ServerFields {
    std::uint32_t seconds = SecondsAfterBuild(1);
    std::uint32_t fraction = 0;
    int leap = 0;
    int version = 3;
    int mode = 4;
    int stratum = 2;
    bool echoOrigin = true;
};

// A well-formed server reply to `request`, with the fields given.
inline Bytes ServerReply(const Packet& request, const ServerFields& fields = {}) {
    Bytes reply(NetworkTimeUtility::PACKET_SIZE, 0);
    reply[0] = static_cast<std::uint8_t>((fields.leap << 6) | (fields.version << 3) | fields.mode);
    reply[1] = static_cast<std::uint8_t>(fields.stratum);
    if (fields.echoOrigin) {
        for (std::size_t i = 0; i < 8; ++i) reply[24 + i] = request[40 + i];
    }
    for (std::size_t i = 0; i < 4; ++i) {
        reply[40 + i] = static_cast<std::uint8_t>(fields.seconds >> (24 - 8 * i));
        reply[44 + i] = static_cast<std::uint8_t>(fields.fraction >> (24 - 8 * i));
    }
    return reply;
}

class NtpResponder {
public:
    // Returns the datagram to send back, or none to stay silent.
    using ReplyFunction = std::function<std::optional<Bytes>(const Packet& request)>;

    explicit NtpResponder(ReplyFunction reply, std::chrono::milliseconds delay = std::chrono::milliseconds(0))
        : _reply(std::move(reply)), _delay(delay) {
        if (_socket.Open() || _socket.Bind(Platform::IpAddress::Loopback(), 0)) {
            throw std::runtime_error("NtpResponder: cannot bind a loopback port");
        }
        _thread = std::thread([this] { Serve(); });
    }
    ~NtpResponder() {
        {
            std::lock_guard lock(_mutex);
            _stop = true;
        }
        _wake.notify_all();
        _thread.join();
    }
    NtpResponder(const NtpResponder&) = delete;
    NtpResponder& operator=(const NtpResponder&) = delete;

    int Port() const { return _socket.LocalPort(); }
    int Requests() const { return _requests; }
    Packet LastRequest() const {
        std::lock_guard lock(_mutex);
        return _lastRequest;
    }

private:
    void Serve() {
        using namespace std::chrono_literals;
        for (;;) {
            {
                std::lock_guard lock(_mutex);
                if (_stop) return;
            }
            Packet request{};
            Platform::IpAddress sender;
            int senderPort = 0;
            const auto got = _socket.ReceiveFrom(request, 10ms, sender, senderPort);
            if (got.error) continue;
            {
                std::lock_guard lock(_mutex);
                _lastRequest = request;
            }
            ++_requests;
            const std::optional<Bytes> reply = _reply(request);
            {
                std::unique_lock lock(_mutex);
                if (_wake.wait_for(lock, _delay, [this] { return _stop; })) return;
            }
            if (reply) _socket.SendTo(*reply, sender, senderPort);
        }
    }

    ReplyFunction _reply;
    std::chrono::milliseconds _delay;
    Platform::UdpSocket _socket;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    bool _stop = false;
    std::atomic<int> _requests{0};
    Packet _lastRequest{};
    std::thread _thread;
};

}  // namespace Fennowcraft::Testing
