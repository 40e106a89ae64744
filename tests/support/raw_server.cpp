#include "tests/support/raw_server.hpp"

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace test {
namespace {

constexpr std::string_view kBlockEnd = "\r\n\r\n";

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int ListenOnFreePort() {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(0);
    if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, SOMAXCONN) != 0) {
        throw std::system_error(errno, std::generic_category(), "cannot listen on loopback");
    }
    return listener;
}

int PortOf(int descriptor) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

}  // namespace

std::string RawMessage::Header(std::string_view name) const {
    const std::string start = "\r\n" + std::string(name) + ":";
    for (size_t line = head.find("\r\n"); line != std::string::npos; line = head.find("\r\n", line + 1)) {
        if (strncasecmp(head.c_str() + line, start.c_str(), start.size()) != 0) continue;
        const size_t value = head.find_first_not_of(' ', line + start.size());
        return head.substr(value, head.find('\r', value) - value);
    }
    return {};
}

RawConnection::~RawConnection() {
    if (descriptor_ >= 0) close(descriptor_);
}

int RawConnection::Dial(int port) {
    const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(port);
    if (connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return descriptor;
    close(descriptor);
    return -1;
}

std::optional<RawMessage> RawConnection::Read() {
    while (unread_.find(kBlockEnd) == std::string::npos) {
        if (!ReceiveMore()) return std::nullopt;
    }
    RawMessage message;
    message.head = unread_.substr(0, unread_.find(kBlockEnd) + kBlockEnd.size());
    const size_t bodySize = std::strtoul(message.Header("Content-Length").c_str(), nullptr, 10);
    while (unread_.size() < message.head.size() + bodySize) {
        if (!ReceiveMore()) return std::nullopt;
    }
    message.body = unread_.substr(message.head.size(), bodySize);
    unread_.erase(0, message.head.size() + bodySize);
    return message;
}

void RawConnection::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = send(descriptor_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return;
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
}

void RawConnection::WaitUntilClosed() {
    while (ReceiveMore()) unread_.clear();
}

void RawConnection::Shutdown() { shutdown(descriptor_, SHUT_RDWR); }

void RawConnection::ResetOnClose() {
    const linger abort{.l_onoff = 1, .l_linger = 0};
    setsockopt(descriptor_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
}

bool RawConnection::ReceiveMore() {
    char chunk[16384];
    const ssize_t received = recv(descriptor_, chunk, sizeof chunk, 0);
    if (received > 0) unread_.append(chunk, static_cast<size_t>(received));
    return received > 0;
}

RawServer::RawServer(Script script)
    : script_(std::move(script)),
      listener_(ListenOnFreePort()),
      port_(PortOf(listener_)),
      acceptor_([this] { AcceptConnections(); }) {}

RawServer::~RawServer() {
    shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    close(listener_);
    for (const auto& weak : connections_) {
        if (const auto connection = weak.lock()) connection->Shutdown();
    }
    for (std::thread& script : scripts_) script.join();
}

void RawServer::AcceptConnections() {
    for (int descriptor; (descriptor = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
        const int on = 1;
        setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        auto connection = std::make_shared<RawConnection>(descriptor);
        connections_.push_back(connection);
        ++connectionCount_;
        scripts_.emplace_back([this, connection = std::move(connection)] { script_(*connection); });
    }
}

int UnusedPort() {
    const int listener = ListenOnFreePort();
    const int port = PortOf(listener);
    close(listener);
    return port;
}

std::string RawResponse(std::string_view status, std::string_view body, std::string_view headerLines) {
    std::string response = "HTTP/1.1 ";
    response.append(status).append("\r\n").append(headerLines);
    return response.append("Content-Length: " + std::to_string(body.size())).append(kBlockEnd).append(body);
}

}  // namespace test
