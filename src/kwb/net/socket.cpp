#include "kwb/net/socket.hpp"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "kwb/base/exceptions.hpp"
#include "kwb/net/ip_address.hpp"
#include "kwb/net/resolver.hpp"
#include "kwb/threads/cancellation.hpp"

namespace kwb {
namespace {

constexpr int kDescriptorFlags = SOCK_NONBLOCK | SOCK_CLOEXEC;

// An address in the form that the system calls take and fill.
struct NativeAddress {
    explicit NativeAddress(SocketAddress from = {})
        : value{.sin_family = AF_INET, .sin_port = htons(from.port), .sin_addr = {from.address}} {}

    sockaddr* Pointer() { return reinterpret_cast<sockaddr*>(&value); }
    SocketAddress Get() const { return {value.sin_addr.s_addr, ntohs(value.sin_port)}; }

    sockaddr_in value;
    socklen_t size = sizeof value;
};

int Checked(int result) {
    if (result < 0) throw KWBSocketExcep(errno);
    return result;
}

// Repeats a non-blocking call, waiting for `events` in between, until it succeeds. None when a wait times out.
template <class Call>
std::optional<size_t> CallWhenReady(const CHandle& socket, short events, Milliseconds timeout, Call call) {
    for (;;) {
        // A peer that never lets the socket run dry must not keep the thread from stopping.
        CancellationPoint();
        if (const ssize_t result = call(); result >= 0) return static_cast<size_t>(result);
        if (errno == EINTR) continue;
        if (errno != EAGAIN) throw KWBSocketExcep(errno);
        if (!WaitForDescriptor(socket.Get(), events, timeout)) return std::nullopt;
    }
}

}  // namespace

void KWBSocket::Create(const SocketBinding& binding) {
    Close();
    const auto address = binding.address.empty() ? std::optional<uint32_t>(INADDR_ANY) : InetAddr(binding.address);
    if (!address) throw KWBSocketExcep(EINVAL);

    const bool isStream = binding.type == SocketType::Stream;
    socket_.Attach(Checked(socket(AF_INET, (isStream ? SOCK_STREAM : SOCK_DGRAM) | kDescriptorFlags, 0)));

    // A port taken by bind stays lost to the whole machine for a minute after the close; one that connect picks is
    // shared.
    if (isStream && *address == INADDR_ANY && binding.port == 0) return;
    try {
        if (reuseAddress_) SetOption(SOL_SOCKET, SO_REUSEADDR, 1);
        NativeAddress local({*address, binding.port});
        Checked(bind(socket_.Get(), local.Pointer(), local.size));
    } catch (const KWBSocketExcep&) {
        socket_.Close();
        throw;
    }
}

void KWBSocket::Close() {
    if (socket_ && close(socket_.Detach()) != 0 && errno != EINTR) throw KWBSocketExcep(errno);
}

bool KWBSocket::Connect(std::string_view host, uint16_t port) {
    const auto literal = InetAddr(host);
    NativeAddress peer({literal ? *literal : ResolveOrThrow(host, 1).front(), port});
    if (connect(socket_.Get(), peer.Pointer(), peer.size) == 0) return true;
    if (errno == ECONNREFUSED) return false;
    if (errno != EINPROGRESS && errno != EINTR) throw KWBSocketExcep(errno);
    if (!WaitForDescriptor(socket_.Get(), POLLOUT, connectTimeout_)) return false;

    // A failed attempt makes the socket writable as well.
    int error = 0;
    socklen_t size = sizeof error;
    Checked(getsockopt(socket_.Get(), SOL_SOCKET, SO_ERROR, &error, &size));
    return error == 0;
}

void KWBSocket::Listen(int backlog) { Checked(listen(socket_.Get(), backlog)); }

std::optional<SocketAddress> KWBSocket::Accept(KWBSocket& connection) {
    NativeAddress peer;
    const auto accepted = CallWhenReady(socket_, POLLIN, kDefaultTimeout, [&] {
        return accept4(socket_.Get(), peer.Pointer(), &peer.size, kDescriptorFlags);
    });
    if (!accepted) return std::nullopt;
    connection.socket_.Attach(static_cast<int>(*accepted));
    return peer.Get();
}

size_t KWBSocket::Recv(std::span<char> buffer, unsigned maxCalls) {
    size_t total = 0;
    for (unsigned calls = 0; total < buffer.size() && (maxCalls == kNoCallLimit || calls < maxCalls); ++calls) {
        const auto count = CallWhenReady(socket_, POLLIN, receiveTimeout_, [&] {
            return recv(socket_.Get(), buffer.data() + total, buffer.size() - total, 0);
        });
        if (!count) break;
        if (*count == 0) throw KWBSocketExcep(ECONNRESET, Traced::No);
        total += *count;
    }
    return total;
}

bool KWBSocket::HasUnreadBytes() const {
    char byte;
    return socket_ && recv(socket_.Get(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

size_t KWBSocket::Send(std::string_view bytes) {
    size_t total = 0;
    while (total < bytes.size()) {
        const auto count = CallWhenReady(socket_, POLLOUT, sendTimeout_, [&] {
            return send(socket_.Get(), bytes.data() + total, bytes.size() - total, MSG_NOSIGNAL);
        });
        if (count.value_or(0) == 0) break;
        total += *count;
    }
    return total;
}

std::optional<ReceivedDatagram> KWBSocket::RecvFrom(std::span<char> buffer) {
    NativeAddress sender;
    const auto fullSize = CallWhenReady(socket_, POLLIN, receiveTimeout_, [&] {
        return recvfrom(socket_.Get(), buffer.data(), buffer.size(), MSG_TRUNC, sender.Pointer(), &sender.size);
    });
    if (!fullSize) return std::nullopt;
    return ReceivedDatagram{
        .size = std::min(*fullSize, buffer.size()), .truncated = *fullSize > buffer.size(), .sender = sender.Get()};
}

size_t KWBSocket::SendTo(std::string_view bytes, SocketAddress receiver) {
    NativeAddress target(receiver);
    const auto count = CallWhenReady(socket_, POLLOUT, sendTimeout_, [&] {
        return sendto(socket_.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL, target.Pointer(), target.size);
    });
    return count.value_or(0);
}

SocketAddress KWBSocket::GetLocalAddress() const {
    NativeAddress local;
    Checked(getsockname(socket_.Get(), local.Pointer(), &local.size));
    return local.Get();
}

void KWBSocket::SetOption(int level, int option, int value) {
    Checked(setsockopt(socket_.Get(), level, option, &value, sizeof value));
}

void KWBSocket::IoControl(unsigned long command, int& argument) { Checked(ioctl(socket_.Get(), command, &argument)); }

void KWBSocket::SetNoDelay() { SetOption(IPPROTO_TCP, TCP_NODELAY, 1); }

}  // namespace kwb
