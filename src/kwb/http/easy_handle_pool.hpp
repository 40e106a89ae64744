#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "kwb/http/curl_easy.hpp"

namespace kwb::http {

// The easy handles of one wrapper. The one that came back last goes out first, since its connection is the most
// likely to be alive. Thread-safe.
class EasyHandlePool {
public:
    struct GiveBack {
        EasyHandlePool* pool;
        void operator()(CurlEasy* easy) const noexcept { pool->ReleaseEasyHandle(easy); }
    };
    using Lease = std::unique_ptr<CurlEasy, GiveBack>;

    enum class Limit { Respect, Ignore };

    // `options` must outlive the pool, and the pool its leases.
    explicit EasyHandlePool(const CurlOptions& options) : options_(options) {}

    // Empty when all handles are out, or libcurl has none. Handles beyond the limit are destroyed on their return.
    Lease GetEasyHandle(Limit limit);

private:
    void ReleaseEasyHandle(CurlEasy* easy) noexcept;

    const CurlOptions& options_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<CurlEasy>> idle_;
    size_t inUse_ = 0;
};

}  // namespace kwb::http
