#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kwb/http/proxy_settings.hpp"

namespace kwb::http {

enum class Scheme : int32_t { Unknown = -1, Ftp, Gopher, Http, Https, Socks, File, Mailto, News };

constexpr int32_t kDefaultHttpPort = 80;

// One endpoint, and the way to it.
struct CHttpUrl {
    Scheme scheme = Scheme::Http;
    int32_t port = kDefaultHttpPort;
    std::string host{};     // Named in the "Host" header and in the absolute URL that a proxy is given.
    std::string address{};  // The dotted address that a direct connection dials.
    std::string path{};     // Path and query, exactly as they go into the request line.
    std::string user{};     // Credentials for the origin server.
    std::string password{};
    CProxySettings proxy{};

    // Case matters. Any name that is not known, and "mailto", gives Scheme::Unknown.
    void SetScheme(std::string_view name);
    std::string_view GetSchemeName() const;

    // "scheme://host[:port]path", the port left out when it is 80. Never shows the credentials.
    std::string ToString() const;
};

}  // namespace kwb::http
