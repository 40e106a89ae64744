#pragma once

#include <atomic>
#include <string>

namespace kwb {

// Tells whether names appeared in one folder, created there or moved into it, as inotify reports them. Thread-safe;
// it takes no lock, allocates nothing after its construction and never waits.
class CFolderWatch {
public:
    explicit CFolderWatch(std::string folder);
    ~CFolderWatch();
    CFolderWatch(const CFolderWatch&) = delete;
    CFolderWatch& operator=(const CFolderWatch&) = delete;

    // False while the folder cannot be watched: it does not exist yet, it was removed, or the system had no watch to
    // give. Arm tries again.
    bool IsArmed() const { return armed_; }
    bool Arm();

    // Whether a name appeared since the last Drain. It reports each one that appeared before the call.
    bool HasNews() const;
    // Forgets the news so far.
    void Drain();

private:
    const std::string folder_;
    const int descriptor_;
    std::atomic<bool> armed_{false};
};

}  // namespace kwb
