#pragma once

#include <sys/resource.h>

#include <cstdint>

namespace test {

// While it lives, this process's user may start only `more` threads or processes beyond those it runs already; a start
// beyond them fails with EAGAIN, and nothing else changes. The system holds neither root nor a thread with the power to
// raise limits to such a limit, so root is meanwhile counted as an unprivileged user, and the calling thread, with
// those that it starts, gives up that power.
class FewThreads {
public:
    explicit FewThreads(int more);
    FewThreads(const FewThreads&) = delete;
    ~FewThreads();

private:
    const bool isRoot_;
    rlimit previousLimit_{};
    uint32_t previousPowers_[2]{};
};

}  // namespace test
