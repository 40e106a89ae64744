#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace kwb {

// Tells of names that appear in one folder, created there or moved into it, as inotify reports them. Thread-safe; it
// takes no lock, allocates nothing after its construction and never waits. It holds one descriptor.
class CFolderWatch {
public:
    explicit CFolderWatch(std::string folder);
    ~CFolderWatch();
    CFolderWatch(const CFolderWatch&) = delete;
    CFolderWatch& operator=(const CFolderWatch&) = delete;

    // False while the folder cannot be watched: it could not be made, or the system had no watch to give. Arm tries
    // again, and makes the folder, private, when it is missing; a folder that is removed or moved away is made and
    // watched again as soon as its news is taken.
    bool IsArmed() const { return armed_; }
    bool Arm();

    // `count` has grown by the time Look returns whenever a name appeared before the call. `pending` says that
    // another thread is taking news that `count` may not show yet.
    struct News {
        uint64_t count;
        bool pending;
    };
    News Look();

    // For a child process that fork() made: the queue that it inherited is its parent's too, and either of them would
    // take news that the other needs. So the child lets go of it, and opens a queue of its own only when it next looks,
    // which counts as news: a child that never looks takes no inotify instance. Only while the child has one thread,
    // as in a handler of pthread_atfork.
    void ForgetInChild();

private:
    static constexpr int kInheritedQueue = -2;

    int Descriptor();
    bool HasNews() const;
    void Drain();

    const std::string folder_;
    std::atomic<int> descriptor_;
    std::atomic<bool> armed_{false};
    std::atomic<int> watch_{-1};
    std::atomic<uint64_t> count_{0};
    std::atomic<int> draining_{0};
};

}  // namespace kwb
