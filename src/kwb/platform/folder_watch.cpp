#include "kwb/platform/folder_watch.hpp"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "kwb/platform/system_error.hpp"
#include "kwb/platform/temp_folder.hpp"

namespace kwb {
namespace {

constexpr uint32_t kAppeared = IN_CREATE | IN_MOVED_TO;
// A watch stays with the folder that it was given, also when that is moved away from its path.
constexpr uint32_t kGone = IN_MOVE_SELF | IN_DELETE_SELF | IN_IGNORED;

int OpenQueue() {
    const CKeepErrno keepErrno;
    return inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

}  // namespace

CFolderWatch::CFolderWatch(std::string folder) : folder_(std::move(folder)), descriptor_(OpenQueue()) { Arm(); }

CFolderWatch::~CFolderWatch() {
    if (descriptor_ >= 0) close(descriptor_);
}

void CFolderWatch::ForgetInChild() {
    const CKeepErrno keepErrno;
    const int inherited = descriptor_.exchange(kInheritedQueue);
    if (inherited >= 0) close(inherited);
    // Only the child's one thread is left, and no drain of another thread is under way in it.
    draining_ = 0;
}

// The child's own queue, opened by the first thread that asks.
int CFolderWatch::Descriptor() {
    int current = descriptor_;
    if (current != kInheritedQueue) return current;
    const int opened = OpenQueue();
    if (descriptor_.compare_exchange_strong(current, opened)) return opened;
    if (opened >= 0) close(opened);
    return current;
}

bool CFolderWatch::Arm() {
    const CKeepErrno keepErrno;
    const int descriptor = Descriptor();
    if (descriptor < 0) return false;
    MakePrivateFolder(folder_);
    const int watch = inotify_add_watch(descriptor, folder_.c_str(), kAppeared | kGone | IN_ONLYDIR);
    watch_ = watch;
    armed_ = watch >= 0;
    return armed_;
}

CFolderWatch::News CFolderWatch::Look() {
    // A reader may have come while the parent held the news.
    if (descriptor_ == kInheritedQueue && Arm()) ++count_;
    if (HasNews()) {
        ++draining_;
        Drain();
        ++count_;
        --draining_;
    }
    // In this order: a drain that is over by the first load has counted by the second.
    const bool pending = draining_ > 0;
    return {.count = count_, .pending = pending};
}

bool CFolderWatch::HasNews() const {
    const CKeepErrno keepErrno;
    pollfd queue{.fd = descriptor_, .events = POLLIN};
    return poll(&queue, 1, 0) > 0;
}

void CFolderWatch::Drain() {
    const CKeepErrno keepErrno;
    alignas(inotify_event) char events[4096];
    const int watch = watch_;
    bool gone = false;
    for (ssize_t size; (size = read(descriptor_, events, sizeof events)) > 0;) {
        for (ssize_t at = 0; at < size;) {
            const auto* const event = reinterpret_cast<const inotify_event*>(events + at);
            gone |= event->wd == watch && (event->mask & kGone);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    if (!gone) return;
    // Watched again at once, so that a reader that makes the folder anew is heard of; one that came before the watch
    // is found by the look that follows this news.
    armed_ = false;
    inotify_rm_watch(descriptor_, watch);
    Arm();
}

}  // namespace kwb
