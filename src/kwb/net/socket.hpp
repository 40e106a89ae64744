#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "kwb/platform/clock.hpp"
#include "kwb/platform/unique_fd.hpp"

namespace kwb {

enum class SocketType { Stream, Datagram };

struct SocketBinding {
    SocketType type = SocketType::Stream;
    std::string_view address = {};  // dotted; empty for every interface
    uint16_t port = 0;              // 0 for any free one
};

struct SocketAddress {
    uint32_t address = 0;  // in network byte order; FormatIPv4 gives its text
    uint16_t port = 0;
};

struct ReceivedDatagram {
    size_t size = 0;         // of what is in the buffer; 0 for an empty datagram
    bool truncated = false;  // the datagram was longer than the buffer
    SocketAddress sender;
};

// A non-blocking IPv4 socket whose every wait has a time-out and is a cancellation point. A time-out is a result;
// every failure throws KWBSocketExcep. Used by one thread at a time.
class KWBSocket {
public:
    static constexpr unsigned kNoCallLimit = 0;

    // Closes an open socket, then creates and binds a new one. A stream socket that asks for neither address nor port
    // gets them when it connects or listens.
    void Create(const SocketBinding& binding = {});
    void Close();
    bool IsOpen() const { return static_cast<bool>(socket_); }

    // `host` is an address or a name for the process-wide resolver. False when the connection is refused or does not
    // come about in time.
    bool Connect(std::string_view host, uint16_t port);

    void Listen(int backlog = 128);

    // Hands the next connection to `connection` and returns its peer; none on time-out.
    std::optional<SocketAddress> Accept(KWBSocket& connection);

    // Returns the number of bytes received once the buffer is full, `maxCalls` receives have delivered data or one
    // wait has timed out. A connection that the peer has closed throws kSocketPeerClosed.
    size_t Recv(std::span<char> buffer, unsigned maxCalls = kNoCallLimit);

    // Whether received bytes wait to be read, without waiting for any.
    bool HasUnreadBytes() const;

    // Returns the number of bytes sent: less than all only after a time-out.
    size_t Send(std::string_view bytes);

    // One datagram each; none, or 0 bytes sent, on time-out.
    std::optional<ReceivedDatagram> RecvFrom(std::span<char> buffer);
    size_t SendTo(std::string_view bytes, SocketAddress receiver);

    SocketAddress GetLocalAddress() const;

    // setsockopt and ioctl on the open socket.
    void SetOption(int level, int option, int value);
    void IoControl(unsigned long command, int& argument);
    void SetNoDelay();

    // These outlast Close and Create.
    void SetReuseAddress(bool reuse) { reuseAddress_ = reuse; }
    void SetRecvTimeout(Milliseconds timeout) { receiveTimeout_ = timeout; }
    void SetSendTimeout(Milliseconds timeout) { sendTimeout_ = timeout; }
    void SetConnectTimeout(Milliseconds timeout) { connectTimeout_ = timeout; }

private:
    static constexpr Milliseconds kDefaultTimeout{20000};

    CHandle socket_;
    Milliseconds receiveTimeout_ = kDefaultTimeout;
    Milliseconds sendTimeout_ = kDefaultTimeout;
    Milliseconds connectTimeout_ = kDefaultTimeout;
    bool reuseAddress_ = false;
};

}  // namespace kwb
