/*
 * Asks the kernel about the running process, and counts forks through a handler that runs in each
 * new child.
 */
#include "kwb/platform/process.hpp"

#include <pthread.h>
#include <unistd.h>

#include <atomic>

namespace kwb {
namespace {

std::atomic<uint64_t> forkGeneration{0};

}  // namespace

uint64_t ForkGeneration() {
    static const bool counting = [] { return pthread_atfork(nullptr, nullptr, [] { ++forkGeneration; }) == 0; }();
    (void)counting;
    return forkGeneration.load(std::memory_order_relaxed);
}

uint32_t CurrentProcessId() { return getpid(); }

int CurrentThreadId() { return gettid(); }

std::string ExecutablePath() {
    char path[1024];
    // readlink adds no NUL, so the string is built from the length it returns.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    return length > 0 ? std::string(path, length) : std::string();
}

}  // namespace kwb
