#pragma once

#include <string>

#include "kwb/platform/unique_fd.hpp"

namespace kwb {

// An exclusive lock on a file. Two objects exclude each other in one process as in two, and the kernel frees the lock
// of a process that dies.
class CFileLock {
public:
    // Creates the file when it is missing, and leaves it behind.
    explicit CFileLock(const std::string& path);
    ~CFileLock();

    // Returns 0 once the lock is held, EWOULDBLOCK while somebody else holds it, else the errno value of the failure.
    int TryLock();

private:
    CHandle file_;
    const int openError_;
};

}  // namespace kwb
