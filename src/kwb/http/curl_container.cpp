#include "kwb/http/curl_container.hpp"

#include "kwb/base/random.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/http/curl_initializer.hpp"
#include "kwb/http/curl_wrapper.hpp"

namespace kwb::http {

CCURLWrapperContainer::CCURLWrapperContainer(uint32_t asyncThreads, const CurlOptions& options)
    : asyncThreads_(asyncThreads), maxQueueSize_(options.maxQueueSize) {
    KwbTrace("Init CCURLWrapperContainer");
    CUrlInitializer::EnsureGlobalInit();
    if (asyncThreads == 0) {
        KwbTrace("Init CCURLWrapperContainer sync client mode");
        wrappers_.push_back(MakeRef<CCURLWrapper>(options));
    }
    try {
        for (uint32_t i = 0; i < asyncThreads; ++i) {
            KwbTrace("Init CCURLWrapperContainer async client %u", i);
            wrappers_.emplace_back(MakeRef<CCURLWrapper>(options))->Start();
        }
    } catch (...) {
        Stop();
        throw;
    }
}

CCURLWrapperContainer::~CCURLWrapperContainer() {
    KwbTrace("DTOR CCURLWrapperContainer");
    Stop();
}

bool CCURLWrapperContainer::PushRequest(const CRefCount<CCURLWrapperRequest>& request) {
    if (OfferToAnyWrapper(request)) return true;
    if (asyncThreads_ > 1) {
        KwbTrace("[%s:%d] [CCURLWrapperContainer::PushRequest()] Queue is full, trying another handler.", KWB_HERE);
        if (OfferToAnyWrapper(request)) return true;
    }
    KwbTrace("[%s:%d] [CCURLWrapperContainer::PushRequest()] Async queue is full. Max size is [%u]", KWB_HERE,
             maxQueueSize_.load());
    return false;
}

int32_t CCURLWrapperContainer::SendSync(const CRefCount<CCURLWrapperRequest>& request) {
    return wrappers_.front()->PerformSync(*request);
}

void CCURLWrapperContainer::SetHost(const CurlTarget& target) {
    for (const auto& wrapper : wrappers_) wrapper->SetHost(target);
}

void CCURLWrapperContainer::SetMaxQueueSize(uint32_t size) {
    for (const auto& wrapper : wrappers_) wrapper->SetMaxQueueSize(size);
    maxQueueSize_ = size;
}

void CCURLWrapperContainer::SetActive(bool active) {
    for (const auto& wrapper : wrappers_) wrapper->SetActive(active);
}

void CCURLWrapperContainer::Stop() {
    for (const auto& wrapper : wrappers_) wrapper->Stop();
}

bool CCURLWrapperContainer::OfferToAnyWrapper(const CRefCount<CCURLWrapperRequest>& request) {
    return asyncThreads_ > 0 && wrappers_[RandomBelow(asyncThreads_)]->AddRequest(request);
}

}  // namespace kwb::http
