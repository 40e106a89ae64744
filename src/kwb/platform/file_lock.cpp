#include "kwb/platform/file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

namespace kwb {

// Read access is enough to lock, so processes of different users can share the file.
CFileLock::CFileLock(const std::string& path)
    : file_(open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, DEFFILEMODE)),
      openError_(file_ ? 0 : errno) {}

// Closing alone would leave the lock with a child that the host forked meanwhile.
CFileLock::~CFileLock() {
    if (file_) flock(file_.Get(), LOCK_UN);
}

int CFileLock::TryLock() {
    if (openError_ != 0) return openError_;
    return flock(file_.Get(), LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
}

}  // namespace kwb
