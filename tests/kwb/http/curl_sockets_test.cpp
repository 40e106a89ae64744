#include "kwb/http/curl_sockets.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/raw_server.hpp"

namespace kwb::http {
namespace {

constexpr int kPatienceMs = 30'000;

// A connection that libcurl opened and keeps, as it keeps the idle connections of a multi handle.
class KeptConnection {
public:
    KeptConnection(CurlSockets& sockets, int port) : easy_(curl_easy_init()) {
        sockets.Attach(easy_);
        const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
        curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy_, CURLOPT_CONNECT_ONLY, 1L);
        curl_easy_perform(easy_);
        curl_easy_getinfo(easy_, CURLINFO_ACTIVESOCKET, &socket_);
    }
    KeptConnection(const KeptConnection&) = delete;
    ~KeptConnection() { curl_easy_cleanup(easy_); }

    int Socket() const { return socket_; }

private:
    CURL* const easy_;
    curl_socket_t socket_ = CURL_SOCKET_BAD;
};

bool AwaitBytes(int descriptor) {
    pollfd readable{.fd = descriptor, .events = POLLIN};
    return poll(&readable, 1, kPatienceMs) == 1;
}

// What a read finds on the descriptor now: "ended", "nothing" or "bytes".
std::string Peek(int descriptor) {
    char byte;
    const ssize_t read = recv(descriptor, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return read == 0 ? "ended" : read < 0 ? "nothing" : "bytes";
}

// A number of libcurl's that is closed behind its back, as it closes some sockets without calling back, and taken by
// another socket of the process, with bytes waiting. Returns the other end.
int TakeNumberOver(int descriptor) {
    int pair[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    EXPECT_EQ(dup3(pair[0], descriptor, O_CLOEXEC), descriptor);
    close(pair[0]);
    EXPECT_EQ(send(pair[1], "x", 1, 0), 1);
    return pair[1];
}

TEST(CurlSockets, EndsAKeptConnectionThatReceivedBytesAndNothingElse) {
    const struct {
        const char* shape;
        const char* sent;
        bool numberTakenOver;
        const char* found;
    } cases[] = {
        {"bytes came", "HTTP/1.1 200 OK\r\n\r\n", false, "ended"},
        {"nothing came", "", false, "nothing"},
        {"the number is another socket's now", "", true, "bytes"},
    };
    for (const auto& c : cases) {
        const test::RawServer server([&](test::RawConnection& peer) {
            peer.Send(c.sent);
            peer.WaitUntilClosed();
        });
        CurlSockets sockets;
        const KeptConnection connection(sockets, server.Port());
        ASSERT_NE(connection.Socket(), CURL_SOCKET_BAD) << c.shape;
        if (*c.sent) {
            ASSERT_TRUE(AwaitBytes(connection.Socket())) << c.shape;
        }
        const int otherEnd = c.numberTakenOver ? TakeNumberOver(connection.Socket()) : -1;

        sockets.EndSpoiled();
        EXPECT_EQ(Peek(connection.Socket()), c.found) << c.shape;
        if (otherEnd >= 0) close(otherEnd);
    }
}

}  // namespace
}  // namespace kwb::http
