#pragma once

#include <string>

#include "kwb/http/http_response.hpp"
#include "kwb/http/proxy_settings.hpp"
#include "kwb/threads/sync_object.hpp"

namespace kwb::http {

// The header lines of one NTLM conversation with a proxy, whose two requests must travel on one connection.
// A process has one conversation at a time. Failures raise HttpException with HttpError::ProxyAuthentication.
class NtlmHandshake {
public:
    // Waits for its turn, as a cancellation point. `proxy` must outlive the handshake.
    explicit NtlmHandshake(const CProxySettings& proxy);

    std::string NegotiateLines() const;

    // `challenge` is the proxy's answer to the first request.
    std::string AuthenticateLines(const KWBHttpResponse& challenge) const;

private:
    const CProxySettings& proxy_;
    const CSyncObjectGuard turn_;
};

}  // namespace kwb::http
