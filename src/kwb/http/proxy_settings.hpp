#pragma once

#include <cstdint>
#include <string>

namespace kwb::http {

enum class ProxyMode : int32_t {
    AnyAuth = 0,  // Whichever method the proxy offers. Only the libcurl transport knows it.
    Ntlm = 1,
    Basic = 2,
    NoAuth = 3,
    NoProxy = 4,
};

// How a server is reached. The default is directly.
struct CProxySettings {
    ProxyMode mode = ProxyMode::NoProxy;
    std::string host{};  // A host name or a dotted address.
    int32_t port = 0;
    std::string user{};
    std::string password{};
    std::string domain{};  // Used only by KWBHttpClient's NTLM handshake.

    bool InUse() const { return mode != ProxyMode::NoProxy; }
};

}  // namespace kwb::http
