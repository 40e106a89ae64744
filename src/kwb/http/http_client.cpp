/*
 * Carries out HTTP/1.0 exchanges over one socket. Open checks and stores the URL and connects to
 * the proxy or the server; SendRequest then writes the whole request as one string, and
 * ReadResponse feeds a parser until it wants no more. Through an NTLM proxy, SendRequest itself
 * calls ReadResponse for the proxy's challenge before the final request goes out. Socket
 * exceptions become HttpException with a code for the step that failed.
 */
#include "kwb/http/http_client.hpp"

#include <algorithm>
#include <array>

#include "kwb/base/exceptions.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/http/ntlm_handshake.hpp"
#include "kwb/platform/clock.hpp"

namespace kwb::http {
namespace {

constexpr size_t kReceiveChunk = 32 * 1024;

const char* DescribeMode(ProxyMode mode) {
    switch (mode) {
        case ProxyMode::Ntlm:
            return "Proxy NTLM-auth";
        case ProxyMode::Basic:
            return "Proxy basic-auth";
        case ProxyMode::NoAuth:
            return "Proxy no-auth";
        case ProxyMode::NoProxy:
            return "No proxy";
        default:
            throw HttpException(HttpError::ProxyAuthentication,
                                "KWBHttpClient::Connect() - Invalid Proxy auth. method");
    }
}

[[noreturn]] void ThrowReadTimeout(bool responseHasBegun) {
    if (responseHasBegun) {
        throw HttpException(HttpError::ReceiveTimeout, "KWBHttpClient::ReadResponse() - Receive data timeout");
    }
    throw HttpException(HttpError::RequestTimeout, "KWBHttpClient::ReadResponse() - Request timeout");
}

}  // namespace

KWBHttpClient::KWBHttpClient(const HttpClientOptions& options) : options_(options) {
    socket_.SetConnectTimeout(Milliseconds(options.timeouts.connectMs));
    socket_.SetSendTimeout(Milliseconds(options.timeouts.sendMs));
}

void KWBHttpClient::Open(const CHttpUrl& url) {
    RefuseLineBreaks(url.host);
    // BuildRequest writes the path into the request line as it stands, where a CR or LF would end
    // that line early.
    RefuseLineBreaks(url.path);
    // Called even when nothing is traced: an unknown proxy mode throws here, before target_ or the
    // connection changes.
    const char* const mode = DescribeMode(url.proxy.mode);
    if (options_.verbose) KwbTrace("HttpClient::Connect() - %s", mode);

    target_ = url;
    if (target_.proxy.InUse()) {
        ConnectHost(target_.proxy.host, target_.proxy.port);
    } else {
        ConnectHost(target_.address, target_.port);
    }
}

void KWBHttpClient::SendRequest(KWBHttpRequest& request) {
    request.SetHeader("Host", target_.host);
    // With NTLM, building the proxy lines already sends the request once and reads an answer, so
    // this argument has to be complete before the final send.
    SendData(BuildRequest(request, ProxyLinesFor(request)));
}

KWBHttpResponse KWBHttpClient::ReadResponse() try {
    ResponseParser parser(options_.maxBodySize);
    std::array<char, kReceiveChunk> chunk;
    for (bool hasBegun = false; parser.Wanted() > 0; hasBegun = true) {
        // The limit applies to each read, not to the whole response. With requestMs 30000 and
        // receiveMs 5000, the server may take 30 seconds to begin and then pause up to 5 seconds
        // before each further piece.
        socket_.SetRecvTimeout(Milliseconds(hasBegun ? options_.timeouts.receiveMs : options_.timeouts.requestMs));
        // Asks for no more than the parser wants, so that bytes after the response stay in the
        // socket, where CanBeReused looks for them.
        const size_t received = socket_.Recv({chunk.data(), std::min(chunk.size(), parser.Wanted())}, 1);
        if (received == 0) ThrowReadTimeout(hasBegun);
        parser.Feed({chunk.data(), received});
    }
    return parser.Take();
} catch (const KWBSocketExcep& error) {
    // Only socket exceptions get this code. The timeouts thrown in the loop pass through with
    // their own.
    throw CException(HttpError::ReceiveFailed, "KWBHttpClient::ReadResponse() - Socket error", error.Error());
}

// Only a Connect that returns false is tried again, each time on a newly created socket; a socket
// exception ends the loop at once as ConnectFailed. With connectTries at 3, the third false leads
// to ConnectTimeout. At 0 or below nothing is tried and the same error is raised.
void KWBHttpClient::ConnectHost(const std::string& host, int32_t port) {
    const std::string attempt = "KWBHttpClient::ConnectHost() - Connect to " + host;
    try {
        for (int32_t tries = 0; tries < options_.timeouts.connectTries; ++tries) {
            if (options_.verbose) KwbTrace("HttpClient::ConnectHost() - Connect to %s:%d [try=$d]", host.c_str(), port);
            socket_.Create();
            if (socket_.Connect(host, static_cast<uint16_t>(port))) return socket_.SetNoDelay();
        }
    } catch (const KWBSocketExcep& error) {
        throw CException(HttpError::ConnectFailed, attempt + " failed", error.Error());
    }
    throw CException(HttpError::ConnectTimeout, attempt + " timedout");
}

// The header lines that are meant for the proxy alone.
std::string KWBHttpClient::ProxyLinesFor(const KWBHttpRequest& request) {
    const CProxySettings& proxy = target_.proxy;
    switch (proxy.mode) {
        case ProxyMode::Basic:
            return "Proxy-Authorization: " + BasicCredentials(proxy.user, proxy.password) + "\r\n";
        case ProxyMode::Ntlm:
            return NegotiateNTLMPxy(request);
        default:
            return {};
    }
}

// NTLM authenticates a connection, so both rounds must use the same socket. The first round sends
// the full request, body included, and the answer to it supplies the lines for the second. No
// state is kept, so each SendRequest repeats the handshake, even on a connection that has already
// passed it.
std::string KWBHttpClient::NegotiateNTLMPxy(const KWBHttpRequest& request) {
    const NtlmHandshake handshake(target_.proxy);
    SendData(BuildRequest(request, handshake.NegotiateLines()));
    return handshake.AuthenticateLines(ReadResponse());
}

std::string KWBHttpClient::BuildRequest(const KWBHttpRequest& request, std::string_view proxyLines) const {
    std::string bytes = options_.method == HttpMethod::Get ? "GET " : "POST ";
    // A proxy needs the URL to know which server to ask, while a server gets the path alone, as in
    // "GET /list.xml HTTP/1.0".
    bytes.append(target_.proxy.InUse() ? target_.ToString() : target_.path).append(" HTTP/1.0\r\n");
    // Header and proxy lines bring their own CR LF, so the one added after them forms the empty
    // line that ends the block.
    bytes.append(request.GetHeaderText()).append(proxyLines).append("\r\n").append(request.GetBody());
    return bytes;
}

void KWBHttpClient::SendData(std::string_view bytes) try {
    // A short count is treated as a timeout. Part of the request may be on the wire by then, so
    // the connection cannot carry another one.
    if (socket_.Send(bytes) < bytes.size()) {
        throw CException(HttpError::SendTimeout, "KWBHttpClient::SendData() - Send data timedout");
    }
} catch (const KWBSocketExcep& error) {
    throw CException(HttpError::SendFailed, "KWBHttpClient::SendData() - Send data failed", error.Error());
}

}  // namespace kwb::http
