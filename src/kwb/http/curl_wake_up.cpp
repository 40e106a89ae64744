#include "kwb/http/curl_wake_up.hpp"

#include <curl/curl.h>
#include <dirent.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "kwb/base/singleton.hpp"
#include "kwb/platform/system_error.hpp"

namespace kwb::http {
namespace {

// An end of a socket pair that the process would hand on to the programs that it starts.
struct Candidate {
    int descriptor;
    ino_t inode;
    int readable;  // bytes that wait to be read at this end
    int unread;    // bytes sent from this end that the other has not read yet
};

bool IsInheritedStreamPairEnd(int descriptor, struct stat& status) {
    int domain = 0;
    int type = 0;
    socklen_t size = sizeof domain;
    if (fstat(descriptor, &status) != 0 || !S_ISSOCK(status.st_mode)) return false;
    if (fcntl(descriptor, F_GETFD) != 0 || !(fcntl(descriptor, F_GETFL) & O_NONBLOCK)) return false;
    if (getsockopt(descriptor, SOL_SOCKET, SO_DOMAIN, &domain, &size) != 0 || domain != AF_UNIX) return false;
    size = sizeof type;
    return getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_STREAM;
}

bool Measure(Candidate& candidate) {
    return ioctl(candidate.descriptor, FIONREAD, &candidate.readable) == 0 &&
           ioctl(candidate.descriptor, SIOCOUTQ, &candidate.unread) == 0;
}

std::vector<Candidate> FindCandidates() {
    std::vector<Candidate> candidates;
    DIR* const folder = opendir("/proc/self/fd");
    if (!folder) return candidates;
    while (const dirent* entry = readdir(folder)) {
        const int descriptor = std::atoi(entry->d_name);
        struct stat status;
        if (entry->d_name[0] == '.' || descriptor == dirfd(folder)) continue;
        if (!IsInheritedStreamPairEnd(descriptor, status)) continue;
        Candidate candidate{.descriptor = descriptor, .inode = status.st_ino, .readable = 0, .unread = 0};
        if (Measure(candidate)) candidates.push_back(candidate);
    }
    closedir(folder);
    return candidates;
}

// The end that the wake-up reached and libcurl's wait then emptied, or the one that sent to it; null unless exactly
// one fits.
const Candidate* TheOneThat(const std::vector<Candidate>& before, const std::vector<Candidate>& woken,
                            const std::vector<Candidate>& after, int Candidate::*measure) {
    const Candidate* found = nullptr;
    for (size_t at = 0; at < before.size(); ++at) {
        const bool fits = woken[at].*measure > before[at].*measure && after[at].*measure == before[at].*measure;
        if (!fits) continue;
        if (found) return nullptr;
        found = &before[at];
    }
    return found;
}

std::vector<Candidate> MeasuredAgain(std::vector<Candidate> candidates) {
    for (Candidate& candidate : candidates) {
        struct stat status;
        const bool same = fstat(candidate.descriptor, &status) == 0 && status.st_ino == candidate.inode;
        if (!same || !Measure(candidate)) candidate.readable = candidate.unread = -1;
    }
    return candidates;
}

void MarkWakeUpPair(CURLM* multi) {
    const std::vector<Candidate> before = FindCandidates();
    if (before.empty() || curl_multi_wakeup(multi) != CURLM_OK) return;
    const std::vector<Candidate> woken = MeasuredAgain(before);
    curl_multi_poll(multi, nullptr, 0, 0, nullptr);
    const std::vector<Candidate> after = MeasuredAgain(before);

    const Candidate* const reading = TheOneThat(before, woken, after, &Candidate::readable);
    const Candidate* const writing = TheOneThat(before, woken, after, &Candidate::unread);
    if (!reading || !writing) return;
    fcntl(reading->descriptor, F_SETFD, FD_CLOEXEC);
    fcntl(writing->descriptor, F_SETFD, FD_CLOEXEC);
}

// A child that fork() made has its own, as a thread of the parent may have held it.
struct OneSearchAtATime {
    std::mutex mutex;
};

}  // namespace

NativeCurlHandle NewMultiHandle() {
    const std::lock_guard oneAtATime(KWBForkSingleton<OneSearchAtATime>::Instance().mutex);
    const CKeepErrno keepErrno;
    CURLM* const multi = curl_multi_init();
    if (multi) MarkWakeUpPair(multi);
    return multi;
}

}  // namespace kwb::http
