/*
 * Runs the current test again in a child process and kills that child while it writes files, so
 * that the parent can check what an interrupted save leaves. ChildProcess starts the same program,
 * filtered to the running test, and passes a task in the environment; Task returns it in the child
 * and null in the parent. KillAtChange watches a folder and kills at a given change, and
 * KillWhileSaving does this for several counts.
 */
#include "tests/e2e/support/killed_child.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/support/waiting.hpp"

extern char** environ;

namespace test {
namespace {

constexpr char kTaskVariable[] = "VORN_TEST_CHILD_TASK";
constexpr char kParentVariable[] = "VORN_TEST_CHILD_PARENT";

// Names, sizes, change times and inodes of the files in question: a rename over a file gives it a new inode.
std::string FolderState(const std::string& folder, const std::string& prefix) {
    std::string state;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename();
        struct stat status;
        // A file that vanishes between listing and stat is skipped, and a folder that cannot be
        // listed gives an empty state.
        if (!name.starts_with(prefix) || stat(entry.path().c_str(), &status) != 0) continue;
        state += name + ' ' + std::to_string(status.st_ino) + ' ' + std::to_string(status.st_size) + ' ' +
                 std::to_string(status.st_mtim.tv_sec) + '.' + std::to_string(status.st_mtim.tv_nsec) + '\n';
    }
    return state;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& task) {
    // There is a current test only while one runs, so a child can be started only from within a
    // test.
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    std::string program = "/proc/self/exe";
    std::string filter = std::string("--gtest_filter=") + test.test_suite_name() + '.' + test.name();
    std::vector<char*> arguments{program.data(), filter.data(), nullptr};

    std::string taskEntry = std::string(kTaskVariable) + '=' + task;
    std::string parentEntry = std::string(kParentVariable) + '=' + std::to_string(getpid());
    // Placed before the inherited variables, so that a lookup by name meets these first.
    std::vector<char*> environment{taskEntry.data(), parentEntry.data()};
    for (char** entry = environ; *entry; ++entry) environment.push_back(*entry);
    environment.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Must follow the redirection of standard output, whose new target it copies.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const int failure = posix_spawn(&pid_, program.c_str(), &actions, nullptr, arguments.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failure != 0) throw std::runtime_error("cannot start a child process");
}

// A child outlives no parent, even one that crashed.
const char* ChildProcess::Task() {
    const char* const task = std::getenv(kTaskVariable);
    const char* const parent = std::getenv(kParentVariable);
    if (task && parent) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died before the request for a signal took effect, in which case none
        // would come. A changed parent process reveals this.
        if (getppid() != std::atoi(parent)) _exit(1);
    }
    return task;
}

void ChildProcess::Kill() {
    if (pid_ < 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    // The number may be given to another process once the child is reaped, so it is forgotten and
    // a second Kill does nothing.
    pid_ = -1;
}

bool ChildProcess::HasEnded() {
    if (pid_ < 0) return true;
    if (waitpid(pid_, nullptr, WNOHANG) != pid_) return false;
    pid_ = -1;
    return true;
}

bool KillAtChange(ChildProcess& child, const std::string& folder, const std::string& prefix, const std::string& first,
                  int changes) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    const auto waitFor = [&](const std::function<bool(const std::string&)>& condition) -> std::optional<std::string> {
        for (;;) {
            std::string state = FolderState(folder, prefix);
            if (condition(state)) return state;
            if (child.HasEnded() || std::chrono::steady_clock::now() > deadline) return std::nullopt;
            // Yields rather than sleeps, to catch short-lived states. Changes between two looks
            // still count as one.
            std::this_thread::yield();
        }
    };
    std::optional<std::string> state = waitFor([&](const std::string&) { return std::filesystem::exists(first); });
    for (int seen = 0; seen < changes && state; ++seen) {
        state = waitFor([from = *state](const std::string& now) { return now != from; });
    }
    // Asked before the kill, which would make the answer true in any case.
    const bool killedWhileRunning = state && !child.HasEnded();
    child.Kill();
    return killedWhileRunning;
}

void KillWhileSaving(const std::string& file, const std::function<void(int changes)>& check) {
    const std::filesystem::path path(file);
    // A new child for each count, so that the kill falls at ever later points of the saving. The
    // file's name is the prefix, so files whose names extend it are watched too.
    for (const int changes : {1, 2, 3, 5, 8, 13}) {
        ChildProcess saver(file);
        ASSERT_TRUE(KillAtChange(saver, path.parent_path().string() + '/', path.filename().string(), file, changes));
        check(changes);
    }
}

}  // namespace test
