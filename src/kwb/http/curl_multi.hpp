#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "kwb/http/curl_sockets.hpp"

namespace kwb::http {

// A libcurl multi handle: drives transfers, and keeps their connections afterwards. For one thread at a time.
class CurlMulti {
public:
    struct Finished {
        void* owner;  // As given to Add.
        int32_t result;
    };

    explicit CurlMulti(uint32_t maxConnections);
    CurlMulti(const CurlMulti&) = delete;
    ~CurlMulti();

    // A handle that was added must be removed before it is used otherwise or destroyed. Added to an empty multi
    // handle, it ends the kept connections that received bytes while idle, which would otherwise be used again.
    [[nodiscard]] bool Add(NativeCurlHandle easy, void* owner);
    void Remove(NativeCurlHandle easy) noexcept;
    bool IsEmpty() const { return size_ == 0; }

    // Does what can be done without waiting. False when libcurl itself, not a transfer, has failed.
    [[nodiscard]] bool PerformMulti();

    // Until there is something to perform. A cancellation point.
    void Wait();

    std::optional<Finished> NextFinished();

private:
    CurlSockets sockets_;  // Before the handle, whose connections it must outlive.
    const NativeCurlHandle multi_;
    size_t size_ = 0;
};

}  // namespace kwb::http
