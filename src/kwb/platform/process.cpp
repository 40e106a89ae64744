#include "kwb/platform/process.hpp"

#include <unistd.h>

namespace kwb {

uint32_t CurrentProcessId() { return getpid(); }

int CurrentThreadId() { return gettid(); }

std::string ExecutablePath() {
    char path[1024];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    return length > 0 ? std::string(path, length) : std::string();
}

}  // namespace kwb
