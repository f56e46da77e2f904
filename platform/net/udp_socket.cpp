/*
 * Carries IPv4 datagrams over one socket descriptor, with -1 for closed, and turns errno into
 * error codes. Open comes first: without it, connecting, binding, sending and receiving fail with
 * `bad_file_descriptor`. A client then calls Connect, Send and Receive, while a serving socket
 * calls Bind, ReceiveFrom and SendTo. Both ways of receiving meet in ReceiveFrom, which sleeps in
 * WaitReadable on the socket and a stop descriptor, then reads without blocking.
 */
#include "platform/net/udp_socket.hpp"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <utility>

namespace Platform {

namespace {

// Must run straight after the failed call, since a later system call may overwrite errno.
std::error_code LastError() { return {errno, std::generic_category()}; }

// `minPort` is 1 for a peer and 0 for a local binding (0 = any free port).
std::error_code ToSockaddr(const IpAddress& address, int port, int minPort, sockaddr_in& out) {
    if (address.family != AddressFamily::IPv4) {
        return std::make_error_code(std::errc::address_family_not_supported);
    }
    // The range check keeps the cast below lossless: 65536 would otherwise wrap to port 0.
    if (port < minPort || port > 65535) return std::make_error_code(std::errc::invalid_argument);
    out = {};
    out.sin_family = AF_INET;
    out.sin_port = htons(static_cast<std::uint16_t>(port));
    // The address bytes are already in network order, so they are copied as they are; only the
    // port needs swapping.
    std::memcpy(&out.sin_addr, address.bytes.data(), 4);
    return {};
}

// Closes a descriptor when it goes out of scope.
struct FdCloser {
    int fd = -1;
    ~FdCloser() {
        if (fd >= 0) ::close(fd);
    }
};

// Waits for the socket to become readable; the deadline survives interrupted waits. A stop
// request ends the wait at once: its callback makes a wake descriptor readable beside the socket.
std::error_code WaitReadable(int fd, std::chrono::milliseconds timeout, const std::stop_token& stop) {
    using Clock = std::chrono::steady_clock;
    if (stop.stop_requested()) return std::make_error_code(std::errc::operation_canceled);
    // Stays at -1 when the token can never be stopped, and poll then watches the socket alone.
    FdCloser wake;
    if (stop.stop_possible()) {
        wake.fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wake.fd < 0) return LastError();
    }
    const auto signal = [fd = wake.fd] {
        const std::uint64_t one = 1;
        // Only a counter at its maximum refuses the write, and then the descriptor is readable.
        [[maybe_unused]] const ssize_t written = write(fd, &one, sizeof one);
    };
    std::optional<std::stop_callback<decltype(signal)>> onStop;  // unregistered before `wake` closes
    // If the stop came after the check at the top, emplace runs the callback at once on this
    // thread, so the first poll already finds the wake descriptor readable and the request is not
    // lost.
    if (wake.fd >= 0) onStop.emplace(stop, signal);

    const auto deadline = Clock::now() + std::max(timeout, std::chrono::milliseconds(0));
    for (;;) {
        // The cast drops fractions: with 2.7 ms left poll sleeps 2 ms, and the last part is spent
        // in polls of zero length. The clamp matters at both ends: poll takes a negative wait as
        // endless, and a wait beyond INT_MAX milliseconds is split over several rounds.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        const auto wait = std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, INT_MAX);
        pollfd entries[2] = {{fd, POLLIN, 0}, {wake.fd, POLLIN, 0}};
        const int ready = poll(entries, wake.fd >= 0 ? 2 : 1, static_cast<int>(wait));
        if (ready > 0) {
            // The stop wins when both are ready, and a waiting datagram stays queued in the
            // socket. With one entry polled, this field keeps its initial 0. A pending socket
            // error also ends the wait as ready, so that the caller's recvfrom reports it.
            if (entries[1].revents != 0) return std::make_error_code(std::errc::operation_canceled);
            return {};
        }
        if (ready == 0) {
            if (Clock::now() >= deadline) return std::make_error_code(std::errc::timed_out);
            continue;  // poll rounds down; finish the wait
        }
        if (errno != EINTR) return LastError();
    }
}

}  // namespace

UdpSocket::UdpSocket(UdpSocket&& other) noexcept : _fd(std::exchange(other._fd, -1)) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
    // Without this check, moving a socket onto itself would close the descriptor it is meant to
    // keep.
    if (this != &other) {
        Close();
        _fd = std::exchange(other._fd, -1);
    }
    return *this;
}

