// The browser has no UDP: every socket operation fails at once with `operation_not_supported`,
// so that a query over UDP (the trusted clock's time query) ends on its normal failure path
// instead of waiting for a reply that cannot come.
#include "platform/net/udp_socket.hpp"

#include <cstdio>

namespace Platform {

namespace {

std::error_code NoUdp() {
    static bool told = false;
    if (!told) {
        told = true;
        std::fprintf(stderr,
                     "net: this browser has no UDP; the time query fails at once and the clock keeps the "
                     "device's time with low confidence\n");
    }
    return std::make_error_code(std::errc::operation_not_supported);
}

}  // namespace

UdpSocket::UdpSocket(UdpSocket&& other) noexcept : _fd(other._fd) { other._fd = -1; }

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
    if (this != &other) {
        _fd = other._fd;
        other._fd = -1;
    }
    return *this;
}

std::error_code UdpSocket::Open() { return NoUdp(); }
std::error_code UdpSocket::Connect(const IpAddress&, int) { return NoUdp(); }
std::error_code UdpSocket::Send(std::span<const std::uint8_t>) { return NoUdp(); }
ReceiveResult UdpSocket::Receive(std::span<std::uint8_t>, std::chrono::milliseconds, std::stop_token) {
    return {0, NoUdp()};
}
std::error_code UdpSocket::Bind(const IpAddress&, int) { return NoUdp(); }
int UdpSocket::LocalPort() const { return 0; }
ReceiveResult UdpSocket::ReceiveFrom(std::span<std::uint8_t>, std::chrono::milliseconds, IpAddress&, int&,
                                     std::stop_token) {
    return {0, NoUdp()};
}
std::error_code UdpSocket::SendTo(std::span<const std::uint8_t>, const IpAddress&, int) { return NoUdp(); }
void UdpSocket::Close() noexcept { _fd = -1; }

}  // namespace Platform
