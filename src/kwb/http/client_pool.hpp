#pragma once

#include <cstdint>
#include <deque>
#include <mutex>

#include "kwb/http/http_client.hpp"
#include "kwb/platform/clock.hpp"

namespace kwb::http {

struct ClientPoolOptions {
    CHttpUrl url{};
    uint32_t size = 0;       // The most idle clients that are kept.
    uint32_t idleAgeMs = 0;  // A client that has been idle this long is not handed out again.
    HttpTimeouts timeouts{};
    bool verbose = false;
    size_t maxBodySize = ResponseParser::kMaxBodySize;
};

// Keeps connected POST clients of one server between requests. It never tests a connection: one that the
// server has closed fails in its next exchange, and the caller opens it again on GetUrl().
class CHttpClientPool {
public:
    // Drops the idle clients. To be called before the pool is shared; the other operations are thread-safe.
    void Init(ClientPoolOptions options);

    // The client that has been idle longest without being too old, or else a newly connected one.
    CRefCount<KWBHttpClient> Acquire();

    // Only for a client whose server said that it keeps the connection.
    void Release(CRefCount<KWBHttpClient> client);

    const CHttpUrl& GetUrl() const { return options_.url; }

private:
    struct IdleClient {
        CRefCount<KWBHttpClient> client;
        Clock::TimePoint releasedAt;
    };

    CRefCount<KWBHttpClient> TakeIdleClient();

    ClientPoolOptions options_;
    std::mutex mutex_;
    std::deque<IdleClient> idle_;  // Oldest first.
};

}  // namespace kwb::http
