#include "tests/support/few_threads.hpp"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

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

// Calls `change` on the effective capabilities of this thread, one word of bits at a time. False when the system
// refuses to show or to change them.
template <class Change>
bool ChangeEffective(Change change) {
    Capabilities caps;
    if (syscall(SYS_capget, &caps.header, caps.sets) != 0) return false;
    for (size_t word = 0; word < std::size(caps.sets); ++word) change(word, caps.sets[word].effective);
    return syscall(SYS_capset, &caps.header, caps.sets) == 0;
}

std::string Refused(const char* step) { return std::string(step) + ": " + std::strerror(errno); }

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

FewThreads::FewThreads(int more) {
    if (CountRootAsUnprivileged() && GiveUpExemptions() && LowerLimit(more)) return;
    Undo();
}

FewThreads::~FewThreads() { Undo(); }

// Only the real user changes, so files and folders are as open to the code under test as before.
bool FewThreads::CountRootAsUnprivileged() {
    if (getuid() != 0) return true;
    uidChanged_ = setresuid(kUnprivilegedUser, -1, -1) == 0;
    if (!uidChanged_) refusal_ = Refused("cannot count root as an unprivileged user");
    return uidChanged_;
}

// A user other than root may hold them too.
bool FewThreads::GiveUpExemptions() {
    powersChanged_ = ChangeEffective([this](size_t word, uint32_t& effective) {
        previousPowers_[word] = effective;
        for (const int exemption : kExemptions) {
            if (static_cast<size_t>(CAP_TO_INDEX(exemption)) == word) effective &= ~CAP_TO_MASK(exemption);
        }
    });
    if (!powersChanged_) refusal_ = Refused("cannot give up the power to exceed the limit");
    return powersChanged_;
}

bool FewThreads::LowerLimit(int more) {
    if (getrlimit(RLIMIT_NPROC, &previousLimit_) != 0) {
        refusal_ = Refused("cannot read the limit on threads");
        return false;
    }
    const rlimit limit{std::min(TasksOf(getuid()) + more, previousLimit_.rlim_max), previousLimit_.rlim_max};
    limitChanged_ = setrlimit(RLIMIT_NPROC, &limit) == 0;
    if (!limitChanged_) refusal_ = Refused("cannot lower the limit on threads");
    return limitChanged_;
}

// Each step takes back only what a step that succeeded gave up, so none can fail; the tests that follow would run as
// somebody else if one did.
void FewThreads::Undo() {
    if (std::exchange(limitChanged_, false) && setrlimit(RLIMIT_NPROC, &previousLimit_) != 0) std::terminate();
    const auto restore = [this](size_t word, uint32_t& effective) { effective = previousPowers_[word]; };
    if (std::exchange(powersChanged_, false) && !ChangeEffective(restore)) std::terminate();
    if (std::exchange(uidChanged_, false) && setresuid(0, -1, -1) != 0) std::terminate();
}

}  // namespace test
