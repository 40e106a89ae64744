/*
 * Helpers with which HTTP tests address a loopback server, run a single exchange, capture a
 * failure or prepare a request for the curl transport.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "kwb/http/curl_request.hpp"
#include "kwb/http/http_client.hpp"

namespace kwb::http {

inline CHttpUrl LoopbackUrl(int port, const std::string& path = "/") {
    return {.port = port, .host = "127.0.0.1", .address = "127.0.0.1", .path = path};
}

inline KWBHttpResponse Exchange(const CHttpUrl& url, KWBHttpRequest request = {},
                                const HttpClientOptions& options = {}) {
    // The client lives for this one exchange, and its three calls have to come in this order.
    KWBHttpClient client(options);
    client.Open(url);
    client.SendRequest(request);
    return client.ReadResponse();
}

// Exceptions of other types pass through. If nothing is thrown, the test is marked as failed but
// still gets an error object, so its remaining checks can run.
inline HttpException FailureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const HttpException& error) {
        return error;
    }
    ADD_FAILURE() << "nothing failed";
    return {HttpError{}, ""};
}

inline CRefCount<CCURLWrapperRequest> LoopbackPost(std::string_view body, const std::string& spillFolder,
                                                   const std::string& hostName = "127.0.0.1") {
    auto request = MakeRef<CCURLWrapperRequest>(TempNaming{spillFolder}, CurlTarget{"127.0.0.1", hostName});
    // Written here, so that the caller receives a request that is ready to send.
    request->RequestBody().Write(body);
    return request;
}

}  // namespace kwb::http
