#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kwb/base/ref_count.hpp"
#include "kwb/http/http_exception.hpp"
#include "kwb/http/http_request.hpp"
#include "kwb/http/http_response.hpp"
#include "kwb/http/http_timeouts.hpp"
#include "kwb/http/http_url.hpp"
#include "kwb/http/response_parser.hpp"
#include "kwb/net/socket.hpp"

namespace kwb::http {

enum class HttpMethod { Post, Get };

struct HttpClientOptions {
    HttpMethod method = HttpMethod::Post;
    HttpTimeouts timeouts{};
    bool verbose = false;  // Trace each step of connecting.
    size_t maxBodySize = ResponseParser::kMaxBodySize;
};

// An HTTP/1.0 client on one connection, direct or through a proxy: Open once, then SendRequest and
// ReadResponse for each exchange while the server keeps the connection. It follows no redirect and repeats
// nothing. Every failure raises CException, after which the client must be opened again. Its waits are
// cancellation points. For one thread at a time.
class KWBHttpClient : public CRefCountNumber {
public:
    using CException = HttpException;

    explicit KWBHttpClient(const HttpClientOptions& options);

    // Connects to the URL's proxy if it has one, or else to its address. Closes an earlier connection.
    void Open(const CHttpUrl& url);

    // Sets the request's "Host". Through an NTLM proxy this includes the first round trip of the handshake.
    void SendRequest(KWBHttpRequest& request);

    // A body needs a Content-Length, which must not pass the options' maxBodySize: nothing is read up to the end of the
    // connection.
    KWBHttpResponse ReadResponse();

    // False once the server has sent more than the last response, with it or since: what follows it on the connection
    // would be read as the start of the next one.
    bool CanBeReused() const { return !socket_.HasUnreadBytes(); }

private:
    void ConnectHost(const std::string& host, int32_t port);
    std::string ProxyLinesFor(const KWBHttpRequest& request);
    std::string NegotiateNTLMPxy(const KWBHttpRequest& request);
    std::string BuildRequest(const KWBHttpRequest& request, std::string_view proxyLines) const;
    void SendData(std::string_view bytes);

    const HttpClientOptions options_;
    KWBSocket socket_;
    CHttpUrl target_;
};

}  // namespace kwb::http
