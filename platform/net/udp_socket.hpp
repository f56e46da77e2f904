#pragma once
// A connected IPv4 UDP socket: one peer, datagrams in and out, a bounded wait for replies.
//
// Every operation reports failure through its `std::error_code`; none throws. The socket closes
// when the object goes away. Blocking calls (`Receive`) belong off the main thread; their wait
// can be cut short through a stop token.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stop_token>
#include <system_error>

#include "platform/net/ip_address.hpp"

namespace Platform {

struct ReceiveResult {
    // Bytes written to the buffer; a longer datagram is cut to the buffer's size.
    std::size_t size = 0;
    // `std::errc::timed_out` when nothing arrived in time; the peer's refusal (an ICMP
    // port-unreachable of an earlier send) shows as `std::errc::connection_refused`; a wait that
    // was asked to stop gives `std::errc::operation_canceled`.
    std::error_code error;
};

class UdpSocket {
public:
    UdpSocket() = default;
    ~UdpSocket() { Close(); }
    UdpSocket(UdpSocket&& other) noexcept;
    UdpSocket& operator=(UdpSocket&& other) noexcept;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Opens a fresh IPv4 datagram socket (closing any previous one).
    std::error_code Open();
    bool IsOpen() const { return _fd >= 0; }

    // Fixes the peer: sends go to it and only its datagrams are received. An IPv6 address gives
    // `address_family_not_supported`; a port outside 1..65535 gives `invalid_argument`.
    std::error_code Connect(const IpAddress& address, int port);

    // Sends one datagram to the peer, whole or not at all.
    std::error_code Send(std::span<const std::uint8_t> datagram);

    // Waits at most `timeout` for one datagram from the peer. A zero or negative timeout only
    // takes a datagram that is already waiting; it never blocks. A stop requested on `stop`
    // (before or during the wait) ends the wait at once.
    ReceiveResult Receive(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout,
                          std::stop_token stop = {});

    // The serving side (responders, local tools): bind to a local address and port (0 picks a
    // free one), then answer whoever wrote.
    std::error_code Bind(const IpAddress& address, int port);
    // The bound local port, or 0 when the socket is closed or unbound.
    int LocalPort() const;
    // As `Receive`, also naming the sender.
    ReceiveResult ReceiveFrom(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout,
                              IpAddress& sender, int& senderPort, std::stop_token stop = {});
    std::error_code SendTo(std::span<const std::uint8_t> datagram, const IpAddress& address, int port);

    void Close() noexcept;

private:
    int _fd = -1;
};

}  // namespace Platform
