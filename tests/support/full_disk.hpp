#pragma once

#include <sys/resource.h>

#include <csignal>

namespace test {

// While it lives, no file of this process grows beyond `room` bytes: such a write fails with EFBIG.
class FullDisk {
public:
    explicit FullDisk(rlim_t room) : previousHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &previousLimit_);
        const rlimit limit{room, previousLimit_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    FullDisk(const FullDisk&) = delete;
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &previousLimit_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    void (*const previousHandler_)(int);
    rlimit previousLimit_{};
};

}  // namespace test
