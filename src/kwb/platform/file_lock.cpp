#include "kwb/platform/file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include "kwb/platform/temp_folder.hpp"

namespace kwb {

namespace {

int OpenLockFile(const std::string& path) {
    if (const int error = CheckPrivateFolders(path).error) {
        errno = error;
        return -1;
    }
    return open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, DEFFILEMODE);
}

}  // namespace

// Read access is enough to lock, so processes of different users can share the file. None is made in a private folder
// that somebody else has taken over.
CFileLock::CFileLock(const std::string& path) : file_(OpenLockFile(path)), openError_(file_ ? 0 : errno) {}

// Closing alone would leave the lock with a child that the host forked meanwhile.
CFileLock::~CFileLock() {
    if (file_) flock(file_.Get(), LOCK_UN);
}

int CFileLock::TryLock() {
    if (openError_ != 0) return openError_;
    return flock(file_.Get(), LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
}

}  // namespace kwb
