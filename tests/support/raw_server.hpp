#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace test {

// A request or a response as it came over the wire.
struct RawMessage {
    std::string head;  // With the empty line that ends it.
    std::string body;

    // The value of the first header of that name, whatever its case; empty when there is none.
    std::string Header(std::string_view name) const;
};

// One end of a TCP connection, with blocking operations that simply give up when the peer is gone.
class RawConnection {
public:
    explicit RawConnection(int descriptor) : descriptor_(descriptor) {}
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    ~RawConnection();

    // A descriptor connected to that port of 127.0.0.1, or -1.
    static int Dial(int port);

    // A header block and as many bytes as its Content-Length says; none when the connection ends first.
    std::optional<RawMessage> Read();
    void Send(std::string_view bytes);
    void WaitUntilClosed();

    // Ends the connection, also from another thread.
    void Shutdown();
    // Makes the close that ends the script a reset, as a peer that drops a connection abruptly sends.
    void ResetOnClose();

private:
    bool ReceiveMore();

    const int descriptor_;
    std::string unread_;
};

// A server on a free loopback port that runs a script on each connection, each on its own thread, and closes
// the connection when the script returns. For tests that need exact bytes, broken framing or silence.
class RawServer {
public:
    using Script = std::function<void(RawConnection&)>;

    explicit RawServer(Script script);

    // Ends every connection and waits for the scripts.
    ~RawServer();

    int Port() const { return port_; }
    int ConnectionCount() const { return connectionCount_; }

private:
    void AcceptConnections();

    const Script script_;
    const int listener_;
    const int port_;
    std::atomic<int> connectionCount_ = 0;
    std::vector<std::weak_ptr<RawConnection>> connections_;
    std::vector<std::thread> scripts_;
    std::thread acceptor_;
};

// A loopback port on which nothing listens at the moment.
int UnusedPort();

// A complete response with a Content-Length. Each of `headerLines` ends in CR LF.
std::string RawResponse(std::string_view status, std::string_view body, std::string_view headerLines = {});

}  // namespace test
