#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "kwb/base/ref_count.hpp"
#include "kwb/http/curl_options.hpp"
#include "kwb/http/curl_request.hpp"

namespace kwb::http {

class CCURLWrapper;

// The front of the libcurl transport. Thread-safe. To shut it down: SetActive(false), Stop(), release.
class CCURLWrapperContainer : public CRefCountNumber {
public:
    // Starts `asyncThreads` wrappers, each with a thread. With none, only SendSync works.
    CCURLWrapperContainer(uint32_t asyncThreads, const CurlOptions& options);

    // Requests that are still waiting or in flight get OnError(kCurlDestroyed).
    ~CCURLWrapperContainer() override;

    // Queues the request on one of the threads. False, and no callback, when two tries found no room.
    bool PushRequest(const CRefCount<CCURLWrapperRequest>& request);

    // Performs the request on the calling thread, leaving status and answer in it; a cancellation point.
    // Returns libcurl's result or kCurlNoHandle. Throws KWBAppExcep when a spilled body cannot be read back.
    int32_t SendSync(const CRefCount<CCURLWrapperRequest>& request);

    // Where requests go that name no target of their own.
    void SetHost(const CurlTarget& target);
    void SetMaxQueueSize(uint32_t size);

    // While inactive, transfers that end call no Execute and the session is not warned.
    void SetActive(bool active);

    // Ends the threads, without waiting for their transfers.
    void Stop();

private:
    bool OfferToAnyWrapper(const CRefCount<CCURLWrapperRequest>& request);

    std::vector<CRefCount<CCURLWrapper>> wrappers_;
    const uint32_t asyncThreads_;
    std::atomic<uint32_t> maxQueueSize_;
};

}  // namespace kwb::http
