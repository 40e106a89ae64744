#include "kwb/http/client_pool.hpp"

namespace kwb::http {

void CHttpClientPool::Init(ClientPoolOptions options) {
    options_ = std::move(options);
    idle_.clear();
}

CRefCount<KWBHttpClient> CHttpClientPool::Acquire() {
    if (CRefCount<KWBHttpClient> idle = TakeIdleClient()) return idle;

    auto client = MakeRef<KWBHttpClient>(HttpClientOptions{.method = HttpMethod::Post,
                                                           .timeouts = options_.timeouts,
                                                           .verbose = options_.verbose,
                                                           .maxBodySize = options_.maxBodySize});
    client->Open(options_.url);
    return client;
}

void CHttpClientPool::Release(CRefCount<KWBHttpClient> client) {
    const std::lock_guard lock(mutex_);
    if (idle_.size() < options_.size) idle_.push_back({std::move(client), Clock::Now()});
}

CRefCount<KWBHttpClient> CHttpClientPool::TakeIdleClient() {
    const std::lock_guard lock(mutex_);
    while (!idle_.empty()) {
        const IdleClient oldest = std::move(idle_.front());
        idle_.pop_front();
        // The server may have sent more after the answer while the connection was idle.
        if (Clock::Since(oldest.releasedAt) < Milliseconds(options_.idleAgeMs) && oldest.client->CanBeReused()) {
            return oldest.client;
        }
    }
    return {};
}

}  // namespace kwb::http
