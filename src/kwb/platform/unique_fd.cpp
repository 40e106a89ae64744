/*
 * Replaces and duplicates owned descriptors; a replaced one is closed only after its successor is
 * stored.
 */
#include "kwb/platform/unique_fd.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "kwb/platform/system_error.hpp"

namespace kwb {

void CHandle::Attach(int descriptor) noexcept {
    const int old = std::exchange(descriptor_, descriptor);
    if (old < 0) return;
    const CKeepErrno keepErrno;
    close(old);
}

// A failed fcntl gives -1, which CHandle holds as none.
CHandle DuplicateHandle(int descriptor) { return CHandle(fcntl(descriptor, F_DUPFD_CLOEXEC, 0)); }

}  // namespace kwb
