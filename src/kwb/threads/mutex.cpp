/*
 * Builds a recursive lock from an owner and a depth, both touched only under the monitor's lock.
 */
#include "kwb/threads/mutex.hpp"

namespace kwb {

bool KWBMutex::Wait(Milliseconds timeout) {
    return monitor_.Await(timeout, [this] {
        // Release leaves owner_ as it was, so it means something only while depth_ is above 0.
        if (depth_ > 0 && owner_ != std::this_thread::get_id()) return false;
        owner_ = std::this_thread::get_id();
        ++depth_;
        return true;
    });
}

bool KWBMutex::Release() {
    return monitor_.WakeOneAfter([this] {
        if (depth_ == 0 || owner_ != std::this_thread::get_id()) return false;
        --depth_;
        return true;
    });
}

}  // namespace kwb