std::error_code UdpSocket::Open() {
    Close();
    _fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (_fd < 0) return LastError();
    return {};
}

std::error_code UdpSocket::Connect(const IpAddress& address, int port) {
    if (_fd < 0) return std::make_error_code(std::errc::bad_file_descriptor);
    sockaddr_in peer{};
    if (const auto error = ToSockaddr(address, port, 1, peer)) return error;
    // Connecting a datagram socket sends nothing, so success does not show that the peer exists or
    // listens.
    if (connect(_fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) return LastError();
    return {};
}

std::error_code UdpSocket::Send(std::span<const std::uint8_t> datagram) {
    if (_fd < 0) return std::make_error_code(std::errc::bad_file_descriptor);
    for (;;) {
        const ssize_t sent = send(_fd, datagram.data(), datagram.size(), MSG_NOSIGNAL);
        if (sent >= 0) {
            if (static_cast<std::size_t>(sent) != datagram.size()) {
                return std::make_error_code(std::errc::message_size);
            }
            return {};
        }
        // An interrupted send has queued nothing, so trying again cannot send the datagram twice.
        if (errno != EINTR) return LastError();
    }
}

ReceiveResult UdpSocket::Receive(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout,
                                 std::stop_token stop) {
    IpAddress sender;
    int senderPort = 0;
    return ReceiveFrom(buffer, timeout, sender, senderPort, std::move(stop));
}

ReceiveResult UdpSocket::ReceiveFrom(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout,
                                     IpAddress& sender, int& senderPort, std::stop_token stop) {
    ReceiveResult result;
    if (_fd < 0) {
        result.error = std::make_error_code(std::errc::bad_file_descriptor);
        return result;
    }
    for (;;) {
        if ((result.error = WaitReadable(_fd, timeout, stop))) return result;
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        // MSG_DONTWAIT keeps a read from blocking past the timeout, out of reach of the stop
        // token, when the datagram that woke poll is gone.
        const ssize_t received = recvfrom(_fd, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                          reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (received >= 0) {
            // Zero is a valid size here: an empty datagram is a success, not an end of stream. The
            // sender's address and port are written only on this path, so a failure leaves the
            // caller's values alone.
            result.size = static_cast<std::size_t>(received);
            sender = IpAddress{};
            if (from.sin_family == AF_INET) std::memcpy(sender.bytes.data(), &from.sin_addr, 4);
            senderPort = ntohs(from.sin_port);
            return result;
        }
        // A readable socket can still have nothing to read (a datagram dropped on a bad checksum).
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
        result.error = LastError();
        return result;
    }
}

std::error_code UdpSocket::Bind(const IpAddress& address, int port) {
    if (_fd < 0) return std::make_error_code(std::errc::bad_file_descriptor);
    sockaddr_in local{};
    if (const auto error = ToSockaddr(address, port, 0, local)) return error;
    if (bind(_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) return LastError();
    return {};
}

int UdpSocket::LocalPort() const {
    if (_fd < 0) return 0;
    sockaddr_in local{};
    socklen_t size = sizeof local;
    // After a Bind to port 0 this yields the port the system picked; a socket not yet bound
    // reports 0 by itself.
    if (getsockname(_fd, reinterpret_cast<sockaddr*>(&local), &size) != 0) return 0;
    return ntohs(local.sin_port);
}

std::error_code UdpSocket::SendTo(std::span<const std::uint8_t> datagram, const IpAddress& address,
                                  int port) {
    if (_fd < 0) return std::make_error_code(std::errc::bad_file_descriptor);
    sockaddr_in peer{};
    if (const auto error = ToSockaddr(address, port, 1, peer)) return error;
    for (;;) {
        const ssize_t sent = sendto(_fd, datagram.data(), datagram.size(), MSG_NOSIGNAL,
                                    reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
        if (sent >= 0) {
            if (static_cast<std::size_t>(sent) != datagram.size()) {
                return std::make_error_code(std::errc::message_size);
            }
            return {};
        }
        if (errno != EINTR) return LastError();
    }
}

void UdpSocket::Close() noexcept {
    if (_fd >= 0) {
        ::close(_fd);
        // Makes a second Close, or the destructor after one, do nothing; the system may have given
        // the old number to another file by then.
        _fd = -1;
    }
}

}  // namespace Platform
