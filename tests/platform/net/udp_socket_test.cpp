/*
 * Exercises UDP sockets, address parsing and name lookup against the local machine. Most socket
 * tests bind a receiver to the loopback address on a port picked by the system, then connect a
 * client to the port it reports. Errors come back as values, where an error code that tests false
 * means success, hence the many ASSERT_FALSE checks on calls that should work. Waits are measured
 * with the steady clock and given wide bounds, so that a slow machine does not fail them.
 */
#include "platform/net/udp_socket.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <stop_token>
#include <thread>
#include <vector>

#include "platform/net/dns.hpp"

namespace Platform {
namespace {

using namespace std::chrono_literals;

// Binding to port 0 lets the system choose a free port, so tests do not collide; LocalPort then
// gives the number to connect to.
UdpSocket BoundLoopback() {
    UdpSocket socket;
    EXPECT_FALSE(socket.Open());
    EXPECT_FALSE(socket.Bind(IpAddress::Loopback(), 0));
    EXPECT_GT(socket.LocalPort(), 0);
    return socket;
}

TEST(UdpSocket, ExchangesDatagramsWithALoopbackPeer) {
    UdpSocket server = BoundLoopback();
    // Echoes one datagram to whoever sent it. The 2 s timeout bounds the wait, so the join below
    // returns even if nothing arrives.
    std::thread echo([&server] {
        std::array<std::uint8_t, 64> buffer{};
        IpAddress sender;
        int senderPort = 0;
        const ReceiveResult got = server.ReceiveFrom(buffer, 2000ms, sender, senderPort);
        if (!got.error) server.SendTo(std::span(buffer.data(), got.size), sender, senderPort);
    });

    UdpSocket client;
    ASSERT_FALSE(client.Open());
    ASSERT_FALSE(client.Connect(IpAddress::Loopback(), server.LocalPort()));
    const std::array<std::uint8_t, 5> hello{1, 2, 3, 4, 5};
    ASSERT_FALSE(client.Send(hello));
    std::array<std::uint8_t, 3> small{};  // a longer datagram is cut to the buffer
    const ReceiveResult reply = client.Receive(small, 2000ms);
    // Joined before the assertions below, because a fatal one returns at once and destroying a
    // joinable thread ends the process.
    echo.join();
    ASSERT_FALSE(reply.error) << reply.error.message();
    EXPECT_EQ(reply.size, 3u);
    EXPECT_EQ(small, (std::array<std::uint8_t, 3>{1, 2, 3}));
}

// The server never sends, so each receive can only end by its timeout. Zero and negative timeouts
// both count as no wait.
TEST(UdpSocket, ReceiveGivesUpAtTheTimeoutOrAtOnceForZero) {
    UdpSocket server = BoundLoopback();
    UdpSocket client;
    ASSERT_FALSE(client.Open());
    ASSERT_FALSE(client.Connect(IpAddress::Loopback(), server.LocalPort()));
    std::array<std::uint8_t, 8> buffer{};
    for (const auto timeout : {0ms, -5ms, 30ms}) {
        const auto start = std::chrono::steady_clock::now();
        const ReceiveResult result = client.Receive(buffer, timeout);
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(result.error, std::errc::timed_out) << timeout.count();
        // For -5 ms the bound becomes 0, and for 30 ms the call must not return early.
        EXPECT_GE(waited, std::max(timeout, 0ms)) << timeout.count();
    }
}

TEST(UdpSocket, AStopRequestEndsTheWaitAtOnce) {
    UdpSocket socket = BoundLoopback();
    std::array<std::uint8_t, 8> buffer{};
    std::stop_source before;
    before.request_stop();
    // The stop was requested before the call, so the 60 s wait must not begin.
    EXPECT_EQ(socket.Receive(buffer, 60s, before.get_token()).error, std::errc::operation_canceled);

    std::stop_source during;
    const auto start = std::chrono::steady_clock::now();
    std::thread stopper([&during] {
        std::this_thread::sleep_for(30ms);
        during.request_stop();
    });
    const ReceiveResult result = socket.Receive(buffer, 60s, during.get_token());
    stopper.join();
    EXPECT_EQ(result.error, std::errc::operation_canceled);
    // Far above the 30 ms delay and far below the 60 s timeout, so only a wait that was really cut
    // short passes.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);

    // A datagram that is there is still taken when a stop is possible but not requested.
    UdpSocket client;
    ASSERT_FALSE(client.Open());
    ASSERT_FALSE(client.Connect(IpAddress::Loopback(), socket.LocalPort()));
    const std::array<std::uint8_t, 2> hello{7, 8};
    ASSERT_FALSE(client.Send(hello));
    std::stop_source unused;
    const ReceiveResult got = socket.Receive(buffer, 2s, unused.get_token());
    EXPECT_FALSE(got.error) << got.error.message();
    EXPECT_EQ(got.size, 2u);
}

// On loopback the system answers a datagram to a closed port with an ICMP error, which a connected
// UDP socket reports on a later call. The send itself therefore succeeds and the receive fails.
TEST(UdpSocket, APeerWithNoListenerIsRefusedRatherThanWaitedFor) {
    int freePort = 0;
    {
        UdpSocket probe = BoundLoopback();
        freePort = probe.LocalPort();
    }  // closed: nothing listens there now
    UdpSocket client;
    ASSERT_FALSE(client.Open());
    ASSERT_FALSE(client.Connect(IpAddress::Loopback(), freePort));
    ASSERT_FALSE(client.Send(std::array<std::uint8_t, 1>{0}));
    std::array<std::uint8_t, 8> buffer{};
    EXPECT_EQ(client.Receive(buffer, 2000ms).error, std::errc::connection_refused);
}

TEST(UdpSocket, MisuseIsReportedNotCrashed) {
    // Never opened, so calls on it must return an error and its port reads as 0.
    UdpSocket closed;
    std::array<std::uint8_t, 4> buffer{};
    EXPECT_EQ(closed.Send(buffer), std::errc::bad_file_descriptor);
    EXPECT_EQ(closed.Receive(buffer, 0ms).error, std::errc::bad_file_descriptor);
    EXPECT_EQ(closed.LocalPort(), 0);

    UdpSocket socket;
    ASSERT_FALSE(socket.Open());
    EXPECT_EQ(socket.Connect(*IpAddress::Parse("::1"), 123), std::errc::address_family_not_supported);
    // Valid ports run from 1 to 65535, so 0 and 65536 are the nearest values outside.
    for (const int port : {0, -1, 65536}) {
        EXPECT_EQ(socket.Connect(IpAddress::Loopback(), port), std::errc::invalid_argument) << port;
    }
    UdpSocket moved = std::move(socket);
    EXPECT_TRUE(moved.IsOpen());
    EXPECT_FALSE(socket.IsOpen());  // NOLINT(bugprone-use-after-move): the moved-from state is the contract
}

TEST(IpAddress, ParsesAndPrintsBothFamilies) {
    const struct {
        const char* text;
        bool valid;
        AddressFamily family;
    } cases[] = {
        {"127.0.0.1", true, AddressFamily::IPv4},
        {"::1", true, AddressFamily::IPv6},
        {"2001:db8::7", true, AddressFamily::IPv6},
        {"256.1.1.1", false, {}},
        {"localhost", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        const auto parsed = IpAddress::Parse(c.text);
        ASSERT_EQ(parsed.has_value(), c.valid) << c.text;
        if (!parsed) continue;
        EXPECT_EQ(parsed->family, c.family) << c.text;
        // The valid texts are already in their shortest form, so printing must give back the same
        // characters.
        EXPECT_EQ(parsed->ToString(), c.text);
    }
}

TEST(Dns, ResolvesNumericAndLocalNamesAndRejectsImpossibleOnes) {
    const HostLookup numeric = Dns::GetHostAddresses("127.0.0.1");
    ASSERT_TRUE(numeric.Ok()) << numeric.error;
    EXPECT_EQ(numeric.addresses, std::vector<IpAddress>{IpAddress::Loopback()});

    const HostLookup v6 = Dns::GetHostAddresses("::1");
    ASSERT_TRUE(v6.Ok()) << v6.error;
    EXPECT_EQ(v6.addresses.front().family, AddressFamily::IPv6);

    // Empty, longer than a DNS name may be, holding a NUL, a space, or shell characters. The
    // explicit length 10 keeps the NUL and the "host" after it, where a plain C string would end
    // at "local".
    for (const std::string& bad : {std::string(), std::string(300, 'a'), std::string("local\0host", 10),
                                   std::string("bad name"), std::string("evil;rm -rf")}) {
        const HostLookup lookup = Dns::GetHostAddresses(bad);
        EXPECT_FALSE(lookup.Ok()) << bad;
        EXPECT_TRUE(lookup.addresses.empty());
    }
}

TEST(Dns, ALookupThatMayBeStoppedResolvesAndAStoppedOneFails) {
    // One numeric address and one name, both with a token that could be stopped but is not.
    for (const char* host : {"127.0.0.1", "localhost"}) {
        std::stop_source running;
        const HostLookup lookup = Dns::GetHostAddresses(host, running.get_token());
        ASSERT_TRUE(lookup.Ok()) << host << ": " << lookup.error;
        EXPECT_FALSE(lookup.addresses.empty()) << host;
    }
    std::stop_source stopped;
    stopped.request_stop();
    const HostLookup lookup = Dns::GetHostAddresses("localhost", stopped.get_token());
    EXPECT_FALSE(lookup.Ok());
    EXPECT_NE(lookup.error.find("cancelled"), std::string::npos) << lookup.error;
    EXPECT_TRUE(lookup.addresses.empty());
}

}  // namespace
}  // namespace Platform
