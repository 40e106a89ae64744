#include "kwb/http/curl_multi.hpp"

#include <curl/curl.h>

#include <new>

#include "kwb/base/trace.hpp"
#include "kwb/threads/cancellation.hpp"

namespace kwb::http {
namespace {

// libcurl shortens the wait to the next time-out of a transfer.
constexpr int kLongestWaitMs = 1000;

}  // namespace

CurlMulti::CurlMulti(uint32_t maxConnections) : multi_(curl_multi_init()) {
    if (!multi_) throw std::bad_alloc();
    curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, long{maxConnections});
}

CurlMulti::~CurlMulti() { curl_multi_cleanup(multi_); }

bool CurlMulti::Add(NativeCurlHandle easy, void* owner) {
    if (size_ == 0) sockets_.EndSpoiled();
    sockets_.Attach(easy);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, owner);
    if (curl_multi_add_handle(multi_, easy) != CURLM_OK) return false;
    ++size_;
    return true;
}

void CurlMulti::Remove(NativeCurlHandle easy) noexcept {
    curl_multi_remove_handle(multi_, easy);
    --size_;
}

bool CurlMulti::PerformMulti() {
    int running = 0;
    const CURLMcode result = curl_multi_perform(multi_, &running);
    if (result != CURLM_OK) KwbTrace("PerformMulti bad Handle %d", result);
    return result == CURLM_OK;
}

void CurlMulti::Wait() {
    const CWakeHook hook([this] { curl_multi_wakeup(multi_); });
    CancellationPoint();
    curl_multi_poll(multi_, nullptr, 0, kLongestWaitMs, nullptr);
    CancellationPoint();
}

std::optional<CurlMulti::Finished> CurlMulti::NextFinished() {
    int remaining = 0;
    while (const CURLMsg* message = curl_multi_info_read(multi_, &remaining)) {
        if (message->msg != CURLMSG_DONE) continue;
        char* owner = nullptr;
        if (curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner) == CURLE_OK) {
            return Finished{owner, message->data.result};
        }
        KwbTrace("CCURLWrapper::EventLoop bad handle");
    }
    return std::nullopt;
}

}  // namespace kwb::http
