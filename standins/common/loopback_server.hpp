#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace standin {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// The name of every server thread, so that a test can tell them from the threads of the code it watches.
inline constexpr char kThreadName[] = "standin";

struct HttpRequest {
    std::string method;
    std::string target;  // as sent: with its query, and a whole URL when the client takes us for a proxy
    std::string version;
    HttpHeaders headers;
    std::string body;         // never decoded, whatever its content type
    uint32_t connection = 0;  // the server's n-th connection, from 1

    // The first header of that name, in any letter case; empty when there is none.
    std::string Header(std::string_view name) const;
};

struct HttpResponse {
    static constexpr std::chrono::milliseconds kForever = std::chrono::hours(24);

    int status = 200;
    HttpHeaders headers{};
    std::string body{};
    std::chrono::milliseconds delay{};  // before anything is sent; ends when the server stops or the client leaves
    bool drop = false;                  // close the connection instead of answering
};

// An HTTP server with one thread per connection. Connections are kept alive for as long as the client likes.
class LoopbackServer {
public:
    // Called on the connections' threads, several at once.
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    // Listens at once; port 0 picks a free one. Throws std::system_error when the address is taken.
    explicit LoopbackServer(Handler handler, const std::string& address = "127.0.0.1", uint16_t port = 0);

    // Cuts every connection and joins the threads. From then on the port refuses connections.
    ~LoopbackServer();

    uint16_t Port() const;
    std::string Url(std::string_view path) const;
    uint32_t ConnectionsAccepted() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace standin
