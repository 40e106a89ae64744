/*
 * Lends easy handles and takes them back under one mutex, counting those that are out so that idle
 * and lent ones can be held to the limit together.
 */
#include "kwb/http/easy_handle_pool.hpp"

namespace kwb::http {

EasyHandlePool::Lease EasyHandlePool::GetEasyHandle(Limit limit) {
    const std::lock_guard lock(mutex_);
    std::unique_ptr<CurlEasy> easy;
    if (!idle_.empty()) {
        easy = std::move(idle_.back());
        idle_.pop_back();
    } else if (limit == Limit::Ignore || inUse_ < options_.maxEasyHandles) {
        idle_.reserve(inUse_ + 1);  // So that giving back cannot fail.
        easy = CurlEasy::Create(options_);
    }
    if (easy) ++inUse_;
    return Lease(easy.release(), GiveBack{this});
}

void EasyHandlePool::ReleaseEasyHandle(CurlEasy* easy) noexcept {
    // Declared before the lock, so a surplus handle is destroyed after the mutex is released.
    std::unique_ptr<CurlEasy> returned(easy);
    const std::lock_guard lock(mutex_);
    // The returning handle still counts in inUse_. With a limit of 4, 3 idle and 1 out make 4 and
    // it is kept; none idle and 5 out make 5 and it is destroyed.
    if (idle_.size() + inUse_ <= options_.maxEasyHandles) idle_.push_back(std::move(returned));
    --inUse_;
}

}  // namespace kwb::http
