#include "kwb/threads/concurrent_locker.hpp"

#include "kwb/base/scopes.hpp"
#include "kwb/threads/cancellation.hpp"

namespace kwb {
namespace {

thread_local KWBSyncObject* heldLimiter = nullptr;

}  // namespace

CConcurrentLocker::CConcurrentLocker(KWBSyncObject* limiter) : limiter_(limiter), outer_(heldLimiter) {
    if (!limiter_) return;
    if (outer_) outer_->Release();
    CScopeExit ifCancelled([this] { RetakeOuter(); });
    limiter_->Lock();
    ifCancelled.Dismiss();
    heldLimiter = limiter_;
}

CConcurrentLocker::~CConcurrentLocker() {
    if (!limiter_) return;
    limiter_->Release();
    RetakeOuter();
}

// The outer locker will release its unit whatever happens, so it must have it back.
void CConcurrentLocker::RetakeOuter() noexcept {
    const CAutoDisableCancel noCancel;
    if (outer_) outer_->Lock();
    heldLimiter = outer_;
}

}  // namespace kwb
