#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kwb/base/ref_count.hpp"
#include "kwb/http/http_url.hpp"
#include "kwb/http/response_parser.hpp"

namespace kwb::http {

// The owner of a libcurl transport, which wants to know when the server has stopped answering.
class ISession : public Virtual {
public:
    // Called on a wrapper's thread, at most once for each wrapper.
    virtual void InvalidateSession(const std::string& reason) = 0;
};

// What each wrapper of a container is set up with.
struct CurlOptions {
    int32_t port = kDefaultHttpPort;
    std::string path{};  // Path and query of every transfer.
    CProxySettings proxy{};
    uint32_t maxEasyHandles = 100;   // Asynchronous transfers that run at once.
    uint32_t maxConnections = 1000;  // The size of libcurl's connection cache.
    uint32_t maxQueueSize = 500;     // Requests that wait for their turn.
    uint32_t connectTimeoutMs = 10000;
    uint32_t transferTimeoutMs = 20000;  // For a whole transfer; 0 for no limit.
    uint32_t timeoutLimit = 1;           // Timed-out transfers that are put up with before `session` is warned.
    size_t maxBodySize = ResponseParser::kMaxBodySize;  // A longer answer fails its transfer.
    ISession* session = nullptr;  // Not owned. Must stay until the transport is inactive and stopped.
};

}  // namespace kwb::http
