#include "kwb/platform/trace_channel.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "kwb/platform/clock.hpp"
#include "kwb/platform/temp_folder.hpp"
#include "kwb/platform/unique_fd.hpp"
#include "tests/support/descriptors.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/trace_reader.hpp"

namespace kwb {
namespace {

constexpr char kChannel[] = "Reopened_Test_Channel";

// Holds the thread that checks for the socket at this path there, until it is let go.
struct HeldCheck {
    std::string path;
    std::atomic<bool> reached{false};
    std::atomic<bool> released{false};
};
std::atomic<HeldCheck*> theHeldCheck{nullptr};

}  // namespace
}  // namespace kwb

// The channel checks for its reader's socket with access().
extern "C" int access(const char* path, int mode) noexcept {
    if (kwb::HeldCheck* const held = kwb::theHeldCheck; held && held->path == path) {
        held->reached = true;
        held->reached.notify_all();
        held->released.wait(false);
    }
    return faccessat(AT_FDCWD, path, mode, 0);
}

namespace kwb {
namespace {

// What a reader may have to wait before the channel hears of it.
void LetTheChannelNotice() { Clock::Advance(CTraceChannel::kNoticeTime); }

// A datagram socket bound at `path`; its name stays when it is closed, as a killed reader's does.
CHandle BoundSocket(const std::string& path) {
    CHandle bound(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{.sun_family = AF_UNIX};
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    if (bind(bound.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return CHandle();
    return bound;
}

std::string ReceivedText(const CHandle& socket) {
    std::string text;
    for (char record[256];;) {
        const ssize_t size = recv(socket.Get(), record, sizeof record, MSG_DONTWAIT);
        if (size <= 0) return text;
        text.append(record + 9, size - 10);
    }
}

// While it lives, the process can open no further descriptor.
class DescriptorsUsedUp {
public:
    DescriptorsUsedUp() {
        getrlimit(RLIMIT_NOFILE, &saved_);
        const int lowestFree = open("/dev/null", O_RDONLY | O_CLOEXEC);
        close(lowestFree);
        rlimit lowered = saved_;
        lowered.rlim_cur = static_cast<rlim_t>(lowestFree);
        setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~DescriptorsUsedUp() { setrlimit(RLIMIT_NOFILE, &saved_); }

private:
    rlimit saved_;
};

TEST(TraceChannel, AReaderHearsExactlyTheRecordsWrittenWhileItListens) {
    CTraceChannel channel(kChannel);
    EXPECT_FALSE(channel.Write("before"));
    for (const char* record : {"first", "second"}) {
        auto reader = std::make_unique<test::TraceReader>(test::Writer::SharedLibrary, kChannel);
        LetTheChannelNotice();
        ASSERT_TRUE(channel.Write(record));
        EXPECT_TRUE(reader->WaitFor(std::string(record) + "\n"));
        EXPECT_EQ(reader->Text(), std::string(record) + "\n");
        reader.reset();
        EXPECT_FALSE(channel.Write("between"));
    }
}

// Whichever way the folder goes, a reader that makes it anew hears the first record written after it bound its socket.
TEST(TraceChannel, HearsAReaderInAFolderThatWasRemovedOrMovedAway) {
    CTraceChannel channel(kChannel);
    const std::string folder = PrivateFolderPath();
    const std::string movedAway = folder.substr(0, folder.size() - 1) + ".old";
    const struct {
        const char* how;
        void (*gone)(const std::string& folder, const std::string& movedAway);
    } ways[] = {
        {"moved away", [](const auto& folder, const auto& movedAway) { std::filesystem::rename(folder, movedAway); }},
        {"removed", [](const auto& folder, const auto&) { std::filesystem::remove_all(folder); }},
        {"removed again at once", [](const auto& folder, const auto&) { std::filesystem::remove_all(folder); }},
    };
    for (const auto& way : ways) {
        EXPECT_FALSE(channel.Write("before")) << way.how;
        way.gone(folder, movedAway);
        EXPECT_FALSE(channel.Write("while gone")) << way.how;
        test::TraceReader reader(test::Writer::SharedLibrary, kChannel);
        LetTheChannelNotice();
        EXPECT_TRUE(channel.Write("first")) << way.how;
        EXPECT_TRUE(reader.WaitFor("first\n")) << way.how;
        EXPECT_EQ(reader.Text(), "first\n") << way.how;
        std::filesystem::remove_all(movedAway);
    }
}

// The parent takes the news of a reader that came after the fork, through a channel of another name, and the child
// still hears of it.
TEST(TraceChannel, AChildProcessHearsOfAReaderThatItsParentHeardOfFirst) {
    CTraceChannel channel(kChannel);
    CTraceChannel other("Other_Test_Channel");
    EXPECT_FALSE(channel.Write("before"));
    int toChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    const pid_t child = fork();
    if (child == 0) {
        char go;
        if (read(toChild[0], &go, 1) != 1) _exit(1);
        LetTheChannelNotice();
        _exit(channel.Write("child") ? 0 : 1);
    }
    test::TraceReader reader(test::Writer::SharedLibrary, kChannel);
    EXPECT_FALSE(other.Write("elsewhere"));
    ASSERT_EQ(write(toChild[1], "g", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(reader.WaitFor("child\n"));
    close(toChild[0]);
    close(toChild[1]);
}

// A killed reader leaves its socket. Here its name leads through a link to a folder that the watch does not see, so
// that a live socket can take its place unnoticed: records reach it only once the private folder changes again.
TEST(TraceChannel, TriesAReaderThatRefusedARecordAgainOnlyOnceTheFolderChanges) {
    CTraceChannel channel(kChannel);
    const test::TempFolder elsewhere;
    const std::string target = elsewhere.Path("reader");
    const std::string name = PrivateFolderPath() + kChannel;
    BoundSocket(target);
    ASSERT_EQ(symlink(target.c_str(), name.c_str()), 0);
    LetTheChannelNotice();
    EXPECT_FALSE(channel.Write("refused"));

    ASSERT_EQ(unlink(target.c_str()), 0);
    const CHandle reader = BoundSocket(target);
    ASSERT_TRUE(reader);
    LetTheChannelNotice();
    EXPECT_FALSE(channel.Write("not tried"));

    const std::string other = PrivateFolderPath() + "Some_Other_Name";
    std::ofstream(other).put('x');
    LetTheChannelNotice();
    EXPECT_TRUE(channel.Write("tried again"));
    EXPECT_EQ(ReceivedText(reader), "tried again\n");
    unlink(other.c_str());
    unlink(name.c_str());
}

// The child's own watch is opened when it first looks for a reader, not at the fork.
TEST(TraceChannel, AChildThatNeverTracesTakesNoInotifyInstance) {
    CTraceChannel channel(kChannel);
    EXPECT_FALSE(channel.Write("before"));
    const pid_t child = fork();
    if (child == 0) _exit(test::InotifyInstances());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The descriptor of this process's inotify instance, or -1.
int InotifyDescriptor() {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error).string() == "anon_inode:inotify") {
            return std::stoi(entry.path().filename());
        }
    }
    return -1;
}

// In a child: how many of `records` took the news of a name that appeared just before each, which only a look does.
int LooksAmong(CTraceChannel& channel, int records) {
    const std::string name = PrivateFolderPath() + "Some_Other_Name";
    channel.HasReader();
    const int queue = InotifyDescriptor();
    int looks = 0;
    for (int record = 0; record < records; ++record) {
        std::ofstream(name).put('x');
        unlink(name.c_str());
        channel.HasReader();
        int waiting = 0;
        looks += ioctl(queue, FIONREAD, &waiting) == 0 && waiting == 0;
    }
    return looks;
}

// A thread of the parent is in the middle of a look at the fork, and never ends it in the child.
TEST(TraceChannel, AChildLooksOnceInNoticeTimeWhateverItsParentsThreadsWereDoing) {
    CTraceChannel channel(kChannel);
    HeldCheck held{.path = PrivateFolderPath() + kChannel};
    theHeldCheck = &held;
    LetTheChannelNotice();
    std::thread looking([&] { channel.HasReader(); });
    held.reached.wait(false);

    const pid_t child = fork();
    if (child == 0) {
        theHeldCheck = nullptr;
        constexpr int kRecords = 200;
        const auto start = std::chrono::steady_clock::now();
        const int looks = LooksAmong(channel, kRecords);
        const auto took = std::chrono::steady_clock::now() - start;
        _exit(looks <= took / CTraceChannel::kNoticeTime + 2 ? 0 : 1);
    }
    held.released = true;
    held.released.notify_all();
    looking.join();
    theHeldCheck = nullptr;
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(TraceChannel, LosesOnlyTheRecordsThatFindNoDescriptor) {
    test::TraceReader reader(test::Writer::SharedLibrary, kChannel);
    CTraceChannel channel(kChannel);
    {
        const DescriptorsUsedUp usedUp;
        EXPECT_FALSE(channel.Write("lost"));
        EXPECT_EQ(open("/dev/null", O_RDONLY), -1);
    }
    EXPECT_TRUE(channel.Write("kept"));
    EXPECT_TRUE(reader.WaitFor("kept\n"));
    EXPECT_EQ(reader.Text(), "kept\n");
}

}  // namespace
}  // namespace kwb
