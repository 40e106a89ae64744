#include "kwb/platform/trace_channel.hpp"

#include <endian.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <ctime>

#include "kwb/platform/process.hpp"
#include "kwb/platform/system_error.hpp"
#include "kwb/platform/temp_folder.hpp"
#include "kwb/platform/unique_fd.hpp"

namespace kwb {
namespace {

// Only where the private folder cannot be watched.
constexpr int64_t kLookIntervalMs = 100;

constexpr uint64_t kLookCount = 0xFFFF'FFFF;

uint64_t LooksOfThisGeneration() { return ForkGeneration() << 32; }

struct [[gnu::packed]] RecordHeader {
    uint8_t kind = 1;
    uint32_t processId = htole32(CurrentProcessId());
    uint32_t threadId = htole32(CurrentThreadId());
};

int64_t NowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::Now().time_since_epoch()).count();
}

// Exact to a few milliseconds, and several times cheaper than the steady clock.
int64_t CoarseMilliseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return now.tv_sec * 1000 + now.tv_nsec / 1'000'000;
}

// The kernel queues only about ten records for a reader, unless that reader connects back to the writer. So the socket
// takes a name that the kernel picks, and refuses what anybody sends to it.
CHandle OpenSocket() {
    CHandle opened(socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    const sockaddr anyName{.sa_family = AF_UNIX};
    if (bind(opened.Get(), &anyName, sizeof anyName.sa_family) == 0) shutdown(opened.Get(), SHUT_RD);
    return opened;
}

std::atomic<CFolderWatch*> theFolderWatch{nullptr};

// Shared by the channels, so that a process holds one descriptor and one inotify instance, which are few. Never
// destroyed, as threads may trace while exit() destroys the statics. A child that fork() makes watches on its own.
CFolderWatch& PrivateFolderWatch() {
    static CFolderWatch* const watch = [] {
        const CKeepErrno keepErrno;
        auto* const made = new CFolderWatch(PrivateFolderPath());
        theFolderWatch = made;
        pthread_atfork(nullptr, nullptr, [] {
            if (CFolderWatch* const inherited = theFolderWatch.load()) inherited->ForgetInChild();
        });
        return made;
    }();
    return *watch;
}

}  // namespace

CTraceChannel::CTraceChannel(std::string_view name)
    : folder_(PrivateFolderPath()),
      path_(folder_ + std::string(name)),
      watch_(PrivateFolderWatch()),
      looks_(LooksOfThisGeneration()) {}

CTraceChannel::~CTraceChannel() { CHandle(socket_.load()).Close(); }

// A record that finds a look under way looks as well, since that look may have begun after the reader bound and not
// found it yet. So a look is counted before its time is noted, and the reader is read again after the count.
uint64_t CTraceChannel::CurrentReader() {
    if (const uint64_t reader = reader_) return reader;
    const int64_t now = NowNanoseconds();
    if (now < nextLookNs_ && !IsLookUnderWay()) return reader_;
    BeginLook();
    nextLookNs_ = now + std::chrono::nanoseconds(kNoticeTime).count();
    if (watch_.IsArmed()) {
        LookAfterNews();
    } else {
        LookNowAndThen();
    }
    --looks_;
    return reader_;
}

bool CTraceChannel::IsLookUnderWay() const {
    const uint64_t looks = looks_;
    return (looks & kLookCount) != 0 && (looks & ~kLookCount) == LooksOfThisGeneration();
}

// The first look in a child forgets those that its parent's threads had under way.
void CTraceChannel::BeginLook() {
    const uint64_t generation = LooksOfThisGeneration();
    uint64_t looks = looks_;
    while (!looks_.compare_exchange_weak(looks, ((looks & ~kLookCount) == generation ? looks : generation) + 1)) {
    }
}

// A record that meets news that another thread is still taking looks too: they may be of its reader. The news count
// is taken before the look, so that a reader that comes meanwhile leaves news for the next record. Of two looks that
// race, the one that notes its count last keeps it, which at worst costs one look more.
void CTraceChannel::LookAfterNews() {
    const CFolderWatch::News news = watch_.Look();
    uint64_t seen = newsSeen_;
    if (news.count == seen && !news.pending) return;
    LookForReader();
    newsSeen_.compare_exchange_strong(seen, news.count);
}

void CTraceChannel::LookNowAndThen() {
    const int64_t now = CoarseMilliseconds();
    int64_t due = nextLookMs_.load(std::memory_order_relaxed);
    if (now < due || !nextLookMs_.compare_exchange_strong(due, now + kLookIntervalMs)) return;
    // Armed first, so that a reader that comes after this look is heard of.
    watch_.Arm();
    LookForReader();
}

void CTraceChannel::LookForReader() {
    const CKeepErrno keepErrno;
    if (path_.size() >= sizeof sockaddr_un::sun_path || access(path_.c_str(), F_OK) != 0) return;
    // Traces hold addresses and subjects, so a socket that somebody else could have planted gets none.
    if (!IsPrivateFolder(folder_)) return;
    reader_ = ++readersFound_;
}

// Opened by the first record that has a reader. While the process has no descriptor to spare, each record that
// finds none is lost, and the next one tries again.
int CTraceChannel::Socket() {
    int current = socket_.load();
    if (current >= 0) return current;
    CHandle opened = OpenSocket();
    if (opened && socket_.compare_exchange_strong(current, opened.Get())) return opened.Detach();
    return current;
}

bool CTraceChannel::Write(std::string_view text) {
    uint64_t reader = CurrentReader();
    if (reader == kNoReader) return false;
    const CKeepErrno keepErrno;
    const int socket = Socket();
    if (socket < 0) return false;

    RecordHeader header;
    char ending[] = "\n";
    if (text.ends_with('\n')) text.remove_suffix(1);
    iovec pieces[] = {{&header, sizeof header}, {const_cast<char*>(text.data()), text.size()}, {ending, sizeof ending}};

    sockaddr_un address{.sun_family = AF_UNIX};
    path_.copy(address.sun_path, sizeof address.sun_path - 1);
    const msghdr message{
        .msg_name = &address, .msg_namelen = sizeof address, .msg_iov = pieces, .msg_iovlen = std::size(pieces)};
    if (sendmsg(socket, &message, MSG_NOSIGNAL) >= 0) return true;

    // A reader that went may already have been followed by another, which a thread found meanwhile.
    if (errno != EAGAIN && errno != ENOBUFS) reader_.compare_exchange_strong(reader, kNoReader);
    return false;
}

}  // namespace kwb
