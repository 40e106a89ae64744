#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace test {

// This test program, run again for the current test alone with `task` in its environment. The test body asks Task()
// which part it plays: the parent starts children and judges what they leave, a child does the task until it is killed.
// The child's output is dropped.
class ChildProcess {
public:
    explicit ChildProcess(const std::string& task);
    ChildProcess(const ChildProcess&) = delete;
    ~ChildProcess() { Kill(); }

    // The task of this process, or nullptr in the parent.
    static const char* Task();

    // With SIGKILL, and waits for its end.
    void Kill();
    bool HasEnded();

private:
    pid_t pid_ = -1;
};

// Waits until the file `first` exists, then until the files in `folder` whose names start with `prefix` change
// `changes` more times (one appears or goes, or is written or renamed over), and kills the child at once. False when
// the child ended first or the patience ran out; it is killed all the same.
[[nodiscard]] bool KillAtChange(ChildProcess& child, const std::string& folder, const std::string& prefix,
                                const std::string& first, int changes);

// Has a child save `file` again and again (its task is the file's path), kills it at each of a spread of changes to the
// file, and calls `check(changes)` after each kill.
void KillWhileSaving(const std::string& file, const std::function<void(int changes)>& check);

}  // namespace test
