#include "center/session_transport.hpp"

#include <algorithm>

#include "center/reply_limits.hpp"
#include "kwb/base/exceptions.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/http/curl_container.hpp"
#include "kwb/threads/concurrent_locker.hpp"
#include "kwb/threads/semaphore.hpp"
#include "vornsdk/exceptions.hpp"

namespace VORNSDK {

using namespace kwb::http;
using kwb::KwbTrace;

namespace {

// No centre redirects, so a redirection comes from something that stands in its way.
constexpr int32_t kUnusableCenterStatuses[] = {301, 302, 303, 304, 305, 306, 307, 500, 501, 502, 503, 504,
                                               505, 506, 507, 508, 509, 510, 511, 520, 522, 598, 599};

constexpr char kConnectionFailed[] = "Connection to center failed: ";

bool MeansUnusableCenter(int32_t httpStatus) { return std::ranges::binary_search(kUnusableCenterStatuses, httpStatus); }

std::string HttpErrorText(int32_t httpStatus) { return kwb::FormatString("HttpError: %d", httpStatus); }

// libcurl's number alone would send the operator to its documentation.
std::string CurlErrorText(int32_t result, const std::string& refusal) {
    return kwb::FormatString("error %d (%s)", result, refusal.empty() ? DescribeCurlResult(result) : refusal.c_str());
}

ClientPoolOptions PoolOptions(const Configuration& config, const CurlTarget& center) {
    const ConnectionConfig& connection = config.connection;
    return {.url = {.port = connection.port,
                    .host = center.hostName,
                    .address = connection.proxy.InUse() ? center.hostName : center.address,
                    .path = connection.uri,
                    .proxy = connection.proxy},
            .size = config.transport.httpConnPoolSize,
            .idleAgeMs = config.transport.httpConnPoolIdleTimeMs,
            .timeouts = connection.timeouts,
            .verbose = connection.trace,
            .maxBodySize = kMaxReplySize};
}

KWBHttpResponse Post(KWBHttpClient& client, KWBHttpRequest& request) {
    client.SendRequest(request);
    return client.ReadResponse();
}

}  // namespace

CSessionTransport::CSessionTransport(ISessionOwner& owner, CSessionHealth& health, CurlTarget center,
                                     CPtr<CSettings> settings)
    : owner_(owner), health_(health), center_(std::move(center)), settings_(std::move(settings)) {
    if (!Config().transport.useLibcurl) clientPool_.Init(PoolOptions(Config(), center_));
}

template <class Leg>
auto CSessionTransport::Guarded(Leg leg) {
    RequireAddress();
    const kwb::CConcurrentLocker networkUnit(owner_.GetNetworkSemaphore());
    try {
        RefuseWhenDown();
        return leg();
    } catch (const CCommError& error) {
        if (error.Code() == kErrorConnectionFailed) health_.MarkDownAndWake("SendRequest(): CCommError");
        throw;
    } catch (const HttpException& error) {
        FailFromClient(error);
    } catch (const kwb::KWBAppExcep& spillFailure) {
        throw CGeneralError(kErrorGeneral, spillFailure.what());
    }
}

CenterReply CSessionTransport::SendRequest(std::string_view request) {
    return Guarded([&] { return Config().transport.useLibcurl ? SendCurlRequest(request) : SendHttpRequest(request); });
}

bool CSessionTransport::CanQueue() const {
    return Config().transport.useLibcurl && Config().transport.asyncThreads > 0;
}

kwb::TempNaming CSessionTransport::SpillNaming() const {
    return {.directory = Config().folders.temp, .prefix = "drav", .suffix = "dat"};
}

void CSessionTransport::PushAsyncRequest(std::string_view request, const kwb::CRefCount<CCURLWrapperRequest>& carrier) {
    Guarded([&] {
        carrier->RequestBody().Write(request);
        if (!Container()->PushRequest(carrier)) throw CGeneralError(kErrorGeneral, "Handler queue is full.");
    });
}

// A proxy resolves the name itself.
void CSessionTransport::RequireAddress() {
    if (!center_.address.empty() || Config().connection.proxy.InUse()) return;
    const std::string text = "Can't resolve host " + center_.hostName;
    health_.SetStatus(CommStatus::Down, text);
    KwbTrace("CSession::SendRequest() - %s", text.c_str());
    throw CCommError(kErrorCommunication, text);
}

void CSessionTransport::RefuseWhenDown() const {
    if (health_.GetStatus() != CommStatus::Down) return;
    KwbTrace("CSession::SendRequest()[%d]: Session is down", __LINE__);
    throw CCommError(kErrorConnectionFailed, "still unable to connect: 2");
}

kwb::CRefCount<CCURLWrapperContainer> CSessionTransport::Container() const {
    auto container = owner_.GetCURLWrapperContainer();
    if (!container) throw CCommError(kErrorCommunication, CurlErrorText(kCurlDestroyed, ""));
    return container;
}

CenterReply CSessionTransport::SendCurlRequest(std::string_view request) {
    const auto transfer = kwb::MakeRef<CCURLWrapperRequest>(SpillNaming(), center_);
    transfer->RequestBody().Write(request);
    if (const int32_t result = Container()->SendSync(transfer); result != kCurlOk) {
        FailFromCurl(result, transfer->Refusal());
    }
    if (transfer->HttpStatus() != kStatusOk) FailFromCurlStatus(transfer->HttpStatus());
    return CenterReply(transfer);
}

void CSessionTransport::FailFromCurl(int32_t result, const std::string& refusal) {
    const std::string text = CurlErrorText(result, refusal);
    KwbTrace("CSession::SendCurlRequest() - Got Exception: %s", text.c_str());
    // As our own client does with an answer that it refuses.
    if (!refusal.empty() || result == kCurlAnswerTooLong) {
        health_.MarkDownAndWake(text);
        throw CCommError(kErrorCommunication, text);
    }
    health_.OnCurlFailure(result, text);
    if (result == kCurlCouldNotConnect) throw CCommError(kErrorConnectionFailed, kConnectionFailed + text);
    if (result == kCurlTimedOut) throw CCommError(kErrorConnectionTimeout, "Request timeout");
    throw CCommError(kErrorCommunication, text);
}

void CSessionTransport::FailFromCurlStatus(int32_t httpStatus) {
    const std::string text = HttpErrorText(httpStatus);
    KwbTrace("CSession::SendCurlRequest() - Bad http status: %s", text.c_str());
    if (!MeansUnusableCenter(httpStatus)) throw CCommError(kErrorCommunication, text);
    // libcurl does not hand out the reason phrase that would follow.
    throw CCommError(kErrorConnectionFailed, "CSession::SendCurlRequest() Connect failed: ");
}

CenterReply CSessionTransport::SendHttpRequest(std::string_view request) {
    const bool pooled = Config().transport.httpConnPoolSize > 0;
    KWBHttpRequest post;
    if (pooled) post.SetKeepAlive(true);
    post.SetBody(request);

    kwb::CRefCount<KWBHttpClient> client = clientPool_.Acquire();
    KWBHttpResponse response = PostReconnecting(*client, post);
    if (response.GetStatusCode() != kStatusOk) FailFromClientStatus(response);
    if (pooled && response.IsKeepAlive() && client->CanBeReused() && health_.GetStatus() != CommStatus::Down) {
        clientPool_.Release(std::move(client));
    }
    return CenterReply(response.TakeBody());
}

// The centre may have closed a pooled connection. That shows on reading or, with a long request, already on sending.
KWBHttpResponse CSessionTransport::PostReconnecting(KWBHttpClient& client, KWBHttpRequest& request) {
    try {
        return Post(client, request);
    } catch (const HttpException& error) {
        if (error.GetSocketError() != kwb::kSocketPeerClosed) {
            KwbTrace("SendHttpRequest::SendRequest() - Got general exception: %s. ", error.what());
            throw;
        }
        KwbTrace("SendHttpRequest::SendRequest() - Got exception: %s. Try to reconnect", error.what());
    }
    client.Open(clientPool_.GetUrl());
    return Post(client, request);
}

void CSessionTransport::FailFromClientStatus(const KWBHttpResponse& response) {
    const std::string text = HttpErrorText(response.GetStatusCode());
    KwbTrace("SendHttpRequest::SendRequest() - Bad http status: %s", text.c_str());
    if (!MeansUnusableCenter(response.GetStatusCode())) throw CCommError(kErrorCommunication, text);
    KwbTrace("CSession::SendHttpRequest() - SetLastCommStatus to: Down.");
    throw CCommError(kErrorConnectionFailed, kConnectionFailed + response.GetReason());
}

void CSessionTransport::FailFromClient(const HttpException& error) {
    const char* const text = error.what();
    switch (error.GetCode()) {
        case HttpError::ConnectFailed:
            KwbTrace("CSession::SendRequest() - Connection failed: %s", text);
            throw CCommError(kErrorConnectionFailed, text);
        case HttpError::ConnectTimeout:
        case HttpError::SendTimeout:
        case HttpError::ReceiveTimeout:
            KwbTrace("CSession::SendRequest() - Connection timeout: %s", text);
            owner_.WakeThread();
            throw CCommError(kErrorConnectionTimeout, text);
        case HttpError::RequestTimeout:
            KwbTrace("CSession::SendRequest() - Request timeout: %s", text);
            health_.MarkDownAndWake(text);
            throw CCommError(kErrorRequestTimeout, text);
        default:
            KwbTrace("CSession::SendRequest() - General error: %s", text);
            health_.MarkDownAndWake(text);
            throw CCommError(kErrorCommunication, text);
    }
}

}  // namespace VORNSDK
