#include "kwb/base/ref_count.hpp"

namespace kwb {

void CRefCountNumber::Destroy() const noexcept {
    // A reference that the destructor takes and drops must not start a second destruction.
    count_.store(1, std::memory_order_relaxed);
    delete this;
}

}  // namespace kwb
