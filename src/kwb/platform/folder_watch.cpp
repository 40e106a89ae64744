#include "kwb/platform/folder_watch.hpp"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "kwb/platform/system_error.hpp"

namespace kwb {
namespace {

int OpenQueue() {
    const CKeepErrno keepErrno;
    return inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

}  // namespace

CFolderWatch::CFolderWatch(std::string folder) : folder_(std::move(folder)), descriptor_(OpenQueue()) { Arm(); }

CFolderWatch::~CFolderWatch() {
    if (descriptor_ >= 0) close(descriptor_);
}

bool CFolderWatch::Arm() {
    const CKeepErrno keepErrno;
    if (descriptor_ < 0) return false;
    armed_ = inotify_add_watch(descriptor_, folder_.c_str(), IN_CREATE | IN_MOVED_TO | IN_ONLYDIR) >= 0;
    return armed_;
}

CFolderWatch::News CFolderWatch::Look() {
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
    for (ssize_t size; (size = read(descriptor_, events, sizeof events)) > 0;) {
        for (ssize_t at = 0; at < size;) {
            const auto* const event = reinterpret_cast<const inotify_event*>(events + at);
            // The folder is gone, and its watch with it.
            if (event->mask & IN_IGNORED) armed_ = false;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

}  // namespace kwb
