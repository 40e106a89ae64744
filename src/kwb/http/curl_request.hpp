#pragma once

#include <cstdint>
#include <string>

#include "kwb/base/ref_count.hpp"
#include "kwb/io/big_buffer.hpp"
#include "kwb/platform/clock.hpp"

namespace kwb::http {

// The transport's own failures. They share OnError's argument with libcurl's result codes, which are positive.
enum CurlWrapperError : int32_t {
    kCurlNoHandle = -1,        // Synchronous only: libcurl could not create a handle.
    kCurlDestroyed = -3,       // The wrapper went away while the request was queued or in flight.
    kCurlAddFailed = -10,      // The transfer could not be set up.
    kCurlPerformFailed = -11,  // libcurl failed to start it.
    kCurlOverdue = -12,        // No answer was dispatched within twice the transfer time-out.
    kCurlUnhandled = -14,      // The transfer ended, but the wrapper was inactive.
};

// The results of libcurl that callers tell apart.
constexpr int32_t kCurlOk = 0;
constexpr int32_t kCurlCouldNotConnect = 7;
constexpr int32_t kCurlTimedOut = 28;
constexpr int32_t kCurlAnswerTooLong = 63;  // Its announced length passes the transport's ceiling.

// What a result of libcurl or of the transport means, in a few words.
const char* DescribeCurlResult(int32_t result);

// The server that a request goes to.
struct CurlTarget {
    std::string address{};   // Dialled by a direct transfer, so that libcurl never resolves a name itself.
    std::string hostName{};  // The "Host" header of a direct transfer; the host that a proxy is asked for.
};

// One POST: the bytes to send and the bytes of the answer. Its creator fills it; from then on it belongs to
// the transport until SendSync returns or it is called back.
class CCURLWrapperRequest : public CRefCountNumber {
public:
    static constexpr size_t kMemoryLimit = 2048;

    // Bodies beyond kMemoryLimit go to files named after `spill`. What `target` leaves empty is the wrapper's.
    CCURLWrapperRequest(const TempNaming& spill, CurlTarget target)
        : requestBody_(kMemoryLimit, spill), responseBody_(kMemoryLimit, spill), target_(std::move(target)) {}

    KWBBigBuffer& RequestBody() { return requestBody_; }
    KWBBigBuffer& ResponseBody() { return responseBody_; }
    const CurlTarget& Target() const { return target_; }

    // 0 until a synchronous transfer has been answered.
    int32_t HttpStatus() const { return httpStatus_; }
    void SetHttpStatus(int32_t status) { httpStatus_ = status; }

    // Why the transport refused the answer, which then failed the transfer; empty when it refused nothing.
    const std::string& Refusal() const { return refusal_; }
    void SetRefusal(std::string why) { refusal_ = std::move(why); }

    // A request that PushRequest accepted gets exactly one of these two calls, on the wrapper's thread or from
    // the wrapper's destructor. Execute says that an answer arrived, whatever its HTTP status.
    virtual void Execute() {}
    virtual void OnError(int32_t /*code*/) {}

    // The timer runs from construction, and anew from the start of an asynchronous transfer.
    void StartTimer() { start_ = Clock::Now(); }
    Milliseconds GetElapsedMs() const { return Clock::Since(start_); }

private:
    KWBBigBuffer requestBody_;
    KWBBigBuffer responseBody_;
    CurlTarget target_;
    int32_t httpStatus_ = 0;
    std::string refusal_;
    Clock::TimePoint start_ = Clock::Now();
};

}  // namespace kwb::http
