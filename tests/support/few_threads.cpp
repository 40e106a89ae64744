#include "tests/support/few_threads.hpp"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace test {
namespace {

// Conventionally "nobody", and mapped in nearly every user namespace.
constexpr uid_t kUnprivilegedUser = 65534;

// The capabilities that exempt a thread from the limit.
constexpr int kExemptions[] = {CAP_SYS_ADMIN, CAP_SYS_RESOURCE};

struct Capabilities {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct sets[_LINUX_CAPABILITY_U32S_3]{};
};

// Calls `change` on the effective capabilities of this thread, one word of bits at a time.
template <class Change>
void ChangeEffective(Change change) {
    Capabilities caps;
    if (syscall(SYS_capget, &caps.header, caps.sets) != 0) std::terminate();
    for (size_t word = 0; word < std::size(caps.sets); ++word) change(word, caps.sets[word].effective);
    if (syscall(SYS_capset, &caps.header, caps.sets) != 0) std::terminate();
}

// What the system counts against the limit: the threads of every process whose real user is `user`.
rlim_t TasksOf(uid_t user) {
    rlim_t tasks = 0;
    std::error_code ignored;
    for (const auto& process : std::filesystem::directory_iterator("/proc", ignored)) {
        std::ifstream status(process.path() / "status");
        bool isUsers = false;
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("Uid:")) isUsers = std::stoul(line.substr(4)) == user;
            if (line.starts_with("Threads:") && isUsers) tasks += std::stoul(line.substr(8));
        }
    }
    return tasks;
}

}  // namespace

FewThreads::FewThreads(int more) : isRoot_(getuid() == 0) {
    if (isRoot_) {
        // Only the real user changes, so files and folders are as open to the code under test as before.
        if (setresuid(kUnprivilegedUser, -1, -1) != 0) std::terminate();
        ChangeEffective([this](size_t word, uint32_t& effective) {
            previousPowers_[word] = effective;
            for (const int exemption : kExemptions) {
                if (static_cast<size_t>(CAP_TO_INDEX(exemption)) == word) effective &= ~CAP_TO_MASK(exemption);
            }
        });
    }
    getrlimit(RLIMIT_NPROC, &previousLimit_);
    const rlimit limit{std::min(TasksOf(getuid()) + more, previousLimit_.rlim_max), previousLimit_.rlim_max};
    setrlimit(RLIMIT_NPROC, &limit);
}

FewThreads::~FewThreads() {
    setrlimit(RLIMIT_NPROC, &previousLimit_);
    if (!isRoot_) return;
    ChangeEffective([this](size_t word, uint32_t& effective) { effective = previousPowers_[word]; });
    if (setresuid(0, -1, -1) != 0) std::terminate();
}

}  // namespace test
